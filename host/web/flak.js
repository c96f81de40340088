// The page around the game: reads the address's options, answers the game's
// host calls, downloads and checks the game's files, and makes the page
// behave like a phone game (back button, hidden tab, saving, offline).
// An ES module (index.html loads it with type="module"): strict, its names
// its own, run once the document is parsed.

// Everything the page changes as it runs, in one place, made before any
// listener or step that reads it: a handler that runs early (a script error
// while the page starts) finds it there, never in its temporal dead zone.
const state = {
  started: false,           // main has run: the game's exports may be called
  failed: false,            // the error panel shows; nothing more is said
  game: null,               // the game's Module, once loadGame made it
  config: {ads: 'rewards', lang: '', seed: undefined},  // from the address
  noticeTimer: 0,
  askedFullscreen: false,
  // This tab's hold on the profile (one tab at a time); check is set by
  // the heartbeat, which asks the shared record at every save.
  profile: {held: false, lost: false, check: () => true},
  stagesIn: new Set(),      // the download stages whose files are in place
  meter: {done: 0, total: 0, shown: false},  // the loading bar
  offlineCache: null,       // a promise of the Cache the page's files go in
  fetching: new Map(),      // pack name -> the promise of its bytes
  timings: {},              // window.flakTimings: the load-time figures
};

const PACKAGE = 'com.flakfrontier.game';
const GAME_NAME = 'Flak';
// The codes the game sends: advertisement requests (geneAD, AD_*) and host
// queries (hasGS, QUERY_*). The game's own list is host/host_codes.h; a
// test checks that this one, the Java host's and the game's agree.
const HOST_CODES = {
  AD_BATTLE_STARTS: 1,
  AD_SCREEN_OPENS: 2,
  AD_INTERSTITIAL_WANTED: 3,
  AD_SHOW_INTERSTITIAL: 4,
  AD_OFFER_SCREEN_OPENS: 5,
  AD_REWARD_TAKEN: 6,
  AD_INTERSTITIAL_READY: 7,
  AD_REWARD_AVAILABLE: 8,
  QUERY_SPLASH_MAY_GO_ON: 51,
  QUERY_BACK_KEY_TAKEN: 52,
  QUERY_SPLASH_SHOWN: 91,
};
// What each ?ads= mode answers to the game's advertisement requests (as
// the desktop host does); the game's native stand-in brings the reward
// offers up in the rewards (a fair host's policy) and generous (every
// visit) modes. A new mode is one more line here.
const ADS_MODES = {
  // The default: no interstitials, reward offers with a card in place of
  // the video.
  rewards: {geneAD: (code) => (code === HOST_CODES.AD_REWARD_AVAILABLE ? 1 : 0)},
  generous: {geneAD: (code) => (code === HOST_CODES.AD_REWARD_AVAILABLE ? 1 : 0)},
  off: {geneAD: () => 0},   // no notice card, no reward offers
  demo: {geneAD: () => 1},  // every request answers yes, to try the offers
};
const LANGS = ['en', 'zh'];

const $ = (id) => document.getElementById(id);
function notice(text) {
  const el = $('notice');
  el.textContent = text;
  el.style.display = 'block';
  clearTimeout(state.noticeTimer);
  state.noticeTimer = setTimeout(() => { el.style.display = 'none'; }, 6000);
}
// A line that stays while something keeps failing (saves); null hides it.
function trouble(text) {
  const el = $('trouble');
  el.textContent = text || '';
  el.style.display = text ? 'block' : 'none';
}
function fatal(text) {
  if (state.failed) return;
  state.failed = true;
  console.error('flak: ' + text);
  $('loading').style.display = 'none';
  $('error-text').textContent = text;
  $('error').style.display = 'flex';
}
// An error before the game runs leaves nothing to play: it is said on the
// page (after that the game's own abort says what stopped).
window.addEventListener('error', (e) => {
  if (!state.started) fatal('The game could not start: ' + (e.message || 'a script failed') + '.');
});
$('reload').addEventListener('click', () => location.reload());

