// The web version's first visit as a phone meets it over a slow link: the
// site served by tools/web/serve.py behind a link shaped here (a delay each
// way and one shared downstream rate, as a mobile link has), Debian's
// chromium as a 915x412 phone at a pixel ratio of 2.625. Browser-side
// throttling is not used: it does not slow a service worker's fetches.
// Prints each figure; no assertion (bench/README.md has the goals).
//
// Usage: node bench/web/load.mjs SITE_FOLDER [--no-lighthouse | --only-lighthouse] [--downloads]
//   --downloads: also each download's span before the menu
//   (bench/web/load.sh installs the npm packages first.)
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {chromiumPath, launchChromium} from '../../tests/web/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.argv[2];
const withLighthouse = !process.argv.includes('--no-lighthouse');
const onlyLighthouse = process.argv.includes('--only-lighthouse');
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node load.mjs SITE_FOLDER [--no-lighthouse]');
  process.exit(2);
}
// The links measured: downstream rate in bits per second, round trip in ms.
const LINKS = [{name: '1.6 Mbps / 150 ms', bitsPerSecond: 1.6e6, rttMs: 150},
  {name: '9 Mbps / 60 ms', bitsPerSecond: 9e6, rttMs: 60}];
const phone = {viewport: {width: 915, height: 412}, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true};
// After the menu, the first visit is over once the link has been quiet this long.
const QUIET_MS = 5000;
const MENU_TIMEOUT_MS = 180000;

function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(here, '../../tools/web/serve.py'), folder, '--port', '0', '--quiet'],
      {stdio: ['ignore', 'pipe', 'inherit']});
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(chunk.toString());
      if (m) resolve({port: Number(m[1]), stop: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error('the server stopped with ' + code)));
  });
}

// A TCP relay in front of the server: every byte waits half the round trip
// each way, and the bytes towards the browser share one queue drained at
// the link's rate (all connections together, as on one radio link).
function shapedLink(upstreamPort, {bitsPerSecond, rttMs}) {
  const bytesPerMs = bitsPerSecond / 8 / 1000;
  const oneWay = rttMs / 2;
  let linkFreeAt = 0;  // when the downstream queue has drained
  const link = {bytes: 0, lastByteAt: Date.now()};
  const relay = net.createServer((client) => {
    const upstream = net.connect(upstreamPort, '127.0.0.1');
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    let open = true;
    const close = () => {
      if (!open) return;
      open = false;
      client.destroy();
      upstream.destroy();
    };
    let upDone = 0;  // keeps each direction's bytes in order
    client.on('data', (chunk) => {
      const at = Math.max(Date.now() + oneWay, upDone);
      upDone = at;
      setTimeout(() => { if (open) upstream.write(chunk); }, at - Date.now());
    });
    upstream.on('data', (chunk) => {
      const start = Math.max(Date.now(), linkFreeAt);
      linkFreeAt = start + chunk.length / bytesPerMs;
      const arrive = linkFreeAt + oneWay;
      setTimeout(() => {
        if (!open) return;
        client.write(chunk);
        link.bytes += chunk.length;
        link.lastByteAt = Date.now();
      }, arrive - Date.now());
    });
    const endAfterQueue = () => setTimeout(close, Math.max(0, linkFreeAt + oneWay - Date.now()) + 5);
    upstream.on('end', endAfterQueue);
    client.on('end', () => setTimeout(close, oneWay));
    client.on('error', close);
    upstream.on('error', close);
  });
  return new Promise((resolve) => relay.listen(0, '127.0.0.1', () => {
    link.url = `http://127.0.0.1:${relay.address().port}/`;
    link.close = () => relay.close();
    resolve(link);
  }));
}

