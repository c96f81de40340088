// The battle's frame at 1x peak load inside a browser page against the same
// program run natively (headless), as a ratio. No assertion: it prints.
//
// Usage: node bench/web/frame_ratio.mjs WEB_BUILD_DIR NATIVE_PROGRAM [EPOCHS]
//   WEB_BUILD_DIR: a web build configured with -DFLAK_BENCH=ON (bench-web/ in it)
//   NATIVE_PROGRAM: bench_frame_ratio of a native build
import {spawn, execFileSync} from 'node:child_process';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';
import {launchChromium} from '../../tests/web/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const {chromium} = require('playwright-core');
const [webBuild, native, epochs = '8'] = process.argv.slice(2);
if (!webBuild || !native) {
  console.error('usage: node frame_ratio.mjs WEB_BUILD_DIR NATIVE_PROGRAM [EPOCHS]');
  process.exit(2);
}
const server = spawn('python3', [path.join(here, '../../tools/web/serve.py'), path.join(webBuild, 'bench-web'),
  '--port', '0', '--quiet'], {stdio: ['ignore', 'pipe', 'inherit']});
const url = await new Promise((resolve) => server.stdout.on('data', (c) => {
  const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(c.toString());
  if (m) resolve(`http://127.0.0.1:${m[1]}/`);
}));
const browser = await launchChromium(chromium);
let web;
try {
  const page = await browser.newPage();
  await page.goto(url + '?epochs=' + epochs);
  await page.waitForFunction(() => window.flakFrameRatio, null, {timeout: 300000, polling: 200});
  web = await page.evaluate(() => window.flakFrameRatio);
} finally {
  await browser.close();
  server.kill();
}
const nativeLine = execFileSync(native, [epochs], {env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}})
  .toString().split('\n').find((l) => l.startsWith('frame_ratio:'));
const pick = (line, what) => Number(new RegExp(what + ' median ([0-9.]+) ms').exec(line)[1]);
console.log(web);
console.log(nativeLine);
console.log(`frame_ratio: web/native at 1x peak load: battle step ${(pick(web, 'battle step') / pick(nativeLine, 'battle step')).toFixed(2)}x, ` +
  `whole frame ${(pick(web, 'whole frame') / pick(nativeLine, 'whole frame')).toFixed(2)}x`);
