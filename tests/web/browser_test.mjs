// The web version in a real browser: Debian's chromium, driven by
// playwright-core, as a landscape phone (915x412 CSS px at a pixel ratio of
// 2.625, touch) with no browser flag that relaxes its rules. It loads to the
// menu without a page error, its first tap starts the sound and a
// battle, a held finger fires and earns coins, a reload keeps them (a kill
// in its last moment too), the back button and a hidden page each pause the
// battle; a damaged download and unreadable saved data get a message, not a
// blank page or a lost profile; the page works offline after the first visit.
//
// Usage: node browser_test.mjs SITE_FOLDER [--figures]
//   FLAK_CHROMIUM names the browser when it is not "chromium" on PATH.
//   --figures prints the load-time figures for bench/README.md.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {launchChromium, launchChromiumWithProfile} from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.argv[2];
const figures = process.argv.includes('--figures');
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node browser_test.mjs SITE_FOLDER (with index.html in it)');
  process.exit(2);
}

// Our own server on a free loopback port, in a copy of the site so the
// damaged-download case can break a file without touching the build.
function serve(folder, ...options) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(here, '../../tools/web/serve.py'), folder, '--port', '0', '--quiet', ...options],
      {stdio: ['ignore', 'pipe', 'inherit']});
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(chunk.toString());
      if (m) resolve({url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error('the server stopped with ' + code)));
  });
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const phone = {viewport: {width: 915, height: 412}, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true};
const browser = await launchChromium(chromium);
const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'flak-web-'));
fs.cpSync(site, copy, {recursive: true});
const server = await serve(copy);
const fileList = JSON.parse(fs.readFileSync(path.join(site, 'files.json')));
// The packs a page asked for, by picture set ("" for the common ones).
function packRequests(page) {
  const sets = new Set();
  page.on('request', (r) => {
    const pack = fileList.packs.find((p) => r.url().endsWith('/' + p.name));
    if (pack) sets.add(pack.set || '');
  });
  return sets;
}

