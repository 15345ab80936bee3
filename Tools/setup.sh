#!/usr/bin/env bash
# Installs everything the project needs from Debian's packages, skipping what is already there.
set -euo pipefail

packages=(
  cmake g++ clang libclang-rt-14-dev lld ninja-build ccache pkg-config clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsparsehash-dev libtbb-dev rapidjson-dev librecast-dev
  liblz4-dev lzma-dev libgc-dev libxxhash-dev libstb-dev zlib1g-dev python3
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libpng-dev libjpeg62-turbo-dev libastcenc-dev
  libfreetype-dev fonts-dejavu-core libfontconfig-dev libxml2-dev libicu-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates libenet-dev
  libogg-dev libvorbis-dev libxmp-dev
  libsdl2-dev libx11-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  xvfb xauth xdotool x11-apps imagemagick
  tesseract-ocr tesseract-ocr-eng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
