// A screenshot of the web version as a landscape phone sees it (915x412 CSS
// px at a pixel ratio of 2.625, touch), in Debian's chromium driven by the
// browser test's playwright-core (npm ci in tests/web installs it).
//
// Usage: node tools/web/screenshot.mjs URL FILE.png [SECONDS]
//   SECONDS: how long the page runs first (default 8: the splash, then the menu)
//   FLAK_CHROMIUM names the browser when it is not "chromium" on PATH.
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';
import {launchChromium} from '../../tests/web/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const {chromium} = createRequire(path.join(here, '../../tests/web/package.json'))('playwright-core');
const [url, file, seconds = '8'] = process.argv.slice(2);
if (!url || !file || !/^\d+(\.\d+)?$/.test(seconds)) {
  console.error('usage: node tools/web/screenshot.mjs URL FILE.png [SECONDS]');
  process.exit(2);
}
const browser = await launchChromium(chromium);
try {
  const context = await browser.newContext({viewport: {width: 915, height: 412}, deviceScaleFactor: 2.625,
    hasTouch: true, isMobile: true});
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error: ' + e));
  await page.goto(url);
  await page.waitForTimeout(Number(seconds) * 1000);
  await page.screenshot({path: file});
  console.log('saved ' + file);
} finally {
  await browser.close();
}
