// Puts the web version together in its site folder, what a web server
// serves: the page, the compiled game and the game's resources in packs,
// one pack per download stage, picture set and language (host/web/stages.txt),
// so a phone fetches only the picture set and language it uses and the
// splash's files first (a "-cn" picture is in a pack of its own, "lang": "cn").
//
// Files that never change under their name carry their content's hash in it
// (game.0123456789.wasm), so a server may let browsers keep them for a year;
// the page's own files keep fixed names and are checked at every visit.
// Beside every file that compresses, NAME.br and NAME.gz (a server sends
// whichever the browser accepts). files.json names every download with its
// size and SHA-256 (of the file itself, not a compressed copy), the packs'
// contents and the picture sets, largest first.
//
// Usage: node assemble_site.mjs --page DIR --game DIR --resources DIR --site DIR
//   --page: index.html, flak.js, manifest.webmanifest, sw.js.in, stages.txt
//   --game: the linked game.js and game.wasm
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const need of ['page', 'game', 'resources', 'site']) {
  if (!args[need]) {
    console.error(`assemble_site: --${need} is missing`);
    process.exit(2);
  }
}
const PAGE_FILES = ['index.html', 'flak.js', 'manifest.webmanifest'];
const STAGES = ['splash', 'menu', 'music', 'later'];
const HASH_DIGITS = 10;  // tools/web/serve.py knows a hashed name by these
// Written compressed when that saves at least this share of the bytes.
const WORTH_COMPRESSING = 0.05;

function fail(text) {
  console.error('assemble_site: ' + text);
  process.exit(1);
}
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const hashedName = (stem, ext, bytes) => `${stem}.${sha256(bytes).slice(0, HASH_DIGITS)}.${ext}`;

