// Debian's chromium as every web script launches it (the browser test, the
// screenshot tool, the frame-ratio and load benchmarks): the one place for
// where the browser is and which switches it gets.
//
// The switches only make it run here: WebGL in software (these machines
// have no GPU) and none of the browser's own traffic (updates, sync, QUIC)
// beside the page's. None relaxes the browser's rules for a page (autoplay,
// user gestures, security): a page is met as a player meets it. Callers
// cannot add switches, so that stays true.
//
// Each caller passes the playwright-core `chromium` it imports itself (the
// tests' and the benchmarks' packages are installed apart).
import {execFileSync} from 'node:child_process';

const QUIET = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-quic'];
const SOFTWARE_WEBGL = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
// A browser without WebGL at all, as some phones' browsers are.
const NO_WEBGL = ['--disable-3d-apis'];

// FLAK_CHROMIUM, else chromium (or chromium-browser) on PATH.
export function chromiumPath() {
  if (process.env.FLAK_CHROMIUM) return process.env.FLAK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* the next name */ }
  }
  throw new Error('no chromium on PATH; set FLAK_CHROMIUM to the browser to use');
}

function launchOptions(webgl) {
  return {executablePath: chromiumPath(), headless: true, args: [...(webgl ? SOFTWARE_WEBGL : NO_WEBGL), ...QUIET]};
}

// A headless browser (private contexts). webgl: false launches one with no
// WebGL.
export function launchChromium(chromium, {webgl = true} = {}) {
  return chromium.launch(launchOptions(webgl));
}

// A browser whose profile is the folder dir (some storage behaviour needs a
// profile on disk), as one context with the given options (viewport...).
export function launchChromiumWithProfile(chromium, dir, contextOptions = {}) {
  return chromium.launchPersistentContext(dir, {...contextOptions, ...launchOptions(true)});
}
