# Shared by scripts/play and scripts/test: install what is missing, configure once, build.
set -euo pipefail
TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$TOP"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libglm-dev libbullet-dev libstb-dev
  libopenal-dev libasound2-dev libtweeny-dev nlohmann-json3-dev libpugixml-dev libmbedtls-dev libunibreak-dev
  fonts-dejavu-core fonts-noto-cjk fonttools libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sox openssl librsvg2-bin clang-format clang-tidy
)

tapfall_install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tapfall_build PRESET [TARGET...]: configures the preset's folder the first time, then builds
# incrementally with every core (TAPFALL_JOBS sets fewer, for several builds side by side).
tapfall_build() {
  local preset="$1"; shift
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset" --parallel "${TAPFALL_JOBS:-$(nproc)}" ${1:+--target "$@"}
}