// --- the stage of every resource --------------------------------------------
const stageOf = new Map();
fs.readFileSync(path.join(args.page, 'stages.txt'), 'utf8').split('\n').forEach((line, i) => {
  const text = line.replace(/#.*/, '').trim();
  if (!text) return;
  const [stage, name, extra] = text.split(/\s+/);
  if (!STAGES.includes(stage) || !name || extra) fail(`stages.txt line ${i + 1} is not "STAGE NAME": ${line}`);
  stageOf.set(name, stage);
});
const CN = /-cn(\.[a-z0-9]+)$/;
function stageFor(name) {
  const plain = name.replace(CN, '$1');
  return stageOf.get(name) || stageOf.get(plain) || 'later';
}

function walk(dir, under = '') {
  const out = [];
  for (const entry of fs.readdirSync(dir, {withFileTypes: true}).sort((a, b) => a.name.localeCompare(b.name))) {
    const rel = under ? `${under}/${entry.name}` : entry.name;
    if (entry.isDirectory()) out.push(...walk(path.join(dir, entry.name), rel));
    else out.push(rel);
  }
  return out;
}
// A PNG's height in pixels (its IHDR), to order the picture sets.
function pngHeight(file) {
  const b = fs.readFileSync(file);
  return b.length >= 24 ? b.readUInt32BE(20) : 0;
}

// A picture set is a folder of resources/ with its own splash picture.
const topDirs = fs.readdirSync(args.resources, {withFileTypes: true}).filter((e) => e.isDirectory()).map((e) => e.name);
const sets = topDirs.filter((d) => fs.existsSync(path.join(args.resources, d, 'Default.png')))
  .sort((a, b) => pngHeight(path.join(args.resources, b, 'Default.png')) - pngHeight(path.join(args.resources, a, 'Default.png')));
if (!sets.length) fail('no picture set (a resources folder with Default.png) found');
const packFiles = new Map();  // "stage", "stage-set" or "stage-set-cn" -> [relative path]
const named = new Set();
for (const rel of walk(args.resources)) {
  if (rel === 'MANIFEST') continue;
  const [top, ...rest] = rel.split('/');
  const set = rest.length && sets.includes(top) ? top : null;
  const name = set ? rest.join('/') : rel;
  const stage = stageFor(name);
  named.add(name);
  const key = (set ? `${stage}-${set}` : stage) + (CN.test(name) ? '-cn' : '');
  if (!packFiles.has(key)) packFiles.set(key, []);
  packFiles.get(key).push(rel);
}
for (const name of stageOf.keys()) {
  if (!named.has(name)) fail(`stages.txt names ${name}, which is in no resource folder`);
}

// --- the site -----------------------------------------------------------------
fs.rmSync(args.site, {recursive: true, force: true});
fs.mkdirSync(args.site, {recursive: true});
const written = [];  // every file of the site, for compression
function put(name, bytes) {
  fs.writeFileSync(path.join(args.site, name), bytes);
  written.push(name);
}
for (const f of PAGE_FILES) put(f, fs.readFileSync(path.join(args.page, f)));
put('icon.png', fs.readFileSync(path.join(args.resources, 'icons/Icon-60@3x.png')));
// The install icons (tools/assets/pictures.py draws them beside the page).
const ICONS = fs.readdirSync(path.join(args.page, 'icons')).filter((f) => f.endsWith('.png')).sort()
  .map((f) => `icons/${f}`);
fs.mkdirSync(path.join(args.site, 'icons'), {recursive: true});
for (const f of ICONS) put(f, fs.readFileSync(path.join(args.page, f)));

const entry = (name, bytes) => ({name, size: bytes.length, sha256: sha256(bytes)});
const game = {};
for (const ext of ['js', 'wasm']) {
  const file = path.join(args.game, `game.${ext}`);
  if (!fs.existsSync(file)) fail(`game.${ext} is missing in ${args.game}`);
  const bytes = fs.readFileSync(file);
  const name = hashedName('game', ext, bytes);
  put(name, bytes);
  game[ext] = entry(name, bytes);
}

const packs = [];
for (const stage of STAGES) {
  for (const [set, lang] of [null, ...sets].flatMap((s) => [[s, null], [s, 'cn']])) {
    const key = (set ? `${stage}-${set}` : stage) + (lang ? `-${lang}` : '');
    const files = packFiles.get(key);
    if (!files) continue;
    const parts = files.map((rel) => fs.readFileSync(path.join(args.resources, rel)));
    const bytes = Buffer.concat(parts);
    const name = hashedName(key, 'pack', bytes);
    put(name, bytes);
    let offset = 0;
    const contents = files.map((rel, i) => {
      const at = [rel, offset, parts[i].length];
      offset += parts[i].length;
      return at;
    });
    packs.push({...entry(name, bytes), stage, set, lang, files: contents});
  }
}
const build = sha256(Buffer.from(JSON.stringify({game, packs}) +
  [...PAGE_FILES, ...ICONS].map((f) => sha256(fs.readFileSync(path.join(args.page, f)))).join(''))).slice(0, 16);
put('files.json', JSON.stringify({build, game, sets, packs}, null, 1) + '\n');
put('sw.js', fs.readFileSync(path.join(args.page, 'sw.js.in'), 'utf8').replaceAll('@FLAK_BUILD@', build));

// --- compressed copies ------------------------------------------------------------
for (const name of written) {
  const bytes = fs.readFileSync(path.join(args.site, name));
  const copies = {
    br: zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}),
    gz: zlib.gzipSync(bytes, {level: 9}),
  };
  for (const [ext, packed] of Object.entries(copies)) {
    if (packed.length <= bytes.length * (1 - WORTH_COMPRESSING)) fs.writeFileSync(path.join(args.site, `${name}.${ext}`), packed);
  }
}
const total = packs.reduce((n, p) => n + p.size, game.js.size + game.wasm.size);
console.log(`assemble_site: ${packs.length} packs, picture sets ${sets.join(', ')}; ${total} bytes in all (build ${build})`);
