// A game recorded on the page (?record=1) in Debian's chromium, written to
// a file with the hash the page gives at its end, for tools/cross_replay.sh
// to replay on the desktop: a phone-sized page, a tap on New Game, a finger
// held in the sky for a few seconds, then Module.flakRecording().
// Usage: node recording_check.mjs SITE_FOLDER OUT_FILE [DESKTOP_RECORDING]
// (The launch and serving follow browser_test.mjs; the page is touched
// through CDP before any script is evaluated with a gesture.)
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, out] = process.argv.slice(2);
if (!site || !out || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node recording_check.mjs SITE_FOLDER OUT_FILE');
  process.exit(2);
}
const chromiumPath = process.env.FLAK_CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();

const server = await new Promise((resolve, reject) => {
  const s = spawn('python3', [path.join(here, '../../tools/web/serve.py'), site, '--port', '0', '--quiet'],
    {stdio: ['ignore', 'pipe', 'inherit']});
  s.stdout.on('data', (chunk) => {
    const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(chunk.toString());
    if (m) resolve({url: `http://127.0.0.1:${m[1]}/`, stop: () => s.kill()});
  });
  s.on('exit', (code) => reject(new Error('the server stopped with ' + code)));
});
const browser = await chromium.launch({executablePath: chromiumPath, headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--disable-sync']});
let status = 1;
try {
  const context = await browser.newContext({viewport: {width: 915, height: 412}, deviceScaleFactor: 1,
    hasTouch: true, isMobile: true});
  const page = await context.newPage();
  page.on('console', (m) => { if (/replay|record/.test(m.text())) console.log('page: ' + m.text()); });
  const cdp = await context.newCDPSession(page);
  const run = async (expression) => {
    const a = await cdp.send('Runtime.evaluate', {expression, returnByValue: true, userGesture: false});
    if (a.exceptionDetails) throw new Error(a.exceptionDetails.text);
    return a.result.value;
  };
  const state = async () => JSON.parse(await run('Module.UTF8ToString(Module._flak_web_state())'));
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent',
    {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: 1}))});
  const waitFor = async (what, test, seconds) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await page.waitForTimeout(100)) {
      try { if (test(await state())) return; } catch (e) { /* not started yet */ }
    }
    throw new Error('timed out waiting for ' + what);
  };
  await page.goto(server.url + '?record=1&seed=5&ads=off');
  await waitFor('the menu', (s) => s.screen === 'menu', 90);
  await page.waitForTimeout(1500);
  const at = JSON.parse(await run(
    "Module.UTF8ToString(Module.ccall('flak_web_button', 'number', ['string'], ['newgame']))"));
  if (!at) throw new Error('no New Game button');
  const p = {x: at.x * 915, y: at.y * 412};
  await touch('touchStart', [p]);
  await touch('touchEnd', []);
  await waitFor('a battle', (s) => s.screen === 'battle', 20);
  await touch('touchStart', [{x: 300, y: 120}]);
  for (let i = 0; i < 20; i++) {
    await page.waitForTimeout(150);
    await touch('touchMove', [{x: 300 + 20 * i, y: 120 + (i % 5) * 10}]);
  }
  await touch('touchEnd', []);
  await page.waitForTimeout(1000);
  const text = await run('Module.flakRecording()');
  const end = /# ended after (\d+) frames on scene hash ([0-9a-f]{16})/.exec(text);
  const events = (text.match(/^at /gm) || []).length;
  if (!end || events < 5) throw new Error(`no usable recording (${events} events): ${text.slice(0, 300)}`);
  fs.writeFileSync(out, text);
  console.log(`the page recorded ${events} events, ending after ${end[1]} frames on scene hash ${end[2]}`);
  status = 0;
  // A desktop recording (REPLAY_FILE, put beside the page) replayed on the
  // page must end as it did; a recording that is not there, or damaged,
  // is said and the game starts as usual.
  const replay = process.argv[4];
  if (replay) {
    const cases = [
      {file: 'desk.script', text: fs.readFileSync(replay, 'utf8'), want: /the replay ended as the recording did/},
      {file: 'cut.script', text: fs.readFileSync(replay, 'utf8').slice(0, 900) + 'at 1', want: /cannot be replayed: line/},
      {file: 'missing.script', text: null, want: /could not fetch the recording/},
    ];
    // The page in the desktop recording's window size, as a replay needs.
    const size = /--size (\d+)x(\d+)/.exec(cases[0].text);
    const desk = await browser.newContext({viewport: {width: Number(size[1]), height: Number(size[2])},
      deviceScaleFactor: 1, hasTouch: true});
    for (const c of cases) {
      if (c.text !== null) fs.writeFileSync(path.join(site, c.file), c.text);
      const seen = [];
      const p2 = await desk.newPage();
      p2.on('console', (m) => seen.push(m.text()));
      await p2.goto(server.url + `?replay=${c.file}&ads=off`);
      const end = Date.now() + 120000;
      while (Date.now() < end && !seen.some((l) => c.want.test(l) || /replay.differs|this replay did not/.test(l)))
        await p2.waitForTimeout(200);
      const ok = seen.some((l) => c.want.test(l));
      console.log(`${ok ? 'ok  ' : 'FAIL'} the page replaying ${c.file}: ${seen.filter((l) => /replay|recording/.test(l)).join(' | ')}`);
      if (!ok) status = 1;
      await p2.close();
    }
  }
} catch (e) {
  console.error('FAIL ' + e.message);
} finally {
  await browser.close();
  server.stop();
}
process.exit(status);
