#!/usr/bin/env bash
# Morvalen set-up and build driver.
#   tools/build.sh run    install what is missing, build, start the program
#   tools/build.sh test   install what is missing, build, run the whole test suite
#   tools/build.sh build  install what is missing and build only
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libwxgtk3.2-dev liblua5.3-dev libopenvdb-dev libboost-dev libboost-iostreams-dev
  libopenexr-dev libpng-dev zlib1g-dev libdeflate-dev freeglut3-dev libglu1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev
  clang clang-format lld git ccache python3
  xvfb xauth libgl1-mesa-dri openbox xdotool x11-apps x11-utils
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Compiler caching when the machine has it.
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# lld links several times faster than the default linker; every build uses it
# when the machine has it (install_missing installs it).
LINKER=()
if command -v ld.lld >/dev/null; then
  LINKER=(-DMORVALEN_LINKER=lld)
fi

# Stage timing for "test": each stage's wall time, printed as a table at the
# end and also when a stage fails (from the EXIT trap).
STAGE_NAMES=()
STAGE_TIMES=()
STAGE_NOW=""
STAGE_START=""
RUN_START=$EPOCHREALTIME

seconds_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }

# stage_begin NAME ends the stage running (if any) and starts NAME; a failing
# command ends the script with that stage unfinished.
stage_end() {
  if [ -n "$STAGE_NOW" ]; then
    STAGE_NAMES+=("$STAGE_NOW")
    STAGE_TIMES+=("$(seconds_since "$STAGE_START")")
    STAGE_NOW=""
  fi
}
stage_begin() {
  stage_end
  STAGE_NOW=$1
  STAGE_START=$EPOCHREALTIME
  echo "== stage: $1"
}

stage_table() {
  local rc=$? i
  if [ -n "$STAGE_NOW" ]; then
    STAGE_NAMES+=("$STAGE_NOW (FAILED)")
    STAGE_TIMES+=("$(seconds_since "$STAGE_START")")
  fi
  echo "== stage times ($(nproc) cores)"
  for i in "${!STAGE_NAMES[@]}"; do
    printf '  %-58s %8s s\n' "${STAGE_NAMES[$i]}" "${STAGE_TIMES[$i]}"
  done
  printf '  %-58s %8s s\n' "total" "$(seconds_since "$RUN_START")"
  return "$rc"
}

# build [werror [targets...]]: the normal build with GCC and the precompiled
# header (under "test" with less debug information, see below).
MAIN_FLAGS=()
build() {
  local type="${BUILD_TYPE:-RelWithDebInfo}" werror="${1:-OFF}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" -DMORVALEN_WERROR="$werror" \
        "${LAUNCHER[@]}" "${LINKER[@]}" "${MAIN_FLAGS[@]}" >/dev/null
  cmake --build build -j"$(nproc)" "${@:2}"
}

# A build folder configured for another compiler must start afresh.
fresh_if_compiler_changed() {
  local dir="$1" compiler="$2"
  if [ -f "$dir/CMakeCache.txt" ] &&
     ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$compiler")\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  return 0
}

# Every tracked C++ file must match .clang-format (GL/ holds GLSL, not C++).
format_check() {
  echo "== format check"
  git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' |
    xargs -0 -r -n 16 -P "$(nproc)" clang-format --dry-run --Werror
}

# Each test binary once as a whole process in random order: a test that
# depends on what another left behind fails here. Rerun a failure with the
# printed seed.
shuffled() {
  local seed="${SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
  echo "== whole-process shuffled runs, --gtest_random_seed=$seed"
  # The two binaries run side by side (each is mostly one thread); each
  # one's output is printed whole when it ends.
  local log=build/shuffled-headless.log rc=0
  (cd build && ./morvalen_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) \
      > "$log" 2>&1 &
  local headless=$!
  (cd build && "${XVFB[@]}" ./morvalen_gui_tests --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_brief=1) || rc=$?
  wait "$headless" || rc=$?
  echo "== morvalen_tests:"
  cat "$log"
  return "$rc"
}

# The sanitizer builds carry line tables only (enough for their stack traces)
# and are unity builds (eight files compiled as one), a fraction of the work.
# The main build compiles every file on its own, without the precompiled
# header, which shows that each file includes what it uses.
SANITIZER_FLAGS=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)

# unity_build DIR TARGET...: builds a unity configuration. Should that fail, it
# builds it again file by file: a clash of file-local names between files
# (harmless outside a unity build) then costs time and a warning, not the run,
# while a real error fails again.
unity_build() {
  local dir=$1
  shift
  if ! cmake --build "$dir" -j"$(nproc)" --target "$@"; then
    echo "== the unity build in $dir failed; building it file by file"
    cmake -S . -B "$dir" -DCMAKE_UNITY_BUILD=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target "$@"
    echo "warning: only the unity build in $dir failed: add the file named in its first" \
         "error to MORVALEN_UNITY_ALONE in CMakeLists.txt or rename its file-local name"
  fi
}

