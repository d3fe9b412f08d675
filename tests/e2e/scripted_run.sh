#!/usr/bin/env bash
# The real game under its own Xvfb, played with xdotool the way a newcomer plays it: the title, "New
# game", the intro up to the naming prompt, a name typed, the rest of the intro, the level select, the
# first level entered with a click on the map, solved by dragging its floor's literal, Start, the walker
# reaching every goal, the level-complete banner, a click back to the level select, and Escape. The game
# must end with status 0 and write no error-level logger line and no GPU validation error to standard
# error during the whole run.
#
#   tests/e2e/scripted_run.sh <glimmerfen> <e2e_title_layout> [screenshot folder]
#
# With a screenshot folder, the screens are kept there as PNGs (scripts/screenshots uses this).
set -euo pipefail

game=${1:?the glimmerfen binary}
layout=${2:?the e2e_title_layout helper}
shots=${3:-}
source "$(dirname "$0")/game_session.sh"

start_game "$game" "$layout"
shot title
play_intro
shot level-select
enter_first_level

# The floor's literal from 0.55 down to about 0.4, then Start.
xdotool mousemove --sync "${px[literal_from]}" "${py[literal_from]}" mousedown 1
xdotool mousemove --sync "${px[literal_to]}" "${py[literal_to]}" mouseup 1
sleep 1
click_point start
sleep 6
shot level
# The completion saves the progress.
deadline=$((SECONDS + 90))
until grep -qF "Saving game to" "$work/stdout"; do
    ((SECONDS < deadline)) || fail "the first level never completed"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the first level"
    sleep 0.2
done
sleep 4
shot level-complete
# The next click leaves for the level select.
click 300 300
sleep 4

quit_cleanly
echo "scripted run: title, intro, name, level select, first level solved, banner, level select, Escape: status 0, no errors"
