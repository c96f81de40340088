#!/usr/bin/env bash
# The web version's first-visit figures (bench/web/load.mjs) with its npm
# packages (Lighthouse, playwright-core) installed as ./check installs its own.
# Usage: bench/web/load.sh SITE_FOLDER [--no-lighthouse]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/deps.sh"
flak_install_missing chromium python3
flak_need_npm
flak_npm_ci "$here"
exec node "$here/load.mjs" "$@"
