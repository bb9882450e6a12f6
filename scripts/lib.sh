# Shared steps of scripts/demo and scripts/test: install what the build needs, then build.
ZOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZOR_BUILD=${ZOR_BUILD:-$ZOR_ROOT/build}

ZOR_PACKAGES=(cmake ninja-build g++ clang pkg-config ccache lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libsqlite3-dev libxlsxwriter-dev libgtest-dev libgmock-dev libfmt-dev libxtst-dev libbenchmark-dev
  poppler-utils fonts-dejavu-core fonts-liberation xdg-utils)

zor_install_packages() {
  local missing=() p
  for p in "${ZOR_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo_=""
  [ "$(id -u)" -ne 0 ] && sudo_=sudo
  echo "Installing: ${missing[*]}"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# zor_build [CMAKE-OPTIONS...]: configures build/ once (the tests' build unless
# the options say otherwise), then builds everything.
# ZOR_TARGETS (space-separated) narrows the build to those targets and what they
# need; ZOR_DEBUG_INFO=1 at the first configure adds debug information,
# ZOR_CCACHE=1 compiles through the compiler cache.
zor_build() {
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  if [ ! -f "$ZOR_BUILD/build.ninja" ]; then
    local debug=OFF cache=OFF
    [ -n "${ZOR_DEBUG_INFO:-}" ] && [ "${ZOR_DEBUG_INFO}" != 0 ] && debug=ON
    [ -n "${ZOR_CCACHE:-}" ] && [ "${ZOR_CCACHE}" != 0 ] && cache=ON
    # clang compiles this code in about a third of gcc's time (its
    # precompiled headers are read lazily); CC and CXX choose another.
    CC=${CC:-clang} CXX=${CXX:-clang++} \
      cmake -S "$ZOR_ROOT" -B "$ZOR_BUILD" -G Ninja -DZOR_DEBUG_INFO=$debug -DZOR_CCACHE=$cache "$@"
  fi
  local targets=()
  [ -n "${ZOR_TARGETS:-}" ] && read -r -a targets <<<"$ZOR_TARGETS" && targets=(--target "${targets[@]}")
  cmake --build "$ZOR_BUILD" "${targets[@]}" -- -j"${ZOR_JOBS:-$(nproc)}"
}

# What scripts/demo runs: the program (which brings the libraries it loads),
# the stand-in server and the registration tool; not the tests. They are
# built as users run them (Release: optimised, without the tests' checks) in
# a folder of their own.
ZOR_DEMO_TARGETS="zorvane varnixd zorreg"
ZOR_DEMO_BUILD=${ZOR_DEMO_BUILD:-$ZOR_ROOT/build-demo}
zor_build_demo() {
  ZOR_BUILD=$ZOR_DEMO_BUILD ZOR_TARGETS=$ZOR_DEMO_TARGETS zor_build -DCMAKE_BUILD_TYPE=Release
}