// --- the address's options ------------------------------------------------
const query = new URLSearchParams(location.search);
const config = state.config;
function refuse(name, value, meaning) {
  console.warn(`flak: ?${name}=${value} is not understood (${meaning})`);
  notice(`Unknown ${name}=${value}; ${meaning}.`);
}
if (query.has('ads')) {
  const v = query.get('ads');
  if (Object.prototype.hasOwnProperty.call(ADS_MODES, v)) config.ads = v;
  else refuse('ads', v, `using ${config.ads}; known: ${Object.keys(ADS_MODES).join(', ')}`);
}
if (query.has('lang')) {
  const v = query.get('lang');
  if (LANGS.includes(v)) config.lang = v;
  else refuse('lang', v, `using the browser's language; known: ${LANGS.join(', ')}`);
}
if (query.has('seed')) {
  const v = query.get('seed');
  if (/^\d{1,10}$/.test(v) && Number(v) <= 0xFFFFFFFF) config.seed = Number(v);
  else refuse('seed', v, 'a random game; a seed is a whole number 0..4294967295');
}

// --- the host: the same calls a phone's Java layer answers ---------------
function pageAddress() { return location.origin + location.pathname; }
const host = {
  packageName: () => PACKAGE,
  // Only http(s) addresses with a host, in a new tab; 1 opened, 0 refused.
  openURL(text) {
    let url = null;
    try {
      // Control characters and spaces: never part of a link to open.
      // eslint-disable-next-line no-control-regex
      if (!/[\u0000-\u0020\u007f]/.test(text)) url = new URL(text);
    } catch (e) { url = null; }
    if (!url || (url.protocol !== 'http:' && url.protocol !== 'https:') || !url.hostname) {
      console.warn('flak: openURL refused (only http and https links open): ' + text);
      return 0;
    }
    const tab = window.open(url.href, '_blank', 'noopener,noreferrer');
    console.log('flak: openURL ' + url.href + (tab === null ? ' (a new tab was asked for)' : ''));
    return 1;
  },
  // The system's share sheet where there is one, else the link is copied.
  shareME() {
    const link = pageAddress();
    const data = {title: GAME_NAME, text: `${GAME_NAME}: hold the ground against the helicopters.`, url: link};
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
      navigator.share(data).catch((e) => console.log('flak: share closed (' + e.name + ')'));
      return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(() => notice('Link copied: ' + link),
        () => notice('Share this link: ' + link));
    } else {
      notice('Share this link: ' + link);
    }
    return 1;
  },
  // Did the host take the back key: no, the game shows its own exit
  // notice; may the splash go on: once the menu's files are in; anything
  // else: yes.
  hasGS: (code) => (code === HOST_CODES.QUERY_BACK_KEY_TAKEN ? 0
    : code === HOST_CODES.QUERY_SPLASH_MAY_GO_ON ? Number(state.stagesIn.has('menu')) : 1),
  geneAD: (code) => ADS_MODES[config.ads].geneAD(code),
};

// --- phone behaviour -----------------------------------------------------
// Nothing of the page moves under a finger.
for (const type of ['touchmove', 'gesturestart', 'dblclick']) {
  document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
}
document.addEventListener('contextmenu', (e) => e.preventDefault());

// Sound starts only inside a gesture the browser counts: touchend,
// pointerup, click or a key, never touchstart (and the game cancels a
// touch's default, so no mouse event follows one). Every such event asks
// again until the context runs: a phone suspends it in the background.
// The music the game has asked for plays from then on; one-shot effects
// asked for meanwhile were dropped by the game (engine/backend/sdl).
function startSound() {
  const sdl = state.game && state.game.SDL2;
  if (!sdl || !sdl.audioContext) return;  // the game opens it at start
  const context = sdl.audioContext;
  if (context.state === 'running' || context.state === 'closed') return;
  context.resume().catch((e) => console.warn('flak: the sound could not start (' + e + ')'));
}
for (const type of ['touchend', 'pointerup', 'click', 'keydown']) {
  document.addEventListener(type, startSound, {capture: true, passive: true});
}

