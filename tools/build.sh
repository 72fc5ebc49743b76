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
  libopenexr-dev libpng-dev zlib1g-dev freeglut3-dev libglu1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev
  clang clang-format git ccache python3
  xvfb xauth libgl1-mesa-dri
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

# build [werror]: the normal build with GCC and the precompiled header.
build() {
  local type="${BUILD_TYPE:-RelWithDebInfo}" werror="${1:-OFF}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" -DMORVALEN_WERROR="$werror" \
        "${LAUNCHER[@]}" >/dev/null
  cmake --build build -j"$(nproc)"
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
    xargs -0 -r clang-format --dry-run --Werror
}

# Each test binary once as a whole process in random order: a test that
# depends on what another left behind fails here. Rerun a failure with the
# printed seed.
shuffled() {
  local seed="${SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}"
  echo "== whole-process shuffled runs, --gtest_random_seed=$seed"
  (cd build && ./morvalen_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
  (cd build && "${XVFB[@]}" ./morvalen_gui_tests --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_brief=1)
}

# AddressSanitizer/UBSan with clang, without the precompiled header (so every
# file shows the includes it needs), with the fuzz targets; leak detection on.
address_stage() {
  local dir=build-address
  fresh_if_compiler_changed "$dir" clang++
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" \
        -DMORVALEN_SANITIZE=address -DMORVALEN_WERROR=ON -DMORVALEN_BUILD_FUZZ=ON \
        -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMORVALEN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  echo "== headless tests under AddressSanitizer/UBSan (clang, leak detection on)"
  local supp="$PWD/tools/lsan.supp"
  (cd "$dir" && env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      LSAN_OPTIONS="suppressions=$supp:print_suppressions=0" \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest -j"$(nproc)" --timeout 600 --output-on-failure -L headless)
  if [ -f tools/run_fuzz.sh ]; then
    echo "== fuzz targets"
    bash tools/run_fuzz.sh "$dir" 60
  fi
}

# ThreadSanitizer with GCC and the precompiled header; headless tests.
thread_stage() {
  local dir=build-thread
  fresh_if_compiler_changed "$dir" c++
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVALEN_SANITIZE=thread \
        -DMORVALEN_WERROR=ON -DMORVALEN_BUILD_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target morvalen_tests
  echo "== headless tests under ThreadSanitizer"
  local tsupp="$PWD/tools/tsan.supp"
  (cd "$dir" && env TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$tsupp" \
      ctest -j"$(nproc)" --timeout 600 --output-on-failure -L headless)
}

XVFB=(xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96 +extension GLX")

case "${1:-}" in
  run)
    install_missing; build
    if [ -n "${DISPLAY:-}" ]; then exec ./build/Morvalen4; else exec "${XVFB[@]}" ./build/Morvalen4; fi ;;
  test)
    # Strict: warnings are errors, the format and the layering are checked,
    # and no test is retried (a flaky test is a fault).
    install_missing
    python3 tools/check_layers.py
    python3 tools/check_fileopen.py
    format_check
    build ON
    # GUI and GL tests need an X server; the whole suite runs under one Xvfb,
    # one process per test.
    (cd build && "${XVFB[@]}" ctest --output-on-failure -j"$(nproc)" --timeout 600)
    shuffled
    address_stage
    thread_stage ;;
  build)
    install_missing; build ;;
  *)
    echo "usage: tools/build.sh run|test|build" >&2; exit 2 ;;
esac
