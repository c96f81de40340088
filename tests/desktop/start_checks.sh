#!/usr/bin/env bash
# The desktop program's start against a hostile environment, and its
# recordings: each bad start ends at once with one clear line and a
# non-zero status, and a recorded game replays to the same final scene and
# the same profile.   start_checks.sh FLAK_BINARY
set -uo pipefail
flak=${1:?usage: start_checks.sh FLAK_BINARY}
work=$(mktemp -d "${TMPDIR:-/tmp}/flak-start-XXXXXX")
first=
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail=0

# expect NAME STATUS TEXT -- ARGS...: flak ARGS exits with STATUS and says TEXT.
expect() {
  local name=$1 status=$2 text=$3
  shift 4
  local out rc
  out=$(timeout 60 "$flak" "$@" 2>&1)
  rc=$?
  if [ $rc -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $rc (want $status), output:"; tail -5 <<<"$out"; fail=1
  else
    echo "ok   $name: $(grep -F -- "$text" <<<"$out" | head -1)"
  fi
}

run=(--headless --no-jvm --frames 30)
touch afile
mkdir adir
expect "empty --data-dir" 2 "not an empty name" -- "${run[@]}" --data-dir ''
# A forgotten value is not the next option taken as one: no folder "--help".
expect "--data-dir before an option" 2 "--data-dir needs a value, not the option --help" -- "${run[@]}" --data-dir --help
expect "--script before an option" 2 "--script needs a value, not the option --headless" -- --script --headless --no-jvm
[ -e ./--help ] && { echo "FAIL a folder named after an option was made"; fail=1; }
expect "empty --seed" 2 "--seed needs a number" -- "${run[@]}" --data-dir d1 --seed ''
# A write that fails (a full disk) is an error with the reason, not a 0-byte file.
expect "--screenshot on a full disk" 1 "--screenshot /dev/full: cannot write it: No space left on device" -- "${run[@]}" --data-dir d1 --screenshot /dev/full
expect "--record on a full disk" 1 "--record /dev/full: cannot write it: No space left on device" -- "${run[@]}" --data-dir d1 --record /dev/full
expect "data folder is a file" 2 "is a file, not a folder" -- "${run[@]}" --data-dir afile/flak
expect "--script a folder" 2 "is a folder" -- "${run[@]}" --data-dir d1 --script adir
expect "--script /dev/zero" 2 "longer than" -- "${run[@]}" --data-dir d1 --script /dev/zero
FLAK_RESOURCES="$work/adir" expect "resources folder empty" 1 "no game resources in $work/adir" -- "${run[@]}" --data-dir d1
FLAK_RESOURCES="$work/nowhere" expect "resources folder missing" 1 "set FLAK_RESOURCES" -- "${run[@]}" --data-dir d1
# A relative XDG_DATA_HOME is ignored for HOME's folder, and the log says where.
HOME="$work/home" XDG_DATA_HOME=rel expect "relative XDG_DATA_HOME" 0 "new profile at $work/home/.local/share/flak/profiledata" -- "${run[@]}"
[ -e rel ] && { echo "FAIL a relative XDG_DATA_HOME was used"; fail=1; }

# A second game on a folder that a running game holds is refused.
"$flak" --headless --no-jvm --frames 100000 --data-dir shared >/dev/null 2>&1 &
first=$!
for _ in $(seq 50); do [ -e shared/profiledata ] && break; sleep 0.1; done
expect "second game on one folder" 1 "another game is already running on the data folder shared" -- "${run[@]}" --data-dir shared
kill "$first"; wait "$first" 2>/dev/null; first=

# Record a game played by the built-in player (with the Java host), then
# replay it with no player: the same final scene and the same profile.
"$flak" --headless --autoplay --seed 7 --frames 2400 --record rec.script --data-dir A >a.log 2>&1 || { echo "FAIL record run"; fail=1; }
"$flak" --headless --seed 7 --frames 2400 --script rec.script --data-dir B >b.log 2>&1 || { echo "FAIL replay run"; fail=1; }
a=$(grep -o 'final scene hash [0-9a-f]*' a.log); b=$(grep -o 'final scene hash [0-9a-f]*' b.log)
events=$(grep -c '^at ' rec.script)
if [ -z "$a" ] || [ "$a" != "$b" ] || ! cmp -s A/profiledata B/profiledata || [ "$events" -lt 100 ]; then
  echo "FAIL replay: '$a' against '$b', $events events"; cmp A/profiledata B/profiledata; fail=1
else
  echo "ok   replay of $events recorded events: $a, same profile"
fi
grep -q 'recorded with' b.log && { echo "FAIL the replay warned about its own options"; fail=1; }
other=$("$flak" --headless --seed 8 --frames 10 --no-jvm --script rec.script --data-dir C 2>&1)
grep -q "recorded with --seed 7" <<<"$other" || { echo "FAIL a replay with another seed was not warned about"; fail=1; }
# A finished recording names its length and ending: replayed without
# --frames it runs as long and says it ended the same way. Another build's
# recording is warned about; recordings of another format, naming an option
# this build lacks, or cut inside a line are refused before the game.
"$flak" --headless --seed 7 --script rec.script --data-dir D >d.log 2>&1 || { echo "FAIL a replay to the recorded length"; fail=1; }
grep -q "the replay ended as the recording did" d.log || { echo "FAIL the replay to the recorded length:"; tail -3 d.log; fail=1; }
sed 's/^# build: .*/# build: elsewhere/' rec.script >other_build.script
out=$("$flak" --headless --seed 7 --frames 10 --no-jvm --script other_build.script --data-dir E 2>&1)
grep -q "recorded by build elsewhere" <<<"$out" || { echo "FAIL another build's recording was not warned about"; fail=1; }
sed 's/^# recording format 1$/# recording format 2/' rec.script >format2.script
expect "a recording of another format" 2 "this build reads format 1" -- "${run[@]}" --data-dir d3 --script format2.script
sed 's/^# recorded with: /# recorded with: --turbo on /' rec.script >turbo.script
expect "a recording naming an unknown option" 2 "which this build does not have" -- "${run[@]}" --data-dir d3 --script turbo.script
head -c 2000 rec.script | head -c -7 >cut.script
grep -q . cut.script && expect "a recording cut inside a line" 2 "cut.script: line" -- "${run[@]}" --data-dir d3 --script cut.script
exit $fail
