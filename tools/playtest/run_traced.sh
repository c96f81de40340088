#!/bin/sh
# Runs the headless game under gdb and prints every sound effect and music
# request ("SFX path" / "MUSIC path") between the game's own log lines, so a
# scripted play-test can check that sounds come at the right moments.
# Usage: tools/playtest/run_traced.sh BUILD_DIR/flak --headless ... (any flak options)
# Needs gdb; the game binary need not have debug info.
bin="$1"; shift
cmds=$(mktemp)
cat > "$cmds" <<'GDB'
set pagination off
set print thread-events off
set auto-load off
break engine::HeadlessBackend::playEffect
commands
silent
printf "SFX %s\n", *(char**)$rsi
continue
end
break engine::HeadlessBackend::playMusic
commands
silent
printf "MUSIC %s\n", *(char**)$rsi
continue
end
run
GDB
gdb -q -batch -nx -x "$cmds" --args "$bin" "$@" 2>&1 | grep -v '^Breakpoint [0-9]* at\|^\[Inferior\|^\[Thread\|libthread_db'
rm -f "$cmds"
