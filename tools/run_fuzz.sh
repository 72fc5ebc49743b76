#!/usr/bin/env bash
# Runs every fuzz target for a fixed time and fails on any finding.
#   tools/run_fuzz.sh BUILD_DIR SECONDS
# BUILD_DIR is a build configured with MORVALEN_BUILD_FUZZ=ON whose target
# "fuzzers" is built. Each target first writes its seeds (made by the
# program's own writers), then runs from them. Per target the executions and
# the coverage of the run are printed; findings (crash, sanitizer report,
# failed check, time-out, excess memory) are kept under BUILD_DIR/fuzz-work/.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
work="$build/fuzz-work"

headless=(fuzz_project fuzz_paramblock fuzz_particle fuzz_png fuzz_fileloader fuzz_wavefront)
gui=(fuzz_layout)

# UBSan reports end the run like any other finding.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=()
run_target() {
  local name=$1 display=$2
  local bin="$build/$name" dir="$work/$name"
  local runner=(env)
  local extra=()
  if [ "$display" = 1 ]; then
    # The GUI toolkit keeps caches for the life of the process: no leak checks.
    runner=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
      xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96 +extension GLX")
    extra=(-detect_leaks=0)
  fi
  if [ ! -x "$bin" ]; then
    echo "$name: not built (build the target \"fuzzers\")"
    failed+=("$name")
    return
  fi
  rm -rf "$dir/seeds"
  mkdir -p "$dir/seeds" "$dir/corpus"
  if ! MORVALEN_FUZZ_SEEDS="$dir/seeds" "${runner[@]}" "$bin" > "$dir/seeds.log" 2>&1; then
    echo "$name: writing the seeds failed"
    tail -20 "$dir/seeds.log"
    failed+=("$name")
    return
  fi
  local rc=0
  (cd "$dir" && "${runner[@]}" "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$dir/" "${extra[@]}" corpus seeds) > "$dir/run.log" 2>&1 || rc=$?
  local execs cov ft
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/run.log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/run.log" | tail -1 | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' "$dir/run.log" | tail -1 | grep -o '[0-9]*$')
  if [ "$rc" -ne 0 ]; then
    echo "$name: FINDING (exit $rc) after ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}; log $dir/run.log"
    grep -E 'ERROR:|SUMMARY:|fuzz check failed|wx assertion|runtime error|Test unit written' "$dir/run.log" | head -10
    failed+=("$name")
  else
    echo "$name: ok, ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}"
  fi
}

for t in "${headless[@]}"; do run_target "$t" 0; done
for t in "${gui[@]}"; do run_target "$t" 1; done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing: findings or failures in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: all targets ran clean"
