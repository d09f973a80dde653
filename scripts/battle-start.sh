#!/usr/bin/env bash
# Measures the battle start as a player sees it: plays the real game through
# the versus screen into a battle (build/bin/battle_start) on stages 1, 3, 5
# and 8, with the renderer's shader cache empty (a fresh Mesa cache folder)
# and warm (one kept per program, filled by a first run that is not counted),
# the programs taking turns run by run, and prints every presented frame's
# interval and main-thread CPU time from the versus screen's first frame to
# two seconds into the battle, and the minor page faults from there to four
# seconds into the battle with the resident size and peak then, summarised
# (scripts/battle-start-summary.py).
# The game keeps its default settings, full screen, on an X server whose
# screen is SCREEN (1920x1080, the most common desktop, unless -g says
# else; the 640x480 picture is drawn scaled to 1440x1080 in it).
#
#     scripts/battle-start.sh [-n RUNS] [-s "1 3 5 8"] [-g SCREEN] [-c "empty warm"] OUT_FOLDER NAME=GAME_PROGRAM...
#
# e.g. scripts/battle-start.sh -n 3 /tmp/start old=../main/build/bin/game new=build/bin/game
# -c "empty" measures the empty cache alone (without the warm cache's runs).
# Each program must write the frame trace (AERIAL_FRAME_TRACE). The traces
# stay in OUT_FOLDER as NAME-CACHE-sSTAGE-rRUN.txt, the driver's resident
# sizes beside them as NAME-CACHE-sSTAGE-rRUN.memory, the screen in
# screen.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
stages="1 3 5 8"
screen=1920x1080
caches="empty warm"
while getopts "n:s:g:c:" option; do
  case $option in
    n) runs=$OPTARG ;;
    s) stages=$OPTARG ;;
    g) screen=$OPTARG ;;
    c) caches=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
(($# >= 2)) && [[ $screen =~ ^[0-9]+x[0-9]+$ ]] || { sed -n 2,22p "$0"; exit 2; }
out=$1
shift
mkdir -p "$out"
echo "$screen" >"$out/screen.txt"
driver="$root/build/bin/battle_start"
[[ -x $driver ]] || { echo "build battle_start first: scripts/build.sh battle_start" >&2; exit 1; }

play() {  # NAME PROGRAM CACHE_FOLDER STAGE TRACE
  MESA_SHADER_CACHE_DIR=$3 "$driver" "$2" "$4" "$5" "$screen" >"${5%.txt}.memory" || echo "run failed: $5" >&2
}

if [[ " $caches " == *" warm "* ]]; then
  for program in "$@"; do
    name=${program%%=*}
    mkdir -p "$out/cache-$name"
    for stage in $stages; do play "$name" "${program#*=}" "$out/cache-$name" "$stage" "$out/prime.txt"; done
  done
fi
for ((run = 1; run <= runs; ++run)); do
  for stage in $stages; do
    for cache in $caches; do
      for program in "$@"; do
        name=${program%%=*}
        folder="$out/cache-$name"
        if [[ $cache == empty ]]; then folder=$(mktemp -d "$out/empty-XXXXXX"); fi
        play "$name" "${program#*=}" "$folder" "$stage" "$out/$name-$cache-s$stage-r$run.txt"
        [[ $cache == empty ]] && rm -rf "$folder"
      done
    done
  done
done
rm -f "$out/prime.txt" "$out/prime.memory"
python3 "$root/scripts/battle-start-summary.py" "$out"