const browser = await launchChromium(chromium);
const server = await serve(site);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One first visit (a fresh profile: nothing cached, no service worker).
async function firstVisit(linkShape) {
  const link = await shapedLink(server.port, linkShape);
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const ask = async (expression) => {
    // No user gesture: the page is met as it loads, untouched.
    const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true, userGesture: false});
    return r.result.value;
  };
  try {
    await page.goto(link.url, {waitUntil: 'commit'});
    const end = Date.now() + MENU_TIMEOUT_MS;
    let menuBytes = null;
    while (Date.now() < end) {
      const screen = await ask(`(() => { try { return JSON.parse(Module.UTF8ToString(Module._flak_web_state())).screen; }
        catch (e) { return document.getElementById('error').style.display === 'flex' ? 'error' : 'loading'; } })()`);
      if (screen === 'error') throw new Error('the page shows an error: ' + await page.textContent('#error-text'));
      if (screen === 'menu') { menuBytes = link.bytes; break; }
      await sleep(100);
    }
    if (menuBytes === null) throw new Error('no menu within ' + MENU_TIMEOUT_MS / 1000 + ' s');
    // The page's own clock (from the navigation's start) to the menu.
    let timings = null;
    while (!timings || !timings.menu) {
      timings = await ask('window.flakTimings');
      await sleep(50);
    }
    // Each download's span before the menu (from the navigation's start), to
    // see what the link carried while the game started.
    const downloads = await ask(`performance.getEntriesByType('resource').filter((e) => e.responseEnd <= ${timings.menu})
      .map((e) => [e.name.split('/').pop(), e.startTime, e.responseEnd, e.encodedBodySize])`);
    while (Date.now() - link.lastByteAt < QUIET_MS) await sleep(200);
    return {menuSeconds: timings.menu / 1000, menuBytes, allBytes: link.bytes, timings, downloads};
  } finally {
    await context.close();
    link.close();
  }
}

function lighthouse(url) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'flak-lh-')), 'report.json');
  const bin = path.join(here, 'node_modules/.bin/lighthouse');
  execFileSync(bin, [url, '--only-categories=performance,accessibility', '--output=json', `--output-path=${out}`,
    '--quiet', '--chrome-flags=--headless --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader'],
  {env: {...process.env, CHROME_PATH: chromiumPath()}, stdio: ['ignore', 'ignore', 'inherit']});
  const report = JSON.parse(fs.readFileSync(out));
  fs.rmSync(path.dirname(out), {recursive: true, force: true});
  return report;
}

try {
  for (const shape of onlyLighthouse ? [] : LINKS) {
    const v = await firstVisit(shape);
    console.log(`load: ${shape.name}: time to menu ${v.menuSeconds.toFixed(2)} s, bytes before the menu ${v.menuBytes}, ` +
      `whole first visit ${v.allBytes} bytes (DPR 2.625, 915x412)`);
    const at = (key) => (v.timings[key] === undefined ? '-' : (v.timings[key] / 1000).toFixed(2) + ' s');
    console.log(`load: ${shape.name}: the game started at ${at('started')}, the menu's files in at ${at('files-menu')}` +
      (v.timings.pictureSet ? `, ${v.timings.pictureSet} pictures` : ''));
    if (process.argv.includes('--downloads')) {
      console.log(`load: ${shape.name}: downloads before the menu (s from navigation, bytes as sent): ` + v.downloads
        .sort((a, b) => a[1] - b[1])
        .map(([name, from, to, size]) => `${name || 'page'} ${(from / 1000).toFixed(2)}-${(to / 1000).toFixed(2)} (${size})`).join(', '));
    }
  }
  if (withLighthouse) {
    const report = lighthouse(`http://127.0.0.1:${server.port}/`);
    const a = report.audits;
    const ms = (id) => `${a[id].numericValue.toFixed(0)} ms (${a[id].score})`;
    console.log(`lighthouse ${report.lighthouseVersion} (mobile, simulated throttling): performance ` +
      `${Math.round(100 * report.categories.performance.score)}, accessibility ` +
      `${Math.round(100 * report.categories.accessibility.score)}; FCP ${ms('first-contentful-paint')}, ` +
      `LCP ${ms('largest-contentful-paint')}, TBT ${ms('total-blocking-time')}, SI ${ms('speed-index')}, ` +
      `CLS ${a['cumulative-layout-shift'].numericValue.toFixed(3)}`);
    const failing = Object.values(report.categories.accessibility.auditRefs)
      .filter((r) => r.weight > 0 && a[r.id].score !== null && a[r.id].score < 1).map((r) => r.id);
    if (failing.length) console.log('lighthouse: failing accessibility audits: ' + failing.join(', '));
    const lcp = a['largest-contentful-paint-element'];
    const item = lcp && lcp.details && lcp.details.items && lcp.details.items[0];
    const node = item && (item.node || (item.items && item.items[0] && item.items[0].node));
    if (node) console.log('lighthouse: LCP element ' + node.snippet);
    const tasks = (a['long-tasks'] && a['long-tasks'].details && a['long-tasks'].details.items) || [];
    if (tasks.length) {
      console.log('lighthouse: longest main-thread tasks (simulated ms at start ms): ' + tasks.slice(0, 6)
        .map((t) => `${t.duration.toFixed(0)} at ${t.startTime.toFixed(0)} (${String(t.url).split('/').pop() || 'page'})`).join(', '));
    }
  }
} finally {
  await browser.close();
  server.stop();
}