// The browser's back button is the game's back key; the page stays. A
// history entry of our own is what back takes away, and it is put back.
history.replaceState({flak: 'base'}, '');
history.pushState({flak: 'game'}, '');
window.addEventListener('popstate', () => {
  history.pushState({flak: 'game'}, '');
  if (state.started) state.game._flak_web_back();
});

// A hidden tab is the phone's background. SDL has seen the change by the
// time this runs (it listens on the document, this on the window, after
// it); one frame now lets the game pause and save before the browser
// stops giving us frames, and the saves go to IndexedDB at once.
function hidden() {
  if (!state.started) return;
  state.game._flak_web_frame_now();
  if (state.game.flakFlushSaves) state.game.flakFlushSaves();
}
window.addEventListener('visibilitychange', () => { if (document.hidden) hidden(); });
window.addEventListener('pagehide', hidden);

// A phone held upright plays nothing: the turn panel shows and the game
// goes to the background as behind a hidden tab; sideways again it comes
// back (a battle paused, to be resumed by a tap or a key). Only a touch
// device is a phone: a desktop window of any shape plays as it is, with
// no panel (index.html asks the same question of its CSS).
const upright = matchMedia('(orientation: portrait) and (pointer: coarse)');
function followTurn() {
  if (!state.started) return;
  if (upright.matches) state.game._flak_web_set_away(1);
  else if (!document.hidden) state.game._flak_web_set_away(0);
}
upright.addEventListener('change', followTurn);
document.addEventListener('visibilitychange', followTurn);

// Full screen and landscape, asked for on the first touch (browsers allow
// it only then); a browser that says no still plays.
window.addEventListener('touchend', () => {
  if (state.askedFullscreen || !state.started) return;
  state.askedFullscreen = true;
  const el = document.documentElement;
  if (!document.fullscreenElement && el.requestFullscreen && !matchMedia('(display-mode: fullscreen)').matches) {
    el.requestFullscreen({navigationUI: 'hide'})
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => {});
  }
}, {passive: true});

// A private window forgets its storage when it closes. Where a browser
// lets the page see it (far less storage offered than a normal window
// gets, nothing persisted), the player hears it once; where it cannot
// tell, the page says nothing.
const PRIVATE_QUOTA_BYTES = 120 * 1048576;
async function warnIfPrivate() {
  if (!navigator.storage || !navigator.storage.estimate) return;
  try {
    const [{quota}, persisted] = await Promise.all([navigator.storage.estimate(),
      navigator.storage.persisted ? navigator.storage.persisted() : false]);
    if (typeof quota !== 'number' || quota >= PRIVATE_QUOTA_BYTES || persisted) return;
    if (sessionStorage.getItem('flak-private-said')) return;
    sessionStorage.setItem('flak-private-said', '1');
  } catch (e) {
    return;
  }
  console.log('flak: this looks like a private window (little storage offered); progress may not be kept');
  notice('This looks like a private window: progress may not be kept after it closes.');
}

// --- one tab at a time ----------------------------------------------------
// As the desktop game refuses a second game on its data folder, a second
// tab (or window, or installed app beside a tab) waits with a notice and
// starts only when it holds the profile: it reads the saved data after
// that, never before, and never writes while another tab plays.
// Web Locks do it where the page is secure; elsewhere (plain http to a
// phone) a heartbeat in localStorage and a BroadcastChannel do.
const PROFILE_LOCK = 'flak-profile';
const HOLDER_KEY = 'flak-tab-holder';  // {id, beat} of the tab that plays
const BEAT_MS = 1000;                  // the holder writes its beat this often
const STALE_MS = 5000;                 // a beat this old may be a closed tab...
const ANSWER_MS = 300;                 // ...unless the tab answers within this
const tabId = Math.random().toString(36).slice(2) + Date.now().toString(36);
const profile = state.profile;
function holdsProfile() { return profile.held && !profile.lost && profile.check(); }

