#!/usr/bin/env bash
# The capture tool's time per capture script, drawing only the frames it
# writes (the default) against drawing every step's frame
# (--draw-every-step), both on one pinned core, one after the other for
# each script; prints the seconds of each and their ratio, and the totals.
# Each run is the script's own header line (seed, steps, --png, --wav),
# optionally with a frame series (--every K). Run by hand; never a test.
#
# usage: benchmarks/capture_frames.sh [--core N] [--every K] [TOOLDIR]
#   TOOLDIR  the capture tools (default build/linux/tools/capture)
#   --core   the core to pin the runs to (default 0)
#   --every  also write a frame every K steps
set -u
cd "$(dirname "$0")/.." || exit 2
core=0
every=0
tools=build/linux/tools/capture
while [ $# -gt 0 ]; do
  case "$1" in
    --core) core=$2; shift ;;
    --every) every=$2; shift ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "capture_frames: unknown option '$1'" >&2; exit 2 ;;
    *) tools=$1 ;;
  esac
  shift
done
[[ $core =~ ^[0-9]+$ && $every =~ ^[0-9]+$ ]] || { echo "capture_frames: --core and --every take numbers" >&2; exit 2; }
[ -d "$tools" ] || { echo "capture_frames: no tools in '$tools'" >&2; exit 2; }
work=$(mktemp -d /tmp/halvok-capture-frames.XXXXXX)
trap 'rm -rf "$work"' EXIT

# seconds ARGS...: the wall time of one pinned run, in seconds.
seconds() {
  local start end
  start=$(date +%s.%N)
  taskset -c "$core" "$@" >"$work/log" 2>&1 || { echo "capture_frames: '$*' failed: $(tail -n 2 "$work/log")" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
# calc EXPRESSION: its value (awk's arithmetic).
calc() { awk "BEGIN { print $1 }"; }

printf '%-36s %8s %10s %8s\n' script kept every_step ratio
total_kept=0
total_every=0
# Every registered game's scripts (the build's games.txt, beside tools/).
games=$tools/../../games.txt
[ -f "$games" ] || { echo "capture_frames: no games list at $games" >&2; exit 2; }
scripts=()
while IFS='|' read -r game _ captures _; do
  case "$game" in '#'* | '') continue ;; esac
  scripts+=("$captures"/*.txt)
done <"$games"
for script in "${scripts[@]}"; do
  line=$(grep -m1 -E '^# [a-z]+_capture --seed [0-9]+ --steps [0-9]+' "$script") || continue
  program=$(awk '{print $2}' <<<"$line")
  seed=$(sed -n 's/.*--seed \([0-9]*\).*/\1/p' <<<"$line")
  steps=$(sed -n 's/.*--steps \([0-9]*\).*/\1/p' <<<"$line")
  args=(--seed "$seed" --steps "$steps" --script "$script" --png "$work/f.png" --wav "$work/s.wav")
  if [ "$every" -gt 0 ]; then
    rm -rf "$work/series"
    mkdir -p "$work/series"
    args+=(--every "$every" --png-dir "$work/series")
  fi
  kept=$(seconds "$tools/$program" "${args[@]}")
  all=$(seconds "$tools/$program" "${args[@]}" --draw-every-step)
  total_kept=$(calc "$total_kept + $kept")
  total_every=$(calc "$total_every + $all")
  printf '%-36s %8.2f %10.2f %7.1fx\n' "$script" "$kept" "$all" "$(calc "$all / $kept")"
done
printf '%-36s %8.2f %10.2f %7.1fx\n' total "$total_kept" "$total_every" \
  "$(calc "$total_every / $total_kept")"
