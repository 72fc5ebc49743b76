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
  libgtest-dev libgmock-dev libbenchmark-dev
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

build() {
  local type="${BUILD_TYPE:-RelWithDebInfo}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build build -j"$(nproc)"
}

# Builds the headless test binary with a sanitizer and runs it.
sanitized() {
  local kind="$1" env="$2" dir="build-$1"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVALEN_SANITIZE="$kind" \
        -DMORVALEN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target morvalen_tests
  echo "== headless tests under the $kind sanitizer"
  # One process per test; a test that fails is run once more before it counts.
  (cd "$dir" && env $env ctest -j"$(nproc)" --timeout 600 --output-on-failure \
      -E '_NOT_BUILT' --repeat until-pass:2)
}

XVFB=(xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96 +extension GLX")

case "${1:-}" in
  run)
    install_missing; build
    if [ -n "${DISPLAY:-}" ]; then exec ./build/Morvalen4; else exec "${XVFB[@]}" ./build/Morvalen4; fi ;;
  test)
    python3 tools/check_layers.py
    install_missing; build
    # GUI and GL tests need an X server; the whole suite runs under one Xvfb.
    (cd build && "${XVFB[@]}" ctest --output-on-failure -j"$(nproc)" --timeout 600)
    # The headless suite again under AddressSanitizer/UBSan and ThreadSanitizer.
    sanitized address "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    sanitized thread "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1" ;;
  build)
    install_missing; build ;;
  *)
    echo "usage: tools/build.sh run|test|build" >&2; exit 2 ;;
esac