function showBusy(busy) {
  $('busy').style.display = busy ? 'flex' : 'none';
}
function holdWithWebLocks(resolve) {
  const keep = () => new Promise(() => {});  // held until the page goes
  const refused = (e) => {
    console.warn('flak: Web Locks refused (' + e + '); using the heartbeat');
    holdWithHeartbeat(resolve);
  };
  navigator.locks.request(PROFILE_LOCK, {ifAvailable: true}, (lock) => {
    if (lock) {
      resolve();
      return keep();
    }
    showBusy(true);
    navigator.locks.request(PROFILE_LOCK, () => {
      resolve();
      return keep();
    }).catch(refused);
    return null;
  }).catch(refused);
}
// The fallback. The record in localStorage says who plays; messages on
// the channel (ask: is anyone playing? held, taken {id}, released) let a
// tab whose timers the browser slows in the background answer for itself,
// and a waiting tab start as soon as the other goes. Without localStorage
// the channel alone decides, and of two tabs that took it at one moment
// the one with the lower id keeps it.
function holdWithHeartbeat(resolve) {
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('flak-tabs') : null;
  let shared = true;
  try {
    localStorage.setItem(HOLDER_KEY + '.probe', '1');
    localStorage.removeItem(HOLDER_KEY + '.probe');
  } catch (e) {
    shared = false;
  }
  if (!shared && !channel) {
    console.warn('flak: this browser lets the page see no other tab (no Web Locks, localStorage or BroadcastChannel); a second tab would play beside this one');
    resolve();
    return;
  }
  const store = {
    get() {
      try { return JSON.parse(localStorage.getItem(HOLDER_KEY)); } catch (e) { return null; }
    },
    set(value) {
      try { localStorage.setItem(HOLDER_KEY, JSON.stringify(value)); } catch (e) { /* the channel settles it */ }
    },
    remove() {
      try { localStorage.removeItem(HOLDER_KEY); } catch (e) { /* nothing kept */ }
    },
  };
  const post = (message) => channel && channel.postMessage(message);
  let answered = false, trying = false, beat = 0, retry = 0;
  function lose() {
    if (profile.lost) return;
    profile.lost = true;
    clearInterval(beat);
    console.warn('flak: another tab took the profile; this one saves nothing more and waits');
    location.reload();  // waits for its turn again, reading the profile afresh then
  }
  function acquired() {
    profile.held = true;
    // Checked at every save as well as at every beat: a tab that wakes
    // from a long sleep has been replaced before its timers run.
    if (shared) profile.check = () => { const holder = store.get(); return !holder || holder.id === tabId || (lose(), false); };
    clearInterval(retry);
    post({type: 'taken', id: tabId});
    beat = setInterval(() => {
      const holder = store.get();
      if (holder && holder.id !== tabId) return lose();
      store.set({id: tabId, beat: Date.now()});
    }, BEAT_MS);
    window.addEventListener('pagehide', () => {
      if (!holdsProfile()) return;
      const holder = store.get();
      if (!holder || holder.id === tabId) store.remove();
      post({type: 'released'});
    });
    resolve();
  }
  if (channel) {
    channel.onmessage = (e) => {
      const m = e.data || {};
      if (holdsProfile()) {
        const other = m.type === 'taken' || m.type === 'held';
        if (other && m.id !== tabId && !shared && m.id < tabId) lose();
        else if (m.type === 'ask' || m.type === 'taken') post({type: 'held', id: tabId});
      } else if (m.type === 'held' || m.type === 'taken') {
        answered = true;
      } else if (m.type === 'released') {
        attempt();
      }
    };
  }
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  async function attempt() {
    if (trying || profile.held) return;
    trying = true;
    try {
      const holder = store.get();
      if (holder && holder.id !== tabId && Date.now() - holder.beat < STALE_MS) return busy();
      answered = false;
      post({type: 'ask'});
      await wait(ANSWER_MS);
      if (answered) return busy();
      store.set({id: tabId, beat: Date.now()});
      await wait(ANSWER_MS);  // another tab that wrote at the same moment
      const now = store.get();
      if (answered || (now && now.id !== tabId)) return busy();
      acquired();
    } finally {
      trying = false;
    }
  }
  function busy() {
    showBusy(true);
    if (!retry) retry = setInterval(attempt, BEAT_MS);
  }
  window.addEventListener('storage', (e) => { if (e.key === HOLDER_KEY && !e.newValue) attempt(); });
  attempt();
}
// Resolves once this tab holds the profile.
function takeProfile() {
  return new Promise((resolve) => {
    const held = () => {
      profile.held = true;
      showBusy(false);
      resolve();
    };
    if (navigator.locks && navigator.locks.request) {
      try {
        holdWithWebLocks(held);
        return;
      } catch (e) {
        console.warn('flak: Web Locks refused (' + e + '); using the heartbeat');
      }
    }
    holdWithHeartbeat(held);
  });
}

