#!/bin/sh
# Soaks of playback under the memory limit (not a timed test): a 40-step
# 128^3 volume series with a 40 MB limit and a 60-step series of one million
# particles with a 512 MB limit, each played for the given number of seconds
# (default 1200, twenty minutes). Each prints the most data held against the
# limit plus one step, and the resident size after the first loop through
# the series against the largest one after it.
#
# Run from the build folder: ../bench/soak_memory.sh [seconds]
set -e
seconds=${1:-1200}
here=$(pwd)
for soak in BM_VolumePlaybackUnderMemoryLimit BM_PlaybackUnderMemoryLimit; do
    echo "== $soak, $seconds s"
    /usr/bin/time -f "wall %e s, peak resident %M KB" \
        "$here/bench_memorylimit" --soak_seconds="$seconds" --benchmark_filter="^$soak/"
done
