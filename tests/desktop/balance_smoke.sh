#!/usr/bin/env bash
# tools/balance on two seeds, briefly: it runs the game with each of its
# three hosts, reads every battle's record line, and writes its page and
# tables; each seed and host played at least one battle, with kills.
# Usage: balance_smoke.sh BUILD/flak
set -uo pipefail
flak=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
if ! report=$(python3 "$here/../../tools/balance" --flak "$flak" --seeds 2 --minutes 3 --jobs 2 --out "$out" 2>&1); then
  echo "FAIL tools/balance stopped:"; tail -5 <<<"$report"; exit 1
fi
grep -q "^balance: [1-9][0-9]* battles in 6 runs; page: " <<<"$report" || { echo "FAIL no summary line:"; tail -3 <<<"$report"; fail=1; }
[ -s "$out/balance.html" ] || { echo "FAIL no page"; fail=1; }
for mode in rewards generous off; do
  for seed in 1 2; do
    kills=$(awk -F, -v m="$mode" -v s="$seed" '$1 == m && $2 == s { k += $8; n++ } END { print n + 0, k + 0 }' \
      "$out/balance_battles.csv")
    read -r n k <<<"$kills"
    if [ "$n" -ge 1 ] && [ "$k" -ge 1 ]; then echo "ok   $mode seed $seed: $n battles, $k kills"
    else echo "FAIL $mode seed $seed: $n battles, $k kills"; fail=1; fi
  done
done
exit $fail