// --- download, check, start ----------------------------------------------
// files.json (host/web/assemble_site.mjs) names the game's two files and
// the resource packs: one per stage (splash, menu, later) and picture set.
// The page fetches the game and the splash's files, asks the game which
// picture set its own rule picks for this canvas, starts it on that set,
// and fetches the menu's files while the splash shows and the rest while
// the menu shows; the screens that need them wait (Module.flakStageReady).
const RESOURCE_ROOT = '/resources';  // shell/web_main.cpp uses the same folder
function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}
// The bar and its text change at most once a frame, however many chunks come.
function progress(bytes) {
  const meter = state.meter;
  meter.done += bytes;
  if (meter.shown) return;
  meter.shown = true;
  requestAnimationFrame(() => {
    meter.shown = false;
    const {done, total} = meter;
    $('bar').firstElementChild.style.width = (total ? Math.min(100, (100 * done) / total) : 0) + '%';
    $('status').textContent = `Loading Flak… ${(done / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`;
  });
}

// One file of the list, checked: its bytes (a compressed answer is
// decoded by the browser, and the check is of what it decoded, so a copy
// cut short in transit is refused too). onBody, when given, also gets
// the body as it streams in (the wasm compiles while it downloads).
async function fetchChecked(file, fresh, onBody) {
  let response;
  try {
    // Hashed names never change: the browser's cache may answer, except
    // on a second try after a damaged copy.
    response = await fetch(file.name, {cache: fresh ? 'reload' : 'default'});
  } catch (e) {
    throw new Error(`${file.name} could not be downloaded (${e.message}). Check the connection and reload.`);
  }
  if (!response.ok) throw new Error(`${file.name} is missing on the server (HTTP ${response.status}).`);
  let body = response.body;
  if (onBody) {
    const [mine, theirs] = body.tee();
    body = mine;
    onBody(theirs);
  }
  const reader = body.getReader();
  const bytes = new Uint8Array(file.size);
  let got = 0;
  for (;;) {
    let chunk;
    try {
      chunk = await reader.read();
    } catch (e) {
      throw new Error(`${file.name} is damaged (it stopped after ${got} of ${file.size} bytes: ${e.message}).`);
    }
    const {done, value} = chunk;
    if (done) break;
    if (got + value.length > file.size) throw new Error(`${file.name} is damaged (larger than it should be).`);
    bytes.set(value, got);
    got += value.length;
    progress(value.length);
  }
  if (got !== file.size) throw new Error(`${file.name} is damaged (${got} of ${file.size} bytes).`);
  // crypto.subtle exists only on secure pages (https, localhost); over
  // plain http from another machine the size check is what we have.
  if (window.crypto && crypto.subtle) {
    const sum = hex(await crypto.subtle.digest('SHA-256', bytes));
    if (sum !== file.sha256) throw new Error(`${file.name} is damaged (its checksum does not match).`);
  }
  return bytes;
}
// Tried twice (the second time past the browser's cache); the offline
// copy gets each checked file, so a first visit is all it takes.
async function download(file, onBody) {
  let bytes;
  try {
    bytes = await fetchChecked(file, false, onBody);
  } catch (e) {
    if (onBody) throw e;  // its stream is spent
    console.warn('flak: ' + e.message + ' Trying once more.');
    bytes = await fetchChecked(file, true);
  }
  keepOffline(file.name, bytes);
  return bytes;
}
function keepOffline(name, bytes) {
  if (!state.offlineCache || !window.caches) return;
  state.offlineCache.then((c) => c.put(name, new Response(bytes))).catch((e) => console.warn('flak: ' + name + ' is not kept offline (' + e + ')'));
}
// The wasm compiled as it streams in; used only once its check passes.
function downloadWasm(file) {
  let compiled = null;
  const checked = download(file, (stream) => {
    compiled = WebAssembly.compileStreaming(new Response(stream, {headers: {'Content-Type': 'application/wasm'}}));
    compiled.catch(() => {});  // a damaged copy: the check names it
  });
  return checked.then((bytes) => compiled.catch(() => WebAssembly.compile(bytes)));
}

