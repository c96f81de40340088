#!/usr/bin/env bash
# Plays every flow in tools/playtest/flows headless and checks what each
# expects. A flow states its set-up and its expectations as comments, which
# the game's script reader skips:
#   # run OPTION...          more options for flak (--start challenge, --frames N, --no-jvm)
#   # profile FIELD=V ...    a saved profile first (tools/playtest/make_profile.py)
#   # expect screen NAME     the screen at the end (menu, battle, pause, deals, shop, ...)
#   # expect coins N         the coins at the end: N, >N or <N
#   # expect log TAG         a log line of that tag came (engine/log.h tags)
#   # expect frames <N       the game ended itself within N frames (also N, >N)
# The run has --seed 1 and, unless told, lasts 2 s past the flow's last event.
# Usage: tools/playtest/check_flows.sh BUILD/flak [FLOW...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
flak=$1
shift
flows=("$@")
[ ${#flows[@]} -gt 0 ] || flows=("$here"/flows/*.script)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# compare NAME GOT WANT: WANT is N, >N or <N; a miss goes into bad.
compare() {
  local name=$1 got=$2 want=$3 ok=1
  [[ $got =~ ^-?[0-9]+$ ]] || ok=0
  if [ $ok -eq 1 ]; then
    case $want in
      ">"*) [ "$got" -gt "${want#>}" ] || ok=0 ;;
      "<"*) [ "$got" -lt "${want#<}" ] || ok=0 ;;
      *) [ "$got" = "$want" ] || ok=0 ;;
    esac
  fi
  [ $ok -eq 1 ] || bad+=("$name '$got', expected $want")
}
for flow in "${flows[@]}"; do
  name=$(basename "$flow" .script)
  run=() profile=() expects=()
  while IFS= read -r line; do
    case $line in
      "# run "*) read -ra words <<<"${line#\# run }"; run+=("${words[@]}") ;;
      "# profile "*) read -ra profile <<<"${line#\# profile }" ;;
      "# expect "*) expects+=("${line#\# expect }") ;;
    esac
  done <"$flow"
  if [ ${#expects[@]} -eq 0 ]; then
    echo "FAIL $name: expects nothing (add '# expect ...' lines)"; fail=1; continue
  fi
  data="$work/$name"
  mkdir -p "$data"
  if [ ${#profile[@]} -gt 0 ] && ! python3 "$here/make_profile.py" "$data" "${profile[@]}" >/dev/null; then
    echo "FAIL $name: the profile ${profile[*]} could not be made"; fail=1; continue
  fi
  frames=()
  if [[ " ${run[*]} " != *" --frames "* ]]; then
    last=$(awk '$1 == "at" { if ($2 > m) m = $2 } END { print m + 0 }' "$flow")
    frames=(--frames "$(awk -v t="$last" 'BEGIN { printf "%d", (t + 2) * 60 }')")
  fi
  out=$(timeout 300 "$flak" --headless --verbose --seed 1 --data-dir "$data" --script "$flow" "${frames[@]}" \
    "${run[@]}" 2>&1)
  end=$(grep -o "ended on screen '[^']*' with -\?[0-9]* coins" <<<"$out" | tail -1)
  screen=$(sed -n "s/ended on screen '\([^']*\)'.*/\1/p" <<<"$end")
  coins=$(sed -n 's/.* with \(-\?[0-9]*\) coins/\1/p' <<<"$end")
  ran=$(grep -o 'final scene hash [0-9a-f]* after [0-9]* frames' <<<"$out" | tail -1 | awk '{print $6}')
  bad=()
  [ -n "$end" ] || bad+=("the run did not end normally: $(tail -2 <<<"$out" | tr '\n' ' ')")
  for e in "${expects[@]}"; do
    read -r what value <<<"$e"
    case $what in
      screen) [ "$screen" = "$value" ] || bad+=("screen '$screen', expected '$value'") ;;
      coins) compare coins "$coins" "$value" ;;
      frames) compare frames "$ran" "$value" ;;
      log) grep -qF "[$value]" <<<"$out" || bad+=("no [$value] line") ;;
      *) bad+=("unknown expectation '$e'") ;;
    esac
  done
  if [ ${#bad[@]} -eq 0 ]; then
    echo "ok   $name: $screen, $coins coins"
  else
    echo "FAIL $name: $(IFS=';'; echo "${bad[*]}")"; fail=1
  fi
done
exit $fail
