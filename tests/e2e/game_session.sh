# Sourced by the scripted run and the soak: the real game in an Xvfb of its own with a fresh data folder,
# and the helpers that drive it with xdotool. Both end by their own pids when the calling script exits.
#
#   source tests/e2e/game_session.sh
#   start_game <glimmerfen> <e2e_title_layout> [LD_PRELOAD library]   # then: wait_for_log, px/py, shot
#
# Screen points come from the layout helper (px[name], py[name]); standard output and error land in
# $work/stdout and $work/stderr.

width=1920
height=1080
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-e2e.XXXXXX")
mkdir -p "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
xvfb_pid=""
game_pid=""
shots=${shots:-}
declare -A px py

cleanup() {
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$(basename "$0"): $*" >&2
    if [[ -f "$work/stderr" ]]; then
        echo "--- the game's standard error ---" >&2
        cat "$work/stderr" >&2
    fi
    exit 1
}

start_game() {
    local game=$1 layout=$2 preload=${3:-}
    while read -r name x y; do
        px[$name]=$x
        py[$name]=$y
    done < <("$layout" "$width" "$height")
    [[ -n "${px[start]:-}" ]] || fail "the layout helper gave no points"

    # Xvfb picks a free display itself and writes its number on descriptor 3.
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display=""
    for _ in $(seq 100); do
        display=$(tr -dc '0-9' <"$work/display" || true)
        [[ -n "$display" ]] && break
        sleep 0.1
    done
    [[ -n "$display" ]] || fail "Xvfb gave no display"
    export DISPLAY=":$display"

    env XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy SPDLOG_LEVEL=info \
        WAYLAND_DISPLAY='' ${preload:+LD_PRELOAD="$preload"} "$game" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!

    wait_for_log "title screen presented" 60
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --class Glimmerfen 2>/dev/null | head -n 1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no window appeared"
    sleep 1
}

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

# Keeps the screen as $shots/$1.png when a screenshot folder was given.
shot() {
    [[ -n "$shots" ]] || return 0
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
}

click() { xdotool mousemove --sync "$1" "$2" click 1; }
click_point() { click "${px[$1]}" "${py[$1]}"; }

# From the title through the intro (named "wren") to the level select, the camera at rest on the first
# level, which then lies at ((16/9 + 1/3) · 540, 540) = (1140, 540).
play_intro() {
    click_point new_game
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
    # The camera's 3 s flight to the first level.
    sleep 4
}

# The grey level (0 to 255) of one screen pixel.
grey_at() {
    import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null |
        sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | awk '{ print int(($1 + $2 + $3) / 3) }'
}

# Clicks the first level on the map, then waits out the 3 s flight into its scene display and the level
# screen's first frames (which build its pipelines: seconds on the software adapter), until the lower,
# white half of the first level's scene square shows at (1800, 850) where the map is dark.
enter_first_level() {
    click 1140 540
    local deadline=$((SECONDS + 90))
    until (($(grey_at 1800 850 || echo 0) > 200)); do
        ((SECONDS < deadline)) || fail "the first level's screen never showed"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended entering the first level"
        sleep 1
    done
    sleep 2
}

# Escape, then status 0 within 10 s, and no error-level logger line or GPU validation error.
quit_cleanly() {
    xdotool key --window "$window" Escape
    local status=""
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
}