// The page's thread back to the browser now and then (input, paint): one
// long task is what makes a page feel stuck. A timer, not a promise: a
// promise's callback runs in the same task.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
// Measured on a fast machine: a phone's thread is several times slower.
const TASK_MS = 8;
// Packs' files into the game's file system, where the game looks; a few
// at a time, each batch a task of its own.
async function unpackAll(packs, bytes) {
  let since = performance.now();
  for (let i = 0; i < packs.length; i++) {
    for (const [name, offset, size] of packs[i].files) {
      if (performance.now() - since > TASK_MS) {
        await nextTask();
        since = performance.now();
      }
      const at = name.lastIndexOf('/');
      state.game.FS.createPath('/', RESOURCE_ROOT.slice(1) + (at > 0 ? '/' + name.slice(0, at) : ''), true, true);
      state.game.FS.writeFile(`${RESOURCE_ROOT}/${name}`, bytes[i].subarray(offset, offset + size));
    }
  }
}
// A stage's packs for a picture set and a language ("cn" or ""): a "-cn"
// picture comes in a pack of its own, fetched only for a Chinese game.
const packsOf = (list, stage, set, lang) => list.packs.filter((p) => p.stage === stage &&
  (p.set === null || p.set === set) && (!p.lang || p.lang === lang));
const sizeOf = (files) => files.reduce((n, f) => n + f.size, 0);

// The picture sets to try, best first: the one the game's own rule
// (AppDelegate's, exported) picks for the canvas it is about to get, then
// the smaller ones to fall back on.
function setsToTry(list) {
  // SDL gives the canvas the page's CSS size times the pixel ratio, rounded down.
  const heightPx = Math.floor(Math.round(innerHeight) * devicePixelRatio);
  const game = state.game;
  const wanted = game.UTF8ToString(game._flak_web_picture_set(heightPx));
  let at = list.sets.indexOf(wanted);
  if (at < 0) {
    console.warn(`flak: the game asks for the ${wanted} pictures, which this site does not have; trying ${list.sets[0]}`);
    at = 0;
  }
  return list.sets.slice(at);
}
// The splash's pictures of the first set that downloads whole; a set that
// cannot be had is named and the next one tried.
async function firstSetThatLoads(list, sets, lang) {
  for (let i = 0; i < sets.length; i++) {
    const packs = packsOf(list, 'splash', sets[i], lang).filter((p) => p.set !== null);
    try {
      return {set: sets[i], packs, bytes: await Promise.all(packs.map((p) => download(p)))};
    } catch (e) {
      if (i + 1 === sets.length) throw e;
      console.warn(`flak: the ${sets[i]} pictures could not be loaded (${e.message}); using the ${sets[i + 1]} pictures`);
    }
  }
  throw new Error('The file list names no picture set.');
}
// Each pack is downloaded once, however many ask for it (a stage's packs
// may be asked for early, so that the link never stands idle).
function fetchPack(pack) {
  if (!state.fetching.has(pack.name)) {
    const bytes = download(pack);
    bytes.catch(() => {});  // named by whoever waits for it
    state.fetching.set(pack.name, bytes);
  }
  return state.fetching.get(pack.name);
}
// A later stage's packs, in the file system before the stage is marked in.
async function loadStage(list, stage, set, lang) {
  const packs = packsOf(list, stage, set, lang);
  const bytes = await Promise.all(packs.map(fetchPack));
  await unpackAll(packs, bytes);
  state.stagesIn.add(stage);
  state.timings['files-' + stage] = performance.now();
  console.log(`flak: the ${stage} files are in (${sizeOf(packs)} bytes, ${set} pictures)`);
}