// The page is driven as a player meets it: Playwright's page.evaluate
// counts as a user gesture (it would start the sound for us), so the page
// is read over its own CDP session, with no gesture, and touched through
// CDP touch events.
const sessions = new WeakMap();
async function cdp(page) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  return sessions.get(page);
}
async function run(page, expression) {
  const answer = await (await cdp(page)).send('Runtime.evaluate',
    {expression, returnByValue: true, awaitPromise: true, userGesture: false});
  if (answer.exceptionDetails) {
    const e = answer.exceptionDetails;
    throw new Error((e.exception && e.exception.description) || e.text);
  }
  return answer.result.value;
}
async function state(page) {
  return run(page, 'JSON.parse(Module.UTF8ToString(Module._flak_web_state()))');
}
async function touch(page, type, points) {
  await withinSeconds((await cdp(page)).send('Input.dispatchTouchEvent',
    {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: 1}))}), 5, type);
}
async function tap(page, at) {
  await touch(page, 'touchStart', [at]);
  await touch(page, 'touchEnd', []);
}
async function waitFor(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    try {
      last = await state(page);
      if (test(last)) return last;
    } catch (e) { /* not started yet */ }
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}
// Where a named button of the running screen is, in CSS pixels.
async function button(page, stem) {
  const pos = JSON.parse(await run(page,
    `Module.UTF8ToString(Module.ccall('flak_web_button', 'number', ['string'], [${JSON.stringify(stem)}]))`));
  const size = page.viewportSize();
  return pos && {x: pos.x * size.width, y: pos.y * size.height};
}
// In the page (as text, for page.evaluate): one IndexedDB record put, and
// every record of a store read ({key, record}, its bytes as arrays).
const plainBytes = '(k, v) => (v instanceof Uint8Array ? Array.from(v) : v)';
const putRecord = `(name, storeName, key, record) => new Promise((resolve, reject) => {
  const open = indexedDB.open(name, name === '/flak' ? 21 : 1);
  open.onupgradeneeded = () => open.result.createObjectStore(storeName).createIndex('timestamp', 'timestamp', {unique: false});
  open.onsuccess = () => {
    const tx = open.result.transaction(storeName, 'readwrite');
    tx.objectStore(storeName).put(record, key);
    tx.oncomplete = () => { open.result.close(); resolve(); };
    tx.onerror = () => reject(tx.error);
  };
  open.onerror = () => reject(open.error);
})`;
const readAll = `(name, storeName) => new Promise((resolve) => {
  const open = indexedDB.open(name);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains(storeName)) { db.close(); return resolve([]); }
    const all = [];
    const cursor = db.transaction(storeName).objectStore(storeName).openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) { db.close(); return resolve(JSON.parse(JSON.stringify(all, ${plainBytes}))); }
      all.push(c.value && c.value.record ? c.value : {key: c.key, record: c.value});
      c.continue();
    };
  };
  open.onerror = () => resolve([]);
})`;
// Makes the page hidden and visible again, as a tab sent to the background
// and back (a Playwright page never becomes hidden itself).
async function hideAndShow(page) {
  await page.evaluate(() => {
    const set = (hidden) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (hidden ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange', {bubbles: true}));
    };
    set(true);
    set(false);
  });
}
// The menu's buttons, to compare a menu laid out again after a resize with
// one started at that size.
const MENU_BUTTONS = ['newgame', 'challenge', 'moregames', 'shopMenuNormal', 'facebookNormal', 'twitterNormal'];
// Where each named button is once none moves any more (menus slide in):
// {stem: {x, y} or null}.
async function restingButtons(page, stems) {
  let before = null;
  for (let i = 0; i < 60; i++) {
    const now = {};
    for (const stem of stems) now[stem] = await button(page, stem);
    if (before && stems.every((st) => near(now[st], before[st], 0.5))) return now;
    before = now;
    await page.waitForTimeout(300);
  }
  return before;
}
function near(a, b, px = 1) {
  return a === b || (a && b && Math.abs(a.x - b.x) <= px && Math.abs(a.y - b.y) <= px);
}
// A screenshot for the notes, when asked for (FLAK_TEST_SHOTS=DIR).
async function shot(page, name) {
  if (process.env.FLAK_TEST_SHOTS) await page.screenshot({path: path.join(process.env.FLAK_TEST_SHOTS, name)});
}
// A page whose console lines and errors go into the given arrays.
async function openPage(context, lines, errors) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => lines.push(m.text()));
  return page;
}
// Holds a finger on the sky, watching the coins, and crashes the page's
// renderer the moment they rise: {before, after} as last seen.
async function crashAfterKill(page, points) {
  const before = (await state(page)).coins;
  const client = await cdp(page);
  for (let round = 0; round < 12; round++) {
    await touch(page, 'touchStart', [points[0]]);
    const end = Date.now() + 5000;
    for (let i = 0; Date.now() < end; i++) {
      const now = (await state(page)).coins;
      if (now > before) {
        client.send('Page.crash').catch(() => {});
        await page.waitForEvent('crash', {timeout: 10000}).catch(() => {});
        await page.close().catch(() => {});
        return {before, after: now};
      }
      if (i % 5 === 0) await touch(page, 'touchMove', [points[(i / 5) % points.length]]);
      await page.waitForTimeout(20);
    }
    await touch(page, 'touchEnd', []);
  }
  return {before, after: before};
}
// Taps a button once it has come to rest (menus slide in).
async function tapButton(page, stem, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let before = null;
  while (Date.now() < end) {
    const at = await button(page, stem);
    if (at && before && Math.abs(at.x - before.x) < 0.5 && Math.abs(at.y - before.y) < 0.5) {
      await tap(page, at);
      return true;
    }
    before = at;
    await page.waitForTimeout(300);
  }
  return false;
}
// Taps the menu's Continue when it offers one (a run saved mid-battle),
// else New game, once the menu has come to rest (it slides in): the name
// of the button tapped, or null when no menu came.
async function tapRunAgain(page, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let before = null;
  while (Date.now() < end) {
    const now = {continue: await button(page, 'continue'), newgame: await button(page, 'newgame')};
    // Both are in the one menu, which slides as one.
    if (now.newgame && before && near(now.newgame, before.newgame, 0.5) && near(now.continue, before.continue, 0.5)) {
      const stem = now.continue ? 'continue' : 'newgame';
      await tap(page, now[stem]);
      return stem;
    }
    before = now;
    await page.waitForTimeout(300);
  }
  return null;
}
// A finger held down on the canvas through CDP, moved about, lifted later.
// A touch sent while the page reloads can be left unanswered by the browser;
// it then fails after a few seconds instead of holding the whole test.
function withinSeconds(promise, seconds, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${seconds} s`)), seconds * 1000);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
// The finger is lifted even when a move fails: the browser keeps a touch
// point it was never told ended across a reload, and then takes the next
// tap's touchStart for a move of that finger, so the page never sees the tap.
async function holdFinger(page, points, milliseconds) {
  await touch(page, 'touchStart', [points[0]]);
  try {
    const end = Date.now() + milliseconds;
    for (let i = 0; Date.now() < end; i++) {
      await page.waitForTimeout(150);
      await touch(page, 'touchMove', [points[i % points.length]]);
    }
  } finally {
    await touch(page, 'touchEnd', []);
  }
}

// Installable: the manifest's icons are there at the sizes it names (192
// and 512 for a browser's install, a maskable one for Android's launcher),
// it has an id, and the page a description.
function checkInstallable() {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  const found = manifest.icons.map((icon) => {
    const png = fs.readFileSync(path.join(site, icon.src));
    // A PNG's width and height: big-endian words at 16 and 20.
    const real = `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
    return {sizes: icon.sizes, real, purpose: icon.purpose || 'any'};
  });
  const wanted = ['192x192 any', '512x512 any', '512x512 maskable'];
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  check(found.every((f) => f.sizes === f.real) && wanted.every((w) => found.some((f) => `${f.sizes} ${f.purpose}` === w)) &&
    typeof manifest.id === 'string' && /<meta name="description" content="[^"]+">/.test(html),
    `the manifest's icons are there at their sizes (${found.map((f) => `${f.real} ${f.purpose}`).join(', ')}), ` +
    `it has an id (${JSON.stringify(manifest.id)}) and the page a description`);
}

// The page's markup runs no script of its own: no inline handlers (a
// content security policy that forbids inline script keeps it working), and
// flak.js comes as an ES module.
function checkMarkup() {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const inline = [...html.matchAll(/<[a-z][^>]*\s(on[a-z]+)\s*=/gi)].map((m) => m[1]);
  check(inline.length === 0 && /<script type="module" src="flak\.js"><\/script>/.test(html),
    `index.html has no inline handlers (${inline.join(', ') || 'none'}) and loads flak.js as a module`);
}