# AddressSanitizer/UBSan with clang: the headless and the window tests and the
# fuzz targets; leak detection on, with suppressions for third-party libraries
# only (tools/lsan.supp).
address_stage() {
  local dir=build-address
  fresh_if_compiler_changed "$dir" clang++
  stage_begin "build: clang AddressSanitizer/UBSan, tests, window tests, fuzz targets"
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" "${LINKER[@]}" \
        -DMORVALEN_SANITIZE=address -DMORVALEN_WERROR=ON -DMORVALEN_BUILD_FUZZ=ON \
        -DMORVALEN_BUILD_BENCH=OFF "${SANITIZER_FLAGS[@]}" >/dev/null
  unity_build "$dir" morvalen_tests morvalen_module_tests morvalen_gui_tests fuzzers
  # intercept_tls_get_addr=0: with it on, this runtime guesses where a thread's
  # dynamic TLS block starts from the 16 bytes before it (an old C library's
  # header); a block that the checked allocator placed 16 bytes into a page
  # gives a garbage range, and the leak check at exit crashes scanning it (seen
  # about once in a thousand window-test processes). Dynamic TLS blocks stay
  # reachable through the thread's own TLS, which is still scanned.
  local sanitizer_env=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
    LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tools/ubsan.supp")
  stage_begin "tests: headless under AddressSanitizer/UBSan"
  (cd "$dir" && env "${sanitizer_env[@]}" \
      ctest -j"$(nproc)" --timeout 600 --output-on-failure -L headless)
  # One process per suite, each under an X server of its own, as in the main
  # run. The start-up test runs the program itself, which this build does not
  # link; the main run has it.
  stage_begin "tests: window tests under AddressSanitizer/UBSan (Xvfb)"
  (cd "$dir" && env "${sanitizer_env[@]}" \
      ctest -j"$(nproc)" --timeout 900 --output-on-failure -L gui -E '^StartupStderr')
  stage_begin "fuzzing (${FUZZ_SECONDS} target-seconds in all)"
  bash tools/run_fuzz.sh "$dir" "$FUZZ_SECONDS"
}

# ThreadSanitizer with GCC; the tests of code that runs threads of its own
# (MORVALEN_THREAD_TESTS in CMakeLists.txt). (GCC's precompiled header costs more
# to load than it saves here.)
thread_stage() {
  local dir=build-thread
  fresh_if_compiler_changed "$dir" c++
  stage_begin "build: gcc ThreadSanitizer, thread tests"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVALEN_SANITIZE=thread \
        -DMORVALEN_WERROR=ON -DMORVALEN_BUILD_BENCH=OFF "${LAUNCHER[@]}" "${LINKER[@]}" \
        -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON "${SANITIZER_FLAGS[@]}" >/dev/null
  unity_build "$dir" morvalen_tests
  stage_begin "tests: thread tests under ThreadSanitizer"
  local tsupp="$PWD/tools/tsan.supp"
  (cd "$dir" && env TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$tsupp" \
      ctest -j"$(nproc)" --timeout 600 --output-on-failure -L headless)
}

# Fuzzing time summed over all targets; they share it, as many at once as
# there are cores (tools/run_fuzz.sh).
FUZZ_SECONDS=${FUZZ_SECONDS:-210}

XVFB=(xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96 +extension GLX")

case "${1:-}" in
  run)
    install_missing; build
    if [ -n "${DISPLAY:-}" ]; then exec ./build/Morvalen4; else exec "${XVFB[@]}" ./build/Morvalen4; fi ;;
  test)
    # Strict: warnings are errors, the format and the layering are checked,
    # and no test is retried (a flaky test is a fault). Each stage is timed.
    trap stage_table EXIT
    stage_begin "install"
    install_missing
    stage_begin "format and layering"
    python3 tools/check_layers.py
    python3 tools/check_fileopen.py
    format_check
    stage_begin "build: gcc, -Werror, no precompiled header, benchmarks"
    MAIN_FLAGS=(-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMORVALEN_BUILD_BENCH=ON
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
    build ON
    # GUI and GL tests need an X server; the whole suite runs under one Xvfb,
    # one process per test suite.
    stage_begin "tests: one process per suite (Xvfb)"
    (cd build && "${XVFB[@]}" ctest --output-on-failure -j"$(nproc)" --timeout 600)
    stage_begin "tests: each binary as one shuffled process"
    shuffled
    address_stage
    thread_stage
    stage_end ;;
  build)
    install_missing; build ;;
  *)
    echo "usage: tools/build.sh run|test|build" >&2; exit 2 ;;
esac