function probeIndexedDB() {
  return new Promise((resolve) => {
    try {
      const request = indexedDB.open('flak-probe');
      request.onsuccess = () => { request.result.close(); resolve(true); };
      request.onerror = () => resolve(false);
    } catch (e) {
      resolve(false);
    }
  });
}
function hasWebGLHere() {
  try {
    const c = document.createElement('canvas');
    return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
  } catch (e) {
    return false;
  }
}
// Whether WebGL works on the page. A first WebGL context takes a long
// while to make (the browser starts its graphics side), and made on the
// page's thread it held up everything else: a worker makes one first,
// off this thread, and the page's own check after it is quick. (The
// worker's answer alone is not the page's: a browser may allow WebGL in
// one and not the other.)
function probeWebGL() {
  const warm = "try { new OffscreenCanvas(1, 1).getContext('webgl'); } catch (e) {} postMessage(0);";
  return new Promise((resolve) => {
    const answer = () => resolve(hasWebGLHere());
    try {
      if (typeof OffscreenCanvas === 'undefined') throw new Error('no OffscreenCanvas');
      const worker = new Worker(URL.createObjectURL(new Blob([warm], {type: 'text/javascript'})));
      worker.onmessage = () => { worker.terminate(); answer(); };
      worker.onerror = (e) => { e.preventDefault(); worker.terminate(); answer(); };
    } catch (e) {
      answer();
    }
  });
}
async function fileList() {
  try {
    const response = await fetch('files.json', {cache: 'no-cache'});
    if (!response.ok) throw new Error('HTTP ' + response.status);
    const list = await response.json();
    if (!list.game || !list.game.js || !list.game.wasm || !Array.isArray(list.packs) || !Array.isArray(list.sets)) {
      throw new Error('it names no game');
    }
    return list;
  } catch (e) {
    throw new Error(`The game's file list could not be loaded (${e.message}).`);
  }
}

// The game's module, run up to (not into) main: resolves once its
// runtime is ready and the saved data is read.
function loadGame(script, wasmModule, storage, webgl) {
  if (!webgl) {
    console.warn('flak: WebGL is not available; the game draws in software, which is slower');
    notice('WebGL is off in this browser: the game draws in software and may be slow.');
    // SDL's software picture is one pixel per CSS pixel; at the device's
    // ratio it would fill only a corner of the canvas.
    Object.defineProperty(window, 'devicePixelRatio', {configurable: true, get: () => 1});
  }
  const canvas = $('canvas');
  canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
  return new Promise((resolve) => {
    // The game's script finds this object under the global name Module
    // and fills it in (its exports, FS, callMain).
    state.game = window.Module = {
      canvas,
      flakHost: host,
      flakConfig: {lang: config.lang, seed: config.seed, ads: config.ads,
        width: Math.round(innerWidth), height: Math.round(innerHeight), pictureSet: ''},
      flakStorage: storage ? 'indexeddb' : 'none',
      flakNotice: notice,
      flakTrouble: trouble,
      flakHoldsProfile: holdsProfile,
      flakFatal: fatal,
      flakStageReady: (stage) => state.stagesIn.has(stage),
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance, wasmModule),
          (e) => fatal('The game could not start: ' + e.message));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => fatal('The game stopped: ' + what),
      onRuntimeInitialized: resolve,
    };
    const tag = document.createElement('script');
    tag.src = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
    tag.onerror = () => fatal('game.js could not be run.');
    document.body.appendChild(tag);
  });
}