try {
  checkInstallable();
  checkMarkup();

  // --- first visit: menu, battle, fire, coins --------------------------------
  const context = await browser.newContext(phone);
  const errors = [];
  const lines = [];
  let page = await openPage(context, lines, errors);
  const packSets = packRequests(page);
  const t0 = Date.now();
  await page.goto(server.url + '?seed=7');
  const menu = await waitFor(page, 'the menu', (s) => s.screen === 'menu', 90);
  // The page fetched one picture set, the one the game then used, and the
  // game's own rule on the canvas it got agreed (it logs when it does not).
  check([...packSets].filter((s) => s).join() === menu.pictures &&
    !lines.some((l) => l.includes('as the host fetched them')),
  `the page fetches only the picture set the game uses (${[...packSets].join('|')}; the game: ${menu.pictures})`);
  const freshMenu = await restingButtons(page, MENU_BUTTONS);
  const loadSeconds = (Date.now() - t0) / 1000;
  check(errors.length === 0, 'the page loads to the menu with no page error ' + JSON.stringify(errors));
  const canvas = await run(page, "[document.getElementById('canvas').width, document.getElementById('canvas').height]");
  check(Math.abs(canvas[0] - 915 * 2.625) <= 2 && Math.abs(canvas[1] - 412 * 2.625) <= 2,
    `the canvas has the device's pixels (${canvas.join('x')})`);
  const timings = await run(page, 'window.flakTimings');

  // Sound: nothing so far has counted as the player's gesture, so the
  // audio context waits; the first tap (a touch, whose touchstart never
  // counts) starts it.
  const soundState = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'";
  const untouched = await run(page, `({active: navigator.userActivation.hasBeenActive, sound: ${soundState}})`);
  check(!untouched.active && untouched.sound === 'suspended',
    `before the first touch the page has had no gesture and the sound waits (${JSON.stringify(untouched)})`);
  check(await tapButton(page, 'newgame'), 'the menu shows a new-game button');
  await waitFor(page, 'a battle after one tap on the menu', (s) => s.screen === 'battle', 20);
  let sound = '';
  for (let i = 0; i < 30 && sound !== 'running'; i++, await page.waitForTimeout(100)) sound = await run(page, soundState);
  check(sound === 'running', `one tap starts the sound (the audio context is ${sound})`);
  await page.waitForTimeout(2500);  // the wave caption, helicopters flying in

  const sky = [];
  for (let i = 0; i < 12; i++) sky.push({x: 120 + 55 * i, y: 60 + 25 * (i % 5)});
  let coins = menu.coins;
  for (let round = 0; round < 8 && coins <= menu.coins; round++) {
    await holdFinger(page, sky, 5000);
    coins = (await state(page)).coins;
  }
  check(coins > menu.coins, `a held finger fires and earns coins (${menu.coins} -> ${coins})`);

  // The game saves once in every frame with kills; the page writes
  // IndexedDB within a second. Paused first (Escape, the back key), so that
  // no shell still in the air makes a kill in the last moment before the
  // reload.
  await page.keyboard.press('Escape');
  await waitFor(page, 'the pause after Escape', (s) => s.paused, 10);
  await page.waitForTimeout(1500);
  const saved = (await state(page)).coins;
  await page.reload();
  const again = await waitFor(page, 'the menu after a reload', (s) => s.screen === 'menu', 90);
  check(again.coins === saved, `a reload keeps the coins (${saved} -> ${again.coins})`);

  let againWith = null;  // the menu's button that took the run up again
  // A kill in the very last moment: the page reloads itself in the same
  // task in which it sees the coins rise, battle running, so the save has
  // had no time to reach IndexedDB.
  againWith = await tapRunAgain(page);
  check(againWith, `the menu offers the run again (${againWith})`);
  await waitFor(page, 'a battle', (s) => s.screen === 'battle' && !s.paused, 20);
  await page.waitForTimeout(2500);
  const lastFrom = (await state(page)).coins;
  await page.evaluate((from) => {
    const watch = setInterval(() => {
      const coins = JSON.parse(Module.UTF8ToString(Module._flak_web_state())).coins;
      if (coins <= from) return;
      clearInterval(watch);
      sessionStorage.setItem('flak-test-last-coins', String(coins));
      location.reload();
    }, 0);
  }, lastFrom);
  const reloaded = page.waitForEvent('load', {timeout: 60000});
  let gone = false;
  reloaded.then(() => { gone = true; }, () => { gone = true; });
  let interrupted = false;
  for (let round = 0; round < 12 && !gone; round++) {
    try {
      await holdFinger(page, sky, 5000);
    } catch (e) {  // the page reloaded under the finger
      interrupted = true;
      if (String(e).includes('no answer')) console.log(`note ${e.message} (the page was reloading)`);
    }
  }
  await reloaded;
  // A lift sent while the page reloaded may have gone unanswered: lift again
  // on the new page, so the next tap is a tap and not a move of that finger.
  if (interrupted) await touch(page, 'touchEnd', []).catch(() => {});
  const afterKill = await waitFor(page, 'the menu after the last-moment reload', (s) => s.screen === 'menu', 90);
  const lastCoins = Number(await page.evaluate(() => sessionStorage.getItem('flak-test-last-coins')));
  // (At least those: kills in the frames before the page goes are kept too.)
  check(lastCoins > lastFrom && afterKill.coins >= lastCoins,
    `a kill just before a reload is kept (${lastFrom} -> ${lastCoins} at the reload -> ${afterKill.coins})`);
  // That quick copy damaged (one byte changed) and counted later than the
  // stored profile: it is named and the good profile stays. Damaged after
  // the page has written it on the way out (pagehide, then the hidden
  // page), by listeners that come after the page's own.
  await page.evaluate(() => {
    const damage = () => {
      const key = Object.keys(localStorage).find((k) => k.includes('profiledata'));
      const copy = JSON.parse(localStorage.getItem(key));
      if (copy.saves > 1e8) return;  // damaged already
      const text = atob(copy.bytes);
      copy.bytes = btoa(text.slice(0, 10) + String.fromCharCode(text.charCodeAt(10) ^ 0x55) + text.slice(11));
      copy.saves += 1e9;
      localStorage.setItem(key, JSON.stringify(copy));
      sessionStorage.setItem('flak-test-damaged', 'yes');
    };
    window.addEventListener('pagehide', damage);
    window.addEventListener('visibilitychange', damage);
  });
  await page.reload();
  const afterDamage = await waitFor(page, 'the menu with a damaged quick copy', (s) => s.screen === 'menu', 90);
  const damagedCopy = await page.evaluate(() => sessionStorage.getItem('flak-test-damaged') === 'yes');
  check(damagedCopy && afterDamage.coins === afterKill.coins && lines.some((l) => l.includes('quick copy') && l.includes('damaged')),
    `a damaged quick copy is named and never replaces the profile (${afterKill.coins} -> ${afterDamage.coins})`);

  // A tab killed right after a kill (the renderer crashes: no pagehide, no
  // hidden page, the IndexedDB write not yet due) keeps that kill.
  const older = await page.evaluate(() => localStorage.getItem('flak/flak/profiledata'));
  againWith = await tapRunAgain(page);
  check(againWith, `the menu offers the run again (${againWith})`);
  await waitFor(page, 'a battle', (s) => s.screen === 'battle' && !s.paused, 20);
  await page.waitForTimeout(2500);
  const shown = await crashAfterKill(page, sky);
  page = await openPage(context, lines, errors);
  await page.goto(server.url + '?seed=7');
  const afterCrash = await waitFor(page, 'the menu after the tab was killed', (s) => s.screen === 'menu', 90);
  check(shown.after > shown.before && afterCrash.coins === shown.after,
    `a tab killed right after a kill keeps it (${shown.before} -> ${shown.after} shown -> ${afterCrash.coins} after)`);
  // An older quick copy whose clock ran ahead (its time far in the future)
  // is still older: the save counter orders the copies, not the clock.
  await page.evaluate((older) => {
    window.addEventListener('pagehide', () => {
      const copy = JSON.parse(older);
      copy.time = Date.now() + 1e9;
      localStorage.setItem('flak/flak/profiledata', JSON.stringify(copy));
    });
  }, older);
  await page.reload();
  const afterOld = await waitFor(page, 'the menu after an older copy', (s) => s.screen === 'menu', 90);
  check(afterCrash.coins > afterDamage.coins && afterOld.coins === afterCrash.coins,
    `an older quick copy (${afterDamage.coins} coins) with a later clock never wins (${afterCrash.coins} -> ${afterOld.coins})`);

  // --- back button and hidden page pause the battle --------------------------
  const startUrl = page.url();
  againWith = await tapRunAgain(page);
  check(againWith, `the menu offers the run again (${againWith})`);
  await waitFor(page, 'a battle', (s) => s.screen === 'battle' && !s.paused, 20);
  await page.waitForTimeout(1500);
  await page.goBack();
  const back = await waitFor(page, 'the pause after back', (s) => s.paused, 10);
  check(back.screen === 'battle' && page.url() === startUrl, 'the back button pauses the battle and the page stays');
  check(await tapButton(page, 'resumeNormal'), 'the pause overlay offers resume');
  await waitFor(page, 'the battle running again', (s) => !s.paused, 10);
  await page.waitForTimeout(1000);
  await hideAndShow(page);
  const hiddenState = await waitFor(page, 'the pause after hiding', (s) => s.paused, 10);
  check(hiddenState.screen === 'battle', 'a hidden page pauses the battle');
  await page.keyboard.press('Escape');
  await waitFor(page, 'the battle resumed by a key', (s) => !s.paused, 10);

  // Turned upright mid-battle: the turn panel, and the battle stops as
  // behind a hidden tab; sideways again it is back, paused, and a key
  // resumes it.
  await shot(page, 'battle-1-sideways.png');
  await page.setViewportSize({width: phone.viewport.height, height: phone.viewport.width});
  await page.waitForTimeout(1500);
  await shot(page, 'battle-2-upright.png');
  const up = await state(page);
  await page.waitForTimeout(2000);
  const stillUp = await state(page);
  check(await page.isVisible('#turn') && stillUp.screen === 'battle' && stillUp.frames - up.frames <= 2,
    `upright, the turn panel shows and the battle stops (${stillUp.frames - up.frames} frames in 2 s)`);
  await page.setViewportSize(phone.viewport);
  await page.waitForTimeout(1500);
  const sideways = await state(page);
  check(!(await page.isVisible('#turn')) && sideways.screen === 'battle' && sideways.paused,
    `sideways again the battle is back, paused (${JSON.stringify(sideways)})`);
  await page.keyboard.press('Escape');
  const resumed = await waitFor(page, 'the battle resumed by a key', (s) => !s.paused, 10);
  await page.waitForTimeout(1000);
  await shot(page, 'battle-3-sideways-again.png');
  check((await state(page)).frames > resumed.frames + 10, 'and a key brings it back to play');
  // The browser's bars going (full screen): the battle goes on at the new
  // size, its HUD inside the window, nothing paused or lost.
  const beforeBars = await state(page);
  await page.setViewportSize({width: phone.viewport.width, height: 360});
  await page.waitForTimeout(1500);
  const noBars = await state(page);
  const pauseAt = await button(page, 'pauseNormal');
  await shot(page, 'battle-4-no-browser-bars.png');
  const wide = (s) => s.width / s.height;
  check(noBars.screen === 'battle' && !noBars.paused && noBars.frames > beforeBars.frames + 10 &&
    noBars.coins >= beforeBars.coins && Math.abs(wide(noBars) - phone.viewport.width / 360) < 0.01 &&
    pauseAt && pauseAt.x > 0 && pauseAt.x < phone.viewport.width && pauseAt.y > 0 && pauseAt.y < 360,
    `with the browser's bars gone the battle plays on at ${noBars.width}x${noBars.height} points, ` +
    `its pause button in the window (${pauseAt && [Math.round(pauseAt.x), Math.round(pauseAt.y)]})`);
  await page.setViewportSize(phone.viewport);
  await page.waitForTimeout(500);
  check(errors.length === 0, 'no page error in the whole game ' + JSON.stringify(errors));

  // --- offline after the first visit -----------------------------------------
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  const offline = await waitFor(page, 'the menu offline', (s) => s.screen === 'menu', 90);
  check(offline.coins >= saved, `with no network the page starts from its kept copy, progress included (${JSON.stringify(offline)})`);
  await context.setOffline(false);

  // --- bad input ---------------------------------------------------------------
  // An unknown address value: a message, and the game plays on (in a tab
  // of its own once the first has closed: one tab plays at a time).
  await page.close();
  const odd = await context.newPage();
  const oddLines = [];
  odd.on('console', (m) => oddLines.push(m.text()));
  await odd.goto(server.url + '?ads=sometimes&lang=xx&seed=-4');
  await waitFor(odd, 'the menu with odd options', (s) => s.screen === 'menu', 90);
  check(['ads', 'lang', 'seed'].every((k) => oddLines.some((l) => l.includes(`?${k}=`))),
    'unknown ?ads=, ?lang= and ?seed= values are named in the console');
  // Back on the menu twice (the first only asks for an interstitial) brings
  // the exit notice; its Yes saves and leaves a live page with a fresh menu.
  // (Before the host opens a link: a new tab takes this one's frames.)
  // Back until the notice shows: the first press only asks the host for an
  // interstitial, and what the host brings up for it takes a press too.
  const openExitNotice = async () => {
    for (let press = 0; press < 4; press++) {
      await odd.goBack();
      for (let i = 0; i < 8; i++, await odd.waitForTimeout(250)) if (await button(odd, 'exit_yes')) return true;
    }
    return false;
  };
  const opened = await openExitNotice();
  const yes = opened && await tapButton(odd, 'exit_yes');
  await odd.waitForTimeout(1500);
  const afterYes = await waitFor(odd, 'the menu after Yes', (s) => s.screen === 'menu', 10).catch(() => null) || await state(odd);
  await odd.waitForTimeout(1000);
  const later = await state(odd);
  const noticeGone = !(await button(odd, 'exit_yes'));
  // Back again brings the notice again.
  const noticeAgain = await openExitNotice();
  check(yes && afterYes.screen === 'menu' && later.frames > afterYes.frames + 10 && noticeGone && noticeAgain,
    `after the exit notice's Yes (tapped ${yes}) the page shows a live menu (${afterYes.screen}, ${later.frames - afterYes.frames} frames in 1 s; ` +
    `notice gone ${noticeGone}, back brings it again ${noticeAgain})`);
  // The host's answers: the default ads mode (rewards) offers rewards (8)
  // and no interstitials (3, 7); only http(s) pages open; 52 (did the host
  // take the back key) is no.
  const answers = await odd.evaluate(() => {
    const h = Module.flakHost;
    return [h.geneAD(8), h.geneAD(3), h.geneAD(7), h.hasGS(52), h.hasGS(51), h.openURL('javascript:alert(1)'),
      h.openURL('file:///etc/passwd'), h.openURL('http://127.0.0.1:9/'), h.packageName()];
  });
  check(JSON.stringify(answers) === JSON.stringify([1, 0, 0, 0, 1, 0, 0, 1, 'com.flakfrontier.game']),
    `the web host answers as the desktop host does (${JSON.stringify(answers)})`);
  await odd.close();
  await context.close();

  // Damaged records in IndexedDB: each is named on the page, kept aside
  // (never deleted) whole, and the game saves under a fresh record.
  const damagedRecords = [
    ['a folder mode', '{timestamp: new Date(1.7e12), mode: 0o40755}', 'a folder where the profile belongs'],
    ['mode 0', '{timestamp: new Date(1.7e12), mode: 0, contents: new Uint8Array([1, 2, 3])}', 'neither a file nor a folder'],
    ['a time that is not a date', "{timestamp: 'yesterday', mode: 0o100644, contents: new Uint8Array(188)}", 'not a date'],
  ];
  for (const [what, record, why] of damagedRecords) {
    const ctx = await browser.newContext(phone);
    const p = await ctx.newPage();
    await p.goto(server.url + 'manifest.webmanifest');
    await p.evaluate(`(${putRecord})('/flak', 'FILE_DATA', '/flak/profiledata', ${record})`);
    await p.goto(server.url);
    await waitFor(p, `the menu with ${what} stored`, (s) => s.screen === 'menu', 90);
    const named = await p.waitForFunction((why) => document.getElementById('notice').textContent.includes(why),
      why, {timeout: 10000}).then(() => true, () => false);
    const aside = await p.evaluate(`(${readAll})('flak-set-aside', 'records')`);
    const original = await p.evaluate(`JSON.stringify(${record}, ${plainBytes})`);
    const kept = aside.length === 1 && aside[0].key === '/flak/profiledata' && JSON.stringify(aside[0].record) === original;
    await hideAndShow(p);  // the game saves as it goes to the background
    let fresh = null;
    for (let i = 0; i < 30 && !fresh; i++, await p.waitForTimeout(200)) {
      const all = await p.evaluate(`(${readAll})('/flak', 'FILE_DATA')`);
      fresh = all.find((r) => r.key === '/flak/profiledata' && r.record.contents && r.record.contents.length === 188);
    }
    check(named && kept && fresh, `a stored profile with ${what} is named on the page (${named}), kept aside (${kept}), ` +
      `and the game saves afresh (${!!fresh})`);
    await ctx.close();
  }

  // One tab at a time, on each way the page has of knowing: a second page
  // of the same browser says so, starts no game (so it reads and writes
  // nothing), stays out however often it reloads, and takes over with the
  // first tab's coins once that tab is gone (closed, or its renderer killed).
  const noLocks = 'delete Navigator.prototype.locks;';
  const noStorage = `Object.defineProperty(window, 'localStorage', {configurable: true,
    get() { throw new DOMException('The page may not use localStorage', 'SecurityError'); }});`;
  const tabWays = [
    ['Web Locks', '', 'closed'],
    ['the heartbeat in localStorage (no Web Locks)', noLocks, 'killed'],
    ['the channel alone (no Web Locks, no localStorage)', noLocks + noStorage, 'closed'],
  ];
  for (const [way, script, end] of tabWays) {
    const ctx = await browser.newContext(phone);
    if (script) await ctx.addInitScript(script);
    const tabErrors = [];
    const first = await openPage(ctx, [], tabErrors);
    await first.goto(server.url + '?seed=7');
    await waitFor(first, 'the menu in the first tab', (s) => s.screen === 'menu', 90);
    const second = await openPage(ctx, [], tabErrors);
    const refuses = async () => {
      const shown = await second.waitForSelector('#busy', {state: 'visible', timeout: 15000}).then(() => true, () => false);
      const text = shown ? await second.textContent('#busy') : '';
      await second.waitForTimeout(1000);
      return shown && text.includes('Flak is already open in another tab') && await run(second, 'typeof Module') === 'undefined';
    };
    await second.goto(server.url + '?seed=7');
    let refused = await refuses();
    for (let i = 0; i < 4 && refused; i++) {  // reloading in a loop
      await second.reload();
      refused = await refuses();
    }
    check(await tapButton(first, 'newgame'), 'the menu shows a new-game button');
    await waitFor(first, 'a battle in the first tab', (s) => s.screen === 'battle', 20);
    await first.waitForTimeout(2500);
    const from = (await state(first)).coins;
    let coins = from;
    for (let round = 0; round < 8 && coins === from; round++) {
      await holdFinger(first, sky, 5000);
      coins = (await state(first)).coins;
    }
    await first.keyboard.press('Escape');
    await first.waitForTimeout(1500);
    coins = (await state(first)).coins;
    const stillOut = await run(second, 'typeof Module') === 'undefined';
    if (end === 'killed') {
      (await cdp(first)).send('Page.crash').catch(() => {});
      await first.waitForEvent('crash', {timeout: 10000}).catch(() => {});
    }
    await first.close();
    const taken = await waitFor(second, 'the second tab taking over', (s) => s.screen === 'menu', 60);
    check(refused && stillOut && coins > from && taken.coins === coins && tabErrors.length === 0,
      `with ${way}: a second tab says it is open elsewhere, starts nothing through 5 loads while the first plays ` +
      `(${from} -> ${coins} coins), and takes over with those coins once the first is ${end} (${taken.coins}) ${JSON.stringify(tabErrors)}`);
    await ctx.close();
  }

  // A window turned from upright to sideways lays the menu out again: its
  // buttons stand where a menu started at that size puts them. (A window
  // that is no phone, so the upright one plays instead of waiting behind the
  // turn panel; the phone's own turn is shot too.)
  {
    const ctx = await browser.newContext({viewport: {width: phone.viewport.height, height: phone.viewport.width},
      deviceScaleFactor: phone.deviceScaleFactor});
    const p = await ctx.newPage();
    await p.goto(server.url);
    await waitFor(p, 'the menu in an upright window', (s) => s.screen === 'menu', 90);
    const upright = await restingButtons(p, MENU_BUTTONS);
    await shot(p, 'menu-1-upright-window.png');
    await p.setViewportSize(phone.viewport);
    await p.waitForTimeout(500);
    const turned = await restingButtons(p, MENU_BUTTONS);
    const size = await state(p);
    await shot(p, 'menu-2-turned-sideways.png');
    // A button missing on either side counts as off: two nulls are no match.
    const off = MENU_BUTTONS.filter((b) => !turned[b] || !freshMenu[b] || !near(turned[b], freshMenu[b]));
    check(off.length === 0 && MENU_BUTTONS.some((b) => !near(upright[b], turned[b])) &&
      size.width === menu.width && size.height === menu.height,
      `a menu turned from upright to sideways matches one started sideways (${size.width}x${size.height} points; ` +
      `${off.length ? 'off: ' + off.map((b) => `${b} ${JSON.stringify(turned[b])} vs ${JSON.stringify(freshMenu[b])}`).join(', ') : 'every button in place'})`);
    await ctx.close();
    // The phone: upright, the turn panel; sideways, the menu.
    const phoneCtx = await browser.newContext(phone);
    const q = await phoneCtx.newPage();
    await q.goto(server.url);
    await waitFor(q, 'the menu on a phone', (s) => s.screen === 'menu', 90);
    await restingButtons(q, MENU_BUTTONS);
    await q.setViewportSize({width: phone.viewport.height, height: phone.viewport.width});
    await q.waitForTimeout(1000);
    await shot(q, 'menu-3-phone-upright.png');
    await q.setViewportSize(phone.viewport);
    await q.waitForTimeout(1000);
    await restingButtons(q, MENU_BUTTONS);
    await shot(q, 'menu-4-phone-sideways-again.png');
    await phoneCtx.close();
  }

  // IndexedDB refusing every write (the storage quota): the page says so
  // while it lasts, the game saves on (the quick copy), and once there is
  // room again the retried write takes IndexedDB up to the same save. A
  // browser profile on disk: the quota of a private context stays as it is.
  {
    const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'flak-web-profile-'));
    const ctx = await launchChromiumWithProfile(chromium, profileDir, phone);
    const p = ctx.pages()[0] || await ctx.newPage();
    // Before the first save: a write that makes the stored data no larger
    // (a profile written over itself) gets through even a full quota.
    const origin = new URL(server.url).origin;
    const client = await cdp(p);
    await client.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
    await p.goto(server.url + '?seed=7');
    await waitFor(p, 'the menu', (s) => s.screen === 'menu', 90);
    check(await tapButton(p, 'newgame'), 'the menu shows a new-game button');
    await waitFor(p, 'a battle', (s) => s.screen === 'battle', 20);
    await p.waitForTimeout(2500);
    let coins = 0;
    for (let round = 0; round < 8 && coins === 0; round++) {
      await holdFinger(p, sky, 5000);
      coins = (await state(p)).coins;
    }
    const troubleShown = () => {
      const t = document.getElementById('trouble');
      return t.style.display === 'block' && t.textContent.includes('Progress could not be saved');
    };
    const said = await p.waitForFunction(troubleShown, null, {timeout: 10000}).then(() => true, () => false);
    check(coins > 0 && said, `a refused IndexedDB write is said on the page while it lasts (${coins} coins earned meanwhile)`);
    // Paused first, so that no kill saves again between the two reads below
    // (the quick copy is written at once, IndexedDB within a second).
    await p.keyboard.press('Escape');
    await waitFor(p, 'the pause after Escape', (s) => s.paused, 10);
    await client.send('Storage.overrideQuotaForOrigin', {origin});
    const cleared = await p.waitForFunction(`!(${troubleShown})()`, null, {timeout: 45000}).then(() => true, () => false);
    await p.waitForTimeout(500);
    const stored = (await p.evaluate(`(${readAll})('/flak', 'FILE_DATA')`)).find((r) => r.key === '/flak/profiledata');
    const copySaves = await p.evaluate(() => JSON.parse(localStorage.getItem('flak/flak/profiledata') || '{}').saves);
    check(cleared && stored && stored.record.saves === copySaves,
      `with room again the retried write goes through and the notice goes (IndexedDB at save ${stored && stored.record.saves}, ` +
      `the quick copy at ${copySaves})`);
    check(!(await p.evaluate(() => sessionStorage.getItem('flak-private-said'))),
      'a window with a profile on disk is not called private');
    await ctx.close();
    fs.rmSync(profileDir, {recursive: true, force: true});
  }

  // A private window, where the browser lets the page see it (here: far
  // less storage offered): said once, not at every load.
  {
    const ctx = await browser.newContext(phone);
    await ctx.addInitScript(() => {
      navigator.storage.estimate = () => Promise.resolve({quota: 50 * 1048576, usage: 0});
    });
    const p = await ctx.newPage();
    const said = [];
    p.on('console', (m) => { if (m.text().includes('private window')) said.push(m.text()); });
    await p.goto(server.url);
    await waitFor(p, 'the menu in a private window', (s) => s.screen === 'menu', 90);
    await p.waitForTimeout(1000);
    const first = said.length;
    await p.reload();
    await waitFor(p, 'the menu in a private window again', (s) => s.screen === 'menu', 90);
    await p.waitForTimeout(1000);
    check(first === 1 && said.length === 1, `a private window is said once (${first} at the first load, ${said.length} after a reload)`);
    await ctx.close();
  }

  // A desktop browser window of a phone's upright shape is no phone: no turn
  // panel, the game plays. The exit notice works from the keyboard (Escape
  // is the back key) and its Yes, clicked, leaves a live menu.
  {
    const ctx = await browser.newContext({viewport: {width: 600, height: 900}});
    const p = await ctx.newPage();
    await p.goto(server.url);
    const at = await waitFor(p, 'the menu in an upright desktop window', (s) => s.screen === 'menu', 90);
    await p.waitForTimeout(1500);
    const on = await state(p);
    check(!(await p.isVisible('#turn')) && !on.paused && on.frames > at.frames + 10,
      `an upright desktop window gets no turn panel and plays (${on.frames - at.frames} frames in 1.5 s)`);
    await p.keyboard.press('Escape');
    await p.waitForTimeout(700);
    await p.keyboard.press('Escape');
    let yes = null;
    for (let i = 0; i < 20 && !yes; i++, await p.waitForTimeout(300)) yes = await button(p, 'exit_yes');
    if (yes) await p.mouse.click(yes.x, yes.y);
    await p.waitForTimeout(1500);
    const after = await state(p);
    await p.waitForTimeout(1000);
    const later = await state(p);
    check(yes && after.screen === 'menu' && later.frames > after.frames + 10 && !(await button(p, 'exit_yes')),
      `Escape brings the exit notice and its Yes leaves a live menu (${later.frames - after.frames} frames in 1 s)`);
    await ctx.close();
  }

  // The keyboard alone plays, as on the desktop: Tab and Enter on the menu
  // start a battle (Tab puts the focus on its first button), Space held
  // with the arrows fires and earns coins, and F11 asks the browser for
  // full screen and leaves it again, the battle playing on. The host's own
  // file (the reward wait, the hints shown) is kept beside the profile.
  {
    const ctx = await browser.newContext({viewport: phone.viewport});
    const p = await ctx.newPage();
    await p.goto(server.url + '?seed=7');
    await waitFor(p, 'the menu for the keyboard', (s) => s.screen === 'menu', 90);
    await restingButtons(p, MENU_BUTTONS);
    await p.keyboard.press('Tab');
    await p.keyboard.press('Enter');
    await waitFor(p, 'a battle from the keyboard', (s) => s.screen === 'battle', 10);
    await p.waitForTimeout(2500);  // the wave caption, helicopters flying in
    const from = (await state(p)).coins;
    let coins = from;
    await p.keyboard.down('Space');
    try {
      for (let i = 0; i < 60 && coins === from; i++) {
        const arrow = i % 4 < 2 ? 'ArrowLeft' : 'ArrowRight';
        await p.keyboard.down(arrow);
        await p.waitForTimeout(400);
        await p.keyboard.up(arrow);
        coins = (await state(p)).coins;
      }
    } finally {
      await p.keyboard.up('Space');
    }
    const before = await state(p);
    const fullScreen = (on) => p.waitForFunction((want) => !!document.fullscreenElement === want, on, {timeout: 5000})
      .then(() => true, () => false);
    await p.keyboard.press('F11');
    const full = await fullScreen(true);
    await p.keyboard.press('F11');
    const left = await fullScreen(false);
    await p.waitForTimeout(1000);
    const after = await state(p);
    check(coins > from && full && left && after.screen === 'battle' && !after.paused && after.frames > before.frames + 10,
      `the keyboard alone plays: Tab and Enter start a battle, Space and the arrows earn coins (${from} -> ${coins}), ` +
      `F11 goes full screen (${full}) and back (${left}), the battle playing on (${after.screen}, paused ${after.paused}, ` +
      `${after.frames - before.frames} frames)`);
    const stored = (await p.evaluate(`(${readAll})('/flak', 'FILE_DATA')`)).map((r) => r.key);
    check(stored.includes('/flak/hoststate') && stored.includes('/flak/profiledata'),
      `the host's own file is saved beside the profile (${stored.join(', ')})`);
    await ctx.close();
  }

  // An error while the page itself starts (a browser without
  // URLSearchParams, which the page reads its address with first): its
  // message on the page, not a blank page, and the Reload button reloads.
  {
    const ctx = await browser.newContext(phone);
    await ctx.addInitScript('delete window.URLSearchParams;');
    const p = await ctx.newPage();
    await p.goto(server.url);
    const shown = await p.waitForSelector('#error', {state: 'visible', timeout: 30000}).then(() => true, () => false);
    const text = shown ? await p.textContent('#error-text') : '';
    const reloaded = shown && await Promise.all([p.waitForEvent('load', {timeout: 10000}), p.click('#reload')])
      .then(() => true, () => false);
    check(text.includes('The game could not start') && text.includes('URLSearchParams') && reloaded,
      `an error while the page starts is named on it ("${text}"), and Reload reloads (${reloaded})`);
    await ctx.close();
  }

  // A damaged or cut-short download: a message on the page, not a blank
  // page. The common splash pack, as the server sends it (compressed), cut
  // short; then gone altogether.
  const splashPack = fileList.packs.find((p) => p.stage === 'splash' && !p.set);
  const served = (name) => ['.br', '.gz', ''].map((e) => path.join(copy, name + e)).find((f) => fs.existsSync(f));
  const cut = served(splashPack.name);
  const whole = fs.readFileSync(cut);
  fs.writeFileSync(cut, whole.subarray(0, whole.length >> 1));
  const ctx3 = await browser.newContext(phone);
  const p3 = await ctx3.newPage();
  await p3.goto(server.url);
  await p3.waitForSelector('#error', {state: 'visible', timeout: 30000});
  const message = await p3.textContent('#error-text');
  check(message.includes(`${splashPack.name} is damaged`), `a cut-short compressed download is named on the page ("${message}")`);
  for (const e of ['', '.br', '.gz']) fs.rmSync(path.join(copy, splashPack.name + e), {force: true});
  await p3.reload();
  await p3.waitForSelector('#error', {state: 'visible', timeout: 30000});
  const missing = await p3.textContent('#error-text');
  check(missing.includes(`${splashPack.name} is missing`), `a missing download is named on the page ("${missing}")`);
  await ctx3.close();
  for (const e of ['', '.br', '.gz']) {
    if (fs.existsSync(path.join(site, splashPack.name + e))) fs.copyFileSync(path.join(site, splashPack.name + e), path.join(copy, splashPack.name + e));
  }

  // The phone's picture set damaged: the page names it and falls back to
  // the next smaller set, and the game plays with that one.
  const setPack = fileList.packs.find((p) => p.stage === 'splash' && p.set === menu.pictures);
  const setFile = served(setPack.name);
  const setBytes = fs.readFileSync(setFile);
  setBytes[setBytes.length >> 1] ^= 0xff;
  fs.writeFileSync(setFile, setBytes);
  const ctx5 = await browser.newContext(phone);
  const p5 = await ctx5.newPage();
  const p5Lines = [];
  p5.on('console', (m) => p5Lines.push(m.text()));
  await p5.goto(server.url);
  const fellBack = await waitFor(p5, 'the menu with a damaged picture set', (s) => s.screen === 'menu', 90);
  const next = fileList.sets[fileList.sets.indexOf(menu.pictures) + 1];
  check(fellBack.pictures === next && p5Lines.some((l) => l.includes(`the ${menu.pictures} pictures could not be loaded`)),
    `a damaged picture set is named and the next one used (${fellBack.pictures})`);
  await ctx5.close();
  fs.copyFileSync(path.join(site, path.relative(copy, setFile)), setFile);

  // A server that sends no compressed copies (and a small frame, so the
  // smallest set): the page loads the same.
  const plainServer = await serve(copy, '--plain');
  try {
    const ctx6 = await browser.newContext({...phone, viewport: {width: 480, height: 300}, deviceScaleFactor: 1});
    const p6 = await ctx6.newPage();
    const p6Sets = packRequests(p6);
    await p6.goto(plainServer.url);
    const small = await waitFor(p6, 'the menu from a plain server', (s) => s.screen === 'menu', 90);
    check(small.pictures === fileList.sets[fileList.sets.length - 1] && [...p6Sets].filter((s) => s).join() === small.pictures,
      `a server without compression serves the page; a 300 px frame fetches and uses only the ${small.pictures} set`);
    await ctx6.close();
  } finally {
    plainServer.stop();
  }

  // A browser without WebGL: a message, and the game draws in software
  // over the whole page.
  const plain = await launchChromium(chromium, {webgl: false});
  try {
    const p4 = await (await plain.newContext(phone)).newPage();
    const p4Lines = [];
    p4.on('console', (m) => p4Lines.push(m.text()));
    await p4.goto(server.url);
    await waitFor(p4, 'the menu without WebGL', (s) => s.screen === 'menu', 90);
    const width = await p4.evaluate(() => document.getElementById('canvas').width);
    check(p4Lines.some((l) => l.includes('WebGL is not available')) && width === phone.viewport.width,
      `without WebGL the game says so and draws in software over the page (canvas ${width} px wide)`);
  } finally {
    await plain.close();
  }

  if (figures) {
    const wasm = fs.readFileSync(path.join(site, fileList.game.wasm.name));
    const all = fs.readdirSync(site).reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
    console.log(`figure: game.wasm ${wasm.length} bytes, gzipped (level 9) ${zlib.gzipSync(wasm, {level: 9}).length} bytes`);
    console.log(`figure: site ${all} bytes, every file (compressed copies too); before the game starts: ${timings.bytes} bytes`);
    const after = (t) => ((t - timings.start) / 1000).toFixed(2);
    console.log(`figure: page load to menu ${loadSeconds.toFixed(2)} s (the page's own clock: files downloaded and ` +
      `checked after ${after(timings.downloaded)} s, the game running after ${after(timings.started)} s, ` +
      `the menu after ${after(timings.menu)} s, the splash screen in between)`);
  }
} catch (e) {
  console.log('FAIL ' + (e.stack || e));
  failures++;
  // What each open page showed then, when asked for (FLAK_TEST_SHOTS=DIR).
  if (process.env.FLAK_TEST_SHOTS) {
    let n = 0;
    for (const ctx of browser.contexts()) {
      for (const p of ctx.pages()) {
        const file = path.join(process.env.FLAK_TEST_SHOTS, `failed-${++n}.png`);
        await p.screenshot({path: file}).then(() => console.log('note page shown in ' + file), () => {});
      }
    }
  }
} finally {
  await browser.close();
  server.stop();
  fs.rmSync(copy, {recursive: true, force: true});
}
console.log(failures ? `browser test: ${failures} failed` : 'browser test: all passed');
process.exit(failures ? 1 : 0);
