#!/usr/bin/env bash
# The real game under its own Xvfb, played with xdotool the way a newcomer plays it: the title, "New
# game", the intro up to the naming prompt, a name typed, the rest of the intro, the level select, the
# first level entered with a click on the map, solved by dragging its floor's literal, Start, the walker
# reaching every goal, the level-complete banner, a click back to the level select, and Escape. The game must end with status 0 and write no error-level logger line and no GPU validation
# error to standard error during the whole run.
#
#   tests/e2e/scripted_run.sh <glimmerfen> <e2e_title_layout> [screenshot folder]
#
# With a screenshot folder, the screens are kept there as PNGs (scripts/screenshots uses this).
set -euo pipefail

game=${1:?the glimmerfen binary}
title_layout=${2:?the e2e_title_layout helper}
shots=${3:-}
width=1920
height=1080

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-e2e.XXXXXX")
mkdir -p "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
xvfb_pid=""
game_pid=""
cleanup() {
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "scripted run: $*" >&2
    if [[ -f "$work/stderr" ]]; then
        echo "--- the game's standard error ---" >&2
        cat "$work/stderr" >&2
    fi
    exit 1
}

# Xvfb picks a free display itself and writes its number on descriptor 3.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    display=$(tr -dc '0-9' <"$work/display" || true)
    [[ -n "$display" ]] && break
    sleep 0.1
done
[[ -n "$display" ]] || fail "Xvfb gave no display"
export DISPLAY=":$display"

DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy \
    SPDLOG_LEVEL=info WAYLAND_DISPLAY='' "$game" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!

# Waits up to $2 seconds for a line of standard error that holds $1.
wait_for_log() {
    local deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        grep -qF -- "$1" "$work/stderr" && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for \"$1\""
        sleep 0.1
    done
    fail "no \"$1\" within $2 s"
}

shot() {
    [[ -n "$shots" ]] || return 0
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
}

wait_for_log "title screen presented" 60
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --class Glimmerfen 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || fail "no window appeared"
sleep 1
shot title

# The points to aim at: "New game", the first level's literal and the Start button.
declare -A px py
while read -r name x y; do
    px[$name]=$x
    py[$name]=$y
done < <("$title_layout" "$width" "$height")
[[ -n "${px[start]:-}" ]] || fail "the layout helper gave no points"

xdotool mousemove --sync "${px[new_game]}" "${py[new_game]}" click 1
wait_for_log "intro phase 2" 30
# The prompt's line types itself in.
sleep 2
shot intro-prompt

# The prompt starts from the character's old name: seven Backspaces clear it.
for _ in 1 2 3 4 5 6 7; do xdotool key --window "$window" BackSpace; done
xdotool type --window "$window" --delay 60 wren
xdotool key --window "$window" Return
wait_for_log "intro phase 3" 10
wait_for_log 'intro ended on the level select; the character is named "wren"' 40
# The camera's 3 s flight to the first level, which then lies at ((16/9 + 1/3) · 540, 540) = (1140, 540).
sleep 4
shot level-select
xdotool mousemove --sync 1140 540 click 1
# Another 3 s flight into the level's scene display, then the level screen.
sleep 5
xdotool mousemove --sync "${px[literal_from]}" "${py[literal_from]}" mousedown 1
xdotool mousemove --sync "${px[literal_to]}" "${py[literal_to]}" mouseup 1
sleep 1
xdotool mousemove --sync "${px[start]}" "${py[start]}" click 1
sleep 2
shot level
# The completion saves the progress.
deadline=$((SECONDS + 90))
until grep -qF "Saving game to" "$work/stdout"; do
    ((SECONDS < deadline)) || fail "the first level never completed"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the first level"
    sleep 0.2
done
sleep 1
shot level-complete
# The next click leaves for the level select.
xdotool mousemove --sync 300 300 click 1
sleep 4

xdotool key --window "$window" Escape
status=""
for _ in $(seq 100); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid" && status=0 || status=$?
        break
    fi
    sleep 0.1
done
[[ -n "$status" ]] || fail "still running 10 s after Escape"
game_pid=""
[[ "$status" == 0 ]] || fail "ended with status $status"

if grep -nE '\[(error|critical)\]' "$work/stderr" >&2; then
    fail "error-level lines on standard error"
fi
if grep -niE 'validation|uncaptured' "$work/stderr" >&2; then
    fail "GPU validation errors on standard error"
fi
echo "scripted run: title, intro, name, level select, first level solved, banner, level select, Escape: status 0, no errors"