async function start() {
  state.timings.start = performance.now();
  const profileHeld = takeProfile();
  const list = await fileList();
  if (window.caches && window.isSecureContext) state.offlineCache = caches.open('flak-' + list.build);
  const common = list.packs.filter((p) => p.stage === 'splash' && p.set === null && !p.lang);
  const firstSet = list.packs.filter((p) => p.stage === 'splash' && p.set === list.sets[0] && !p.lang);
  state.meter.total = sizeOf([list.game.js, list.game.wasm, ...common, ...firstSet]);
  progress(0);
  const storage = probeIndexedDB();
  const webgl = probeWebGL();
  const commonBytes = Promise.all(common.map(fetchPack));
  const wasm = downloadWasm(list.game.wasm);
  const script = await download(list.game.js);
  const wasmModule = await wasm;
  // The game's runtime reads the saved data as it starts: only once this
  // tab holds the profile.
  await profileHeld;
  await loadGame(script, wasmModule, await storage, await webgl);

  // The game's own rules pick the pictures: the set for this canvas, the
  // language for ?lang= (or the browser's).
  const lang = state.game.ccall('flak_web_picture_language', 'string', ['string'], [config.lang]);
  const {set, packs, bytes} = await firstSetThatLoads(list, setsToTry(list), lang);
  // Then the menu's pictures, while the game starts (the splash waits for
  // them), then its music (the menu starts it when it comes: no sound plays
  // before the first tap of a first visit anyway). One download at a time,
  // in the order they are needed, so that none slows the one before it.
  const menuIn = loadStage(list, 'menu', set, lang);
  const musicIn = menuIn.then(() => loadStage(list, 'music', set, lang));
  const got = await commonBytes;
  await unpackAll([...common, ...packs], [...got, ...bytes]);
  state.stagesIn.add('splash');
  state.timings.downloaded = performance.now();
  state.timings.bytes = state.meter.done;
  state.timings.pictureSet = set;
  state.game.flakConfig.pictureSet = set;

  await nextTask();  // main is a long task of its own
  state.started = true;
  state.game.callMain([]);
  followTurn();
  state.timings.started = performance.now();
  $('loading').style.display = 'none';
  $('canvas').focus();
  warnIfPrivate();
  const menuShows = watchForMenu();
  await musicIn;
  state.game._flak_web_files_in();
  // The rest while the menu shows, so that nothing holds up the menu.
  await menuShows;
  await loadStage(list, 'later', set, lang);
}
// Resolves when the menu first shows (also the load-time figure's end).
function watchForMenu() {
  return new Promise((resolve) => {
    const t = setInterval(() => {
      const shows = JSON.parse(state.game.UTF8ToString(state.game._flak_web_state()));
      if (shows.screen === 'menu') {
        state.timings.menu = performance.now();
        clearInterval(t);
        resolve();
      }
    }, 50);
  });
}
// After the first paint: what the page shows while it loads is up before
// the big downloads begin.
function afterFirstPaint(then) {
  // The loading screen's picture decoded (a picture is painted only once
  // it is), then two frames: a frame's callback runs before that frame is
  // painted, the second one once the first is on screen.
  const picture = document.querySelector('#loading img');
  const decoded = picture && picture.decode ? picture.decode().catch(() => {}) : Promise.resolve();
  const twoFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
  // A busy machine may show a frame well after its callbacks ran: where
  // the browser reports the picture's paint (largest-contentful-paint,
  // which it does once that frame is shown), that is waited for as well,
  // for at most PAINT_WAIT_MS.
  const PAINT_WAIT_MS = 1000;
  const painted = new Promise((resolve) => {
    if (!picture || !window.PerformanceObserver || !(PerformanceObserver.supportedEntryTypes || []).includes('largest-contentful-paint')) {
      resolve();
      return;
    }
    const seen = new PerformanceObserver((list) => {
      if (list.getEntries().some((e) => e.element === picture)) {
        seen.disconnect();
        resolve();
      }
    });
    seen.observe({type: 'largest-contentful-paint', buffered: true});
    setTimeout(() => { seen.disconnect(); resolve(); }, PAINT_WAIT_MS);
  });
  const go = () => decoded.then(() => Promise.all([painted, twoFrames()])).then(then);
  if (document.readyState === 'complete') go();
  else window.addEventListener('load', go, {once: true});
}
window.flakTimings = state.timings;  // read by the browser test and the load benchmark
afterFirstPaint(() => {
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('flak: no offline copy (' + e + ')'));
  }
  start().catch((e) => fatal(e.message));
});
