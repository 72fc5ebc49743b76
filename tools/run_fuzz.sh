#!/usr/bin/env bash
# Runs every fuzz target within a fixed total time and fails on any finding.
#   tools/run_fuzz.sh BUILD_DIR TOTAL_SECONDS [JOBS]
# BUILD_DIR is a build configured with MORVALEN_BUILD_FUZZ=ON whose target
# "fuzzers" is built; the targets are those listed in tests/fuzz/CMakeLists.txt
# (written to BUILD_DIR/fuzz-targets.txt). TOTAL_SECONDS is fuzzing time
# summed over the targets: each runs for its share of it, so a new target
# shares the time rather than lengthen the run, and every machine fuzzes each
# target equally long. JOBS targets (default: the number of cores) run at once.
# Each target first writes its seeds (made by the program's own writers), then
# runs from them. Per target the executions and the coverage of the run are
# printed; findings (crash, sanitizer report, failed check, time-out, excess
# memory) are kept under BUILD_DIR/fuzz-work/. Each input may take 2048 MB
# and 10 s unless the list gives the target limits of its own.
set -uo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR TOTAL_SECONDS [JOBS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
total=$2
jobs=${3:-$(nproc)}
work="$build/fuzz-work"
manifest="$build/fuzz-targets.txt"

if [ ! -f "$manifest" ]; then
  echo "$manifest is missing: configure $1 with MORVALEN_BUILD_FUZZ=ON" >&2
  exit 2
fi
targets=()
displays=()
rss_limits=()
timeouts=()
while read -r name kind rss timeout; do
  [ -n "$name" ] || continue
  targets+=("$name")
  if [ "$kind" = gui ]; then displays+=(1); else displays+=(0); fi
  rss_limits+=("${rss:-2048}")
  timeouts+=("${timeout:-10}")
done < "$manifest"
count=${#targets[@]}
if [ "$count" -eq 0 ]; then
  echo "fuzzing: $manifest lists no targets" >&2
  exit 2
fi
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$count" ] || jobs=$count
seconds=$((total / count))
# A target needs some time to get past its seeds.
[ "$seconds" -ge 15 ] || seconds=15
echo "fuzzing: $count targets, $jobs at a time, ${seconds} s each"

# UBSan reports end the run like any other finding.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$(cd "$(dirname "$0")" && pwd)/ubsan.supp"
# The leak check at exit must not guess dynamic TLS ranges (see tools/build.sh).
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Leaks inside third-party libraries are listed, narrowly, in tools/lsan.supp.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# run_target NAME DISPLAY RSS_MB TIMEOUT_S: prints one summary (and the
# finding's key lines); returns non-zero on a finding or failure.
run_target() {
  local name=$1 display=$2 rss=$3 timeout=$4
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
    return 1
  fi
  rm -rf "$dir/seeds"
  mkdir -p "$dir/seeds" "$dir/corpus"
  if ! MORVALEN_FUZZ_SEEDS="$dir/seeds" "${runner[@]}" "$bin" > "$dir/seeds.log" 2>&1; then
    echo "$name: writing the seeds failed"
    tail -20 "$dir/seeds.log"
    return 1
  fi
  local rc=0
  (cd "$dir" && "${runner[@]}" "$bin" -max_total_time="$seconds" -rss_limit_mb="$rss" -timeout="$timeout" \
    -print_final_stats=1 -artifact_prefix="$dir/" "${extra[@]}" corpus seeds) > "$dir/run.log" 2>&1 || rc=$?
  local execs cov ft
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/run.log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/run.log" | tail -1 | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' "$dir/run.log" | tail -1 | grep -o '[0-9]*$')
  if [ "$rc" -ne 0 ]; then
    echo "$name: FINDING (exit $rc) after ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}; log $dir/run.log"
    grep -E 'ERROR:|SUMMARY:|fuzz check failed|wx assertion|runtime error|Test unit written' "$dir/run.log" | head -10
    return 1
  fi
  echo "$name: ok, ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}"
}

# The targets run JOBS at a time; each one's summary is printed whole when it
# ends, and a failed one leaves a mark in the status folder.
status="$work/status"
rm -rf "$status"
mkdir -p "$status"
running=0
for i in "${!targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  name=${targets[$i]}
  (
    out=$(run_target "$name" "${displays[$i]}" "${rss_limits[$i]}" "${timeouts[$i]}" 2>&1) || : > "$status/$name"
    printf '%s\n' "$out"
  ) &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  [ ! -e "$status/$name" ] || failed+=("$name")
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing: findings or failures in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: all targets ran clean"
