#!/usr/bin/env bash
# ESLint over the page (host/web: flak.js, pre.js, the service worker, the
# site's assembly), its tests and the scripts that drive a browser, with the
# ESLint pinned in tools/lint/package-lock.json (installed on first use).
# Usage: tools/lint/eslint.sh [FILE_OR_FOLDER...]   (none: all of the above)
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
flak_need_npm
flak_npm_ci tools/lint
[ $# -gt 0 ] || set -- host/web tests/web tools/web bench/web
exec node tools/lint/node_modules/eslint/bin/eslint.js --config tools/lint/eslint.config.mjs --max-warnings 0 "$@"
