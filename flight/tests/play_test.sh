#!/usr/bin/env bash
# Flies a short round of the flight game on a virtual X display through real
# key presses, as a player would: the title, Enter to take off, a climbing
# turn with the arrow keys, a boost, Escape to pause, Enter to fly on, then
# Alt+F4, which must end the program with exit code 0. Screenshots of the
# title, the flight and the pause are kept in WORKDIR; each is checked to
# differ from the one before (the game answered the keys) and the paused one
# to show the panel's dark box beside the PAUSED title.
#
# usage: play_test.sh PROGRAM WORKDIR [wine]
#   PROGRAM  the Linux orivane, or orivane.exe with "wine" as third argument
# Needs what tests/play_lib.sh needs. Exit code 0 when every check holds, 1
# when one fails, 2 when it cannot run.
CAPTION=Orivane
# shellcheck source=../../tests/play_lib.sh
source "$(dirname "$0")/../../tests/play_lib.sh" "$@"

# The title takes a start press once its delay has passed in the game's
# time: two seconds and ten frames.
sleep 2
frames_seen 10
alive "the title"
shot title

key Return
sleep 0.5
hold Up 0.6
hold Left 0.8
hold space 0.5
alive "the flight"
shot_until flight differs title flight
expect_change title flight

# The pause panel (canvas 260..1020 x 250..450, the canvas fills this
# screen) darkens the world right of its texts.
key Escape
shot_until paused dark paused 80x150+920+280 0.4
alive "the pause"
expect_change flight paused
dark paused 80x150+920+280 0.4 || fail "no dark panel beside the title"

key Return
sleep 0.5
hold Right 0.5
alive "the flight after the pause"
shot_until resumed differs paused resumed
expect_change paused resumed

end_with_alt_f4
echo "PASS: title, take-off, climb and turn, boost, pause, fly on; Alt+F4 ended it with exit code 0 (screenshots in $WORK)"
