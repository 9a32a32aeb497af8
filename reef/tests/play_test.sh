#!/usr/bin/env bash
# Plays a short round of the reef game on a virtual X display through real
# key presses, as a player would: the title, Enter to start, swimming with
# the arrow keys, a dash, Escape to pause, Enter to go on, then Alt+F4,
# which must end the program with exit code 0. Screenshots of the title, the
# round and the pause are kept in WORKDIR; each is checked to differ from
# the one before (the game answered the keys) and the paused one to show the
# panel's dark box at the canvas centre.
#
# usage: play_test.sh PROGRAM WORKDIR [wine]
#   PROGRAM  the Linux marivell, or marivell.exe with "wine" as third argument
# Needs what tests/play_lib.sh needs. Exit code 0 when every check holds, 1
# when one fails, 2 when it cannot run.
CAPTION=Marivell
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
hold Right 1.0
hold Down 0.5
key space
sleep 0.3
alive "the round"
shot_until round differs title round
expect_change title round

# The pause panel darkens the canvas centre (the canvas fills this screen).
key Escape
shot_until paused dark paused 200x60+540+400 0.25
alive "the pause"
expect_change round paused
dark paused 200x60+540+400 0.25 || fail "no dark panel at the centre"

key Return
sleep 0.5
hold Left 0.5
alive "the round after the pause"
shot_until resumed differs paused resumed
expect_change paused resumed

end_with_alt_f4
echo "PASS: title, start, swim, dash, pause, resume; Alt+F4 ended it with exit code 0 (screenshots in $WORK)"
