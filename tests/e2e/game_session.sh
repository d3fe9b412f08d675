# Sourced by the scripted run and the soak: the real game in an Xvfb of its own with a fresh data folder,
# and the helpers that drive it with xdotool. Both end by their own pids when the calling script exits.
#
#   source tests/e2e/game_session.sh
#   start_game <glimmerfen> <e2e_title_layout> [LD_PRELOAD library]   # then: wait_for_log, px/py, shot
#
# Screen points come from the layout helper (px[name], py[name]); standard output and error land in
# $work/stdout and $work/stderr (kept in $GF_E2E_LOGS when that names a folder). A run that fails
# with the game gone says how it ended: its exit status, or the signal by number and name.
#
# No step sleeps for a screen to come: each input waits for what the game says (its info-level log
# lines) or shows (pixels on the X screen) within a ceiling far above the seconds one frame can take on
# the software adapter of a busy two-core machine.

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
    # A step that failed under `set -e` ends the script without fail(): say here how the game ended.
    local status=$?
    if ((status != 0)) && [[ -z "$game_end_told" ]]; then
        note_game_end
        [[ -z "$game_end" ]] || echo "$(basename "$0"): the game $game_end" >&2
    fi
    if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
    # GF_E2E_LOGS=<folder> keeps the game's standard output and error.
    if [[ -n "${GF_E2E_LOGS:-}" ]]; then mkdir -p "$GF_E2E_LOGS" && cp -f "$work"/std* "$GF_E2E_LOGS"/ 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# How a status from `wait` came about: the shell gives 128 + N for a program ended by signal N.
describe_status() {
    if (($1 > 128)); then
        echo "ended by signal $(($1 - 128)) (SIG$(kill -l $(($1 - 128))))"
    else
        echo "exited with status $1"
    fi
}

# Once the game has ended, sets game_end to how ("exited with status 1", "ended by signal 11
# (SIGSEGV)"); empty while it runs. Not in a subshell: only this shell can wait for the game.
game_end=""
game_end_told=""
note_game_end() {
    [[ -z "$game_end" && -n "$game_pid" ]] || return 0
    kill -0 "$game_pid" 2>/dev/null && return 0
    local status
    wait "$game_pid" && status=0 || status=$?
    game_end=$(describe_status "$status")
}

fail() {
    echo "$(basename "$0"): $*" >&2
    note_game_end
    [[ -z "$game_end" ]] || echo "the game $game_end" >&2
    game_end_told=1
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
}

# Waits up to $2 seconds until standard error holds at least $3 (default 1) lines with $1.
wait_for_log() {
    local deadline=$((SECONDS + $2)) count=${3:-1}
    while ((SECONDS < deadline)); do
        (($(grep -cF -- "$1" "$work/stderr" || true) >= count)) && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for \"$1\""
        sleep 0.1
    done
    fail "no \"$1\" (${count}×) within $2 s"
}

# How many lines of standard error hold $1.
log_count() { grep -cF -- "$1" "$work/stderr" || true; }

# Waits up to $2 seconds until standard output (the game's own lines) holds $1.
wait_for_output() {
    local deadline=$((SECONDS + $2))
    until grep -qF -- "$1" "$work/stdout"; do
        ((SECONDS < deadline)) || return 1
        kill -0 "$game_pid" 2>/dev/null || { grep -qF -- "$1" "$work/stdout"; return; }
        sleep 0.1
    done
}

# Clicks at ($1, $2) until standard error shows one more line with $3, at most three times, waiting up to
# $4 seconds each time: on the software adapter a frame can take seconds, and a click the game took
# while its screen was changing is clicked again.
click_until_log() {
    local x=$1 y=$2 line=$3 wait=$4 before
    before=$(log_count "$line")
    for _ in 1 2 3; do
        click "$x" "$y"
        local deadline=$((SECONDS + wait))
        while ((SECONDS < deadline)); do
            (($(log_count "$line") > before)) && return 0
            kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for \"$line\""
            sleep 0.2
        done
    done
    fail "three clicks at $x, $y and no \"$line\""
}

# Keeps the screen as $shots/$1.png when a screenshot folder was given.
shot() {
    [[ -n "$shots" ]] || return 0
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
}

# The red, green and blue (0 to 255) of the screen pixel at ($1, $2), as "r g b".
pixel_at() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# The share (0 to 1) of screen pixels in the rectangle $3 by $4 at ($1, $2) whose grey is above 200.
light_share() {
    import -window root -crop "$3x$4+$1+$2" png:- 2>/dev/null |
        convert - -colorspace gray -threshold 78% -format '%[fx:mean]' info: 2>/dev/null
}
# Whether at least the share $5 of that rectangle is light.
light_share_at_least() { light_share_between "$1" "$2" "$3" "$4" "$5" 1; }
# Whether that share lies between $5 and $6.
light_share_between() {
    awk -v s="$(light_share "$1" "$2" "$3" "$4")" -v low="$5" -v high="$6" 'BEGIN { exit !(s >= low && s <= high) }'
}

# Whether the screen pixel at ($1, $2) is the level-complete banner's magenta (255, 25, 197).
banner_magenta_at() { pixel_at "$1" "$2" | awk '{ exit !($1 > 200 && $2 < 80 && $3 > 150) }'; }

# When screenshots are kept: waits up to 90 s until the command after the first argument (what the
# screen should show) succeeds. On the software adapter the screen lags the game's log by several
# frames, seconds each on a busy machine, so a screenshot waits for what it is meant to show.
wait_for_screen() {
    [[ -n "$shots" ]] || return 0
    local what=$1 deadline=$((SECONDS + 90))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || fail "the screen never showed $what"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended waiting for the screen to show $what"
        sleep 0.5
    done
}

