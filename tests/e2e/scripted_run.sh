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
wait_for_screen "the title" title_shown
shot title
play_intro
wait_for_screen "the map at rest on the first level" first_level_label_shown
shot level-select
enter_first_level
lower_first_floor

# Start once (a second click would be Stop): the walker reaches every goal, the completion saves, and
# the banner shows.
click_point start
wait_for_screen "the Stop button" stop_button_shown
shot level
wait_for_log 'level complete on "' 120
# The save is written beside the game's frames, so its line may come after the banner's first frame.
wait_for_output "Saving game to" 30 || fail "the completion did not save"
# The banner's disc covers (200, 400), clear of its texts, once it has grown; its last text shows
# 2.8 s after the completion.
wait_for_screen "the banner's disc" banner_magenta_at 200 400
wait_for_screen "the banner's last line" banner_settled
shot level-complete
# The next click leaves for the level select.
click_until_log 300 300 "level select presented" 60

quit_cleanly
echo "scripted run: title, intro, name, level select, first level solved, banner, level select, Escape: status 0, no errors"
