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

# zor_pace: how many times longer than alone a test takes on this machine
# now, at least 1: nproc busy loops run for a second, and the processor time
# they got is set against a second each; and the load average against the
# cores, which also counts work that the second missed. Other work keeping
# as many processes busy as there are cores makes it about 2.
zor_pace() {
  local cores busy
  cores=$(nproc)
  # The children's processor time, as `times` gives it ("0m7.954s 0m0.012s").
  busy=$( (for ((i = 0; i < cores; i++)); do timeout 1 sh -c 'while :; do :; done' & done
           wait; times) | tail -n 1)
  awk -v cores="$cores" -v busy="$busy" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    split(busy, t, " "); got = 0
    for (i = 1; i <= 2; ++i) { split(t[i], ms, /[ms]/); got += ms[1] * 60 + ms[2] }
    pace = got > 0 ? cores / got : 10
    if (load / cores > pace) pace = load / cores
    if (pace < 1) pace = 1
    if (pace > 10) pace = 10
    printf "%.1f\n", pace
  }'
}

# zor_ctest [CTEST-ARGS...]: ctest in the build folder (the current folder),
# one test per core, each test's time limit (ctest's default, 120 s times the
# build's ZOR_TIMEOUT_FACTOR) stretched by the machine's pace, which the
# tests' own limits follow too (ZOR_PACE; kept when already set).
zor_ctest() {
  ZOR_PACE=${ZOR_PACE:-$(zor_pace)}
  export ZOR_PACE
  local limit
  limit=$(awk -v pace="$ZOR_PACE" '/^TimeOut:/ { printf "%d", $2 * pace + 0.5 }' DartConfiguration.tcl)
  echo "The machine's pace: $ZOR_PACE (load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores);" \
    "each test's time limit: ${limit:-120} s"
  ctest --output-on-failure --no-tests=error -j"$(nproc)" ${limit:+--timeout "$limit"} "$@"
}
