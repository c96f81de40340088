// ESLint for the page (host/web), its service worker and the scripts that
// drive a browser or build the site. tools/lint/eslint.sh runs it from the
// repository's root, so the paths below are from there.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    // Every script: an unused name is a mistake left behind, except for
    // a caught error nobody needs (catch (e) {...}) or a leading underscore.
    rules: {
      'no-unused-vars': ['error', {caughtErrors: 'none', argsIgnorePattern: '^_'}],
      // A name read before its let or const throws (the temporal dead
      // zone): in a handler that runs early, that is a blank page.
      'no-use-before-define': ['error', {functions: false, classes: true, variables: true}],
      eqeqeq: ['error', 'always'],
    },
  },
  {
    // The page: an ES module in the browser. It reaches the game through
    // state.game, never through the global Module.
    files: ['host/web/flak.js'],
    languageOptions: {sourceType: 'module', globals: {...globals.browser}},
  },
  {
    // Runs inside the game's compiled module (Emscripten's --pre-js): its
    // FS and run dependencies are that script's own names.
    files: ['host/web/pre.js'],
    languageOptions: {
      // Written as ES5, as the rest of the compiled script is.
      sourceType: 'script', ecmaVersion: 5,
      globals: {...globals.builtin, ...globals.browser, Module: 'readonly', FS: 'readonly', addRunDependency: 'readonly',
        removeRunDependency: 'readonly'},
    },
  },
  {
    // The service worker (the web build writes its cache's name in).
    files: ['host/web/sw.js.in'],
    languageOptions: {sourceType: 'script', globals: {...globals.serviceworker}},
  },
  {
    // Scripts under node.
    files: ['**/*.mjs'],
    languageOptions: {sourceType: 'module', globals: {...globals.node}},
  },
  {
    // These also hand functions to the page, which run there.
    files: ['tests/web/browser_test.mjs', 'bench/web/frame_ratio.mjs', 'bench/web/load.mjs'],
    languageOptions: {globals: {...globals.browser, Module: 'readonly'}},
  },
];
