// The page around the game: reads the address's options, answers the game's
// host calls, downloads and checks the game's files, and makes the page
// behave like a phone game (back button, hidden tab, saving, offline).
'use strict';
(function () {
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
  let noticeTimer = 0;
  function notice(text) {
    const el = $('notice');
    el.textContent = text;
    el.style.display = 'block';
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { el.style.display = 'none'; }, 6000);
  }
  // A line that stays while something keeps failing (saves); null hides it.
  function trouble(text) {
    const el = $('trouble');
    el.textContent = text || '';
    el.style.display = text ? 'block' : 'none';
  }
  let failed = false;
  function fatal(text) {
    if (failed) return;
    failed = true;
    console.error('flak: ' + text);
    $('loading').style.display = 'none';
    $('error-text').textContent = text;
    $('error').style.display = 'flex';
  }
  window.addEventListener('error', (e) => {
    if (!started) fatal('The game could not start: ' + (e.message || 'a script failed') + '.');
  });

  // --- the address's options ------------------------------------------------
  const query = new URLSearchParams(location.search);
  const config = {ads: 'rewards', lang: '', seed: undefined};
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
    // notice; anything else, e.g. "may the splash go on": yes.
    hasGS: (code) => (code === HOST_CODES.QUERY_BACK_KEY_TAKEN ? 0 : 1),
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
    const sdl = window.Module && Module.SDL2;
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
  let started = false;
  history.replaceState({flak: 'base'}, '');
  history.pushState({flak: 'game'}, '');
  window.addEventListener('popstate', () => {
    history.pushState({flak: 'game'}, '');
    if (started) Module._flak_web_back();
  });

  // A hidden tab is the phone's background. SDL has seen the change by the
  // time this runs (it listens on the document, this on the window, after
  // it); one frame now lets the game pause and save before the browser
  // stops giving us frames, and the saves go to IndexedDB at once.
  function hidden() {
    if (!started) return;
    Module._flak_web_frame_now();
    if (Module.flakFlushSaves) Module.flakFlushSaves();
  }
  window.addEventListener('visibilitychange', () => { if (document.hidden) hidden(); });
  window.addEventListener('pagehide', hidden);

  // Full screen and landscape, asked for on the first touch (browsers allow
  // it only then); a browser that says no still plays.
  let askedFullscreen = false;
  window.addEventListener('touchend', () => {
    if (askedFullscreen || !started) return;
    askedFullscreen = true;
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

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('flak: no offline copy (' + e + ')'));
  }

  // --- download, check, start ----------------------------------------------
  function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  }
  function progress(done, total) {
    $('bar').firstElementChild.style.width = (total ? Math.min(100, (100 * done) / total) : 0) + '%';
    $('status').textContent = `Loading Flak… ${(done / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`;
  }
  async function download(file, onBytes) {
    let response;
    try {
      response = await fetch(file.name, {cache: 'no-cache'});
    } catch (e) {
      throw new Error(`${file.name} could not be downloaded (${e.message}). Check the connection and reload.`);
    }
    if (!response.ok) throw new Error(`${file.name} is missing on the server (HTTP ${response.status}).`);
    const reader = response.body.getReader();
    const bytes = new Uint8Array(file.size);
    let got = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      if (got + value.length > file.size) throw new Error(`${file.name} is damaged (larger than it should be).`);
      bytes.set(value, got);
      got += value.length;
      onBytes(value.length);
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
  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }

  async function start() {
    window.flakTimings = {start: performance.now()};
    let list;
    try {
      const response = await fetch('files.json', {cache: 'no-cache'});
      if (!response.ok) throw new Error('HTTP ' + response.status);
      list = await response.json();
      if (!Array.isArray(list.files)) throw new Error('no file list');
    } catch (e) {
      throw new Error(`The game's file list could not be loaded (${e.message}).`);
    }
    const total = list.files.reduce((n, f) => n + f.size, 0);
    let done = 0;
    progress(0, total);
    const [storage, files] = await Promise.all([probeIndexedDB(),
      Promise.all(list.files.map((f) => download(f, (n) => progress((done += n), total))))]);
    const byName = {};
    list.files.forEach((f, i) => { byName[f.name] = files[i]; });
    if (!byName['game.js'] || !byName['game.wasm'] || !byName['game.data']) throw new Error('The file list names no game.');
    window.flakTimings.downloaded = performance.now();
    window.flakTimings.bytes = total;

    if (!hasWebGL()) {
      console.warn('flak: WebGL is not available; the game draws in software, which is slower');
      notice('WebGL is off in this browser: the game draws in software and may be slow.');
      // SDL's software picture is one pixel per CSS pixel; at the device's
      // ratio it would fill only a corner of the canvas.
      Object.defineProperty(window, 'devicePixelRatio', {configurable: true, get: () => 1});
    }
    const canvas = $('canvas');
    canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
    window.Module = {
      canvas,
      flakHost: host,
      flakConfig: {lang: config.lang, seed: config.seed, ads: config.ads,
        width: Math.round(innerWidth), height: Math.round(innerHeight)},
      flakStorage: storage ? 'indexeddb' : 'none',
      flakNotice: notice,
      flakTrouble: trouble,
      flakFatal: fatal,
      wasmBinary: byName['game.wasm'],
      getPreloadedPackage: (name) => byName['game.data'].buffer,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => fatal('The game stopped: ' + what),
      onRuntimeInitialized: () => {
        window.flakTimings.started = performance.now();
        started = true;
        $('loading').style.display = 'none';
        canvas.focus();
        watchForMenu();
        warnIfPrivate();
      },
    };
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([byName['game.js']], {type: 'text/javascript'}));
    script.onerror = () => fatal('game.js could not be run.');
    document.body.appendChild(script);
  }
  // The time the menu first shows, for the load-time figure.
  function watchForMenu() {
    const t = setInterval(() => {
      const state = JSON.parse(Module.UTF8ToString(Module._flak_web_state()));
      if (state.screen === 'menu') {
        window.flakTimings.menu = performance.now();
        clearInterval(t);
      }
    }, 50);
  }
  start().catch((e) => fatal(e.message));
})();