click() { xdotool mousemove --sync "$1" "$2" click 1; }
click_point() { click "${px[$1]}" "${py[$1]}"; }

# Whether the title screen shows: its name, "GLIMMERFEN", is light above "New game".
title_shown() { light_share_at_least 690 420 540 70 0.05; }

# Whether the intro's naming prompt shows whole: its line, "GIVE HER A NAME?", types itself in at
# (576, 666), then the name fades in at (0.38 W, 0.65 H), 80 pixels high. Once whole each lights about
# 0.08 of its box; the first passage's last line, lower down, lights at most 0.03 of the name's.
prompt_shown() { light_share_at_least 576 666 410 34 0.06 && light_share_at_least 730 702 420 96 0.06; }

# From the title through the intro (named "wren") to the level select, the camera at rest on the first
# level, which then lies at ((16/9 + 1/3) · 540, 540) = (1140, 540).
play_intro() {
    click_until_log "${px[new_game]}" "${py[new_game]}" "intro presented" 60
    # The prompt takes keys from the frame the intro enters its phase 2.
    wait_for_log "intro phase 2" 60
    wait_for_screen "the naming prompt" prompt_shown
    shot intro-prompt
    # The prompt starts from the character's old name: seven Backspaces clear it.
    for _ in 1 2 3 4 5 6 7; do xdotool key --window "$window" BackSpace; done
    xdotool type --window "$window" --delay 60 wren
    xdotool key --window "$window" Return
    wait_for_log "intro phase 3" 60
    # The second passage (11.5 s) and the fade (1.5 s), a frame or more each on the software adapter.
    wait_for_log 'intro ended on the level select; the character is named "wren"' 120
    wait_for_log "level select presented" 90
    # The camera's flight onto the first level: a click on a level is refused until it rests.
    wait_for_log "camera at rest on the level select" 90
}

# Whether the map shows at rest on the first level: its label, "the world of Pixels", lights 0.10 of its
# box right of the level (nothing during the camera's flight; the intro's fade lit more or less).
first_level_label_shown() { light_share_between 1290 345 420 40 0.08 0.13; }

# The grey level (0 to 255) of one screen pixel.
grey_at() { pixel_at "$1" "$2" | awk '{ print int(($1 + $2 + $3) / 3) }'; }

# Waits up to $3 seconds until the pixel at ($1, $2) is light (test "light") or dark (test "dark").
wait_for_pixel() {
    local x=$1 y=$2 want=$3 wait=$4 deadline=$((SECONDS + $4))
    while ((SECONDS < deadline)); do
        local grey
        grey=$(grey_at "$x" "$y" || echo -1)
        if [[ $want == light ]] && ((grey > 200)); then return 0; fi
        if [[ $want == dark ]] && ((grey >= 0 && grey < 60)); then return 0; fi
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended waiting for a $want pixel at $x, $y"
        sleep 0.5
    done
    return 1
}

# The first level's scene square fills (944, 80) to (1840, 976); its floor is white below the step's
# edge, at v = 1 − (y − 80) / 896: y = 483 at the starting 0.55, y = 618 at 0.4. The pixel (960, 550)
# lies between, clear of the tutorial's texts: light before the floor is lowered, dark after.
floor_probe=(960 550)

# Clicks the first level on the map and waits until its screen is up, its scene square drawn and the
# editor's view at rest (the view the layout helper's points are worked out for).
enter_first_level() {
    click_until_log 1140 540 'level screen of "' 90
    wait_for_pixel "${floor_probe[@]}" light 90 || fail "the first level's scene never showed"
    wait_for_log 'camera at rest on the level screen of "' 60
}

# Drags the floor's literal from 0.55 down to about 0.4 until the scene shows the lower floor; a drag
# the editor missed is dragged again. The shader is built anew and the scene drawn with it before the
# pixel changes, seconds on a busy machine: a second drag too soon would take the floor to 0.25.
lower_first_floor() {
    for _ in 1 2 3; do
        xdotool mousemove --sync "${px[literal_from]}" "${py[literal_from]}" mousedown 1
        xdotool mousemove --sync "${px[literal_to]}" "${py[literal_to]}" mouseup 1
        wait_for_pixel "${floor_probe[@]}" dark 90 && return 0
    done
    fail "three drags and the first level's floor never moved"
}

# Whether the big button left of the scene square's bottom is the salmon Stop (the walker runs) rather
# than the green Start: a pixel of its disc left of the icon, (255, 171, 151) against (105, 187, 161).
stop_button_shown() {
    pixel_at 745 923 | awk '{ exit !($1 > 220 && $2 > 130 && $2 < 210 && $3 > 110 && $3 < 190) }'
}

# Whether the level-complete banner has shown its last line: "huzzah!", from 2.8 s, lights 0.12 of its
# box at the screen's bottom right, over the floor darkened by then (the floor's white lit 0.85 before).
banner_settled() { light_share_between 1560 905 330 50 0.1 0.4; }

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
    [[ "$status" == 0 ]] || fail "the game $(describe_status "$status") after Escape"
    if grep -nE '\[(error|critical)\]' "$work/stderr" >&2; then
        fail "error-level lines on standard error"
    fi
    if grep -niE 'validation|uncaptured' "$work/stderr" >&2; then
        fail "GPU validation errors on standard error"
    fi
}
