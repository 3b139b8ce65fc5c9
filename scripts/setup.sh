#!/usr/bin/env bash
# Installs what building, running and testing Quillory needs on Debian 12, as root. Skips what is there.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ libgcrypt20-dev googletest libgtest-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 mingw-w64-tools
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  wine wine32:i386 wine64 xvfb xauth xdotool imagemagick x11-utils fonts-wine fonts-liberation fonts-wqy-microhei
  zlib1g-dev libz-mingw-w64-dev nlohmann-json3-dev clang-14 libclang-rt-14-dev clang-format clang-tidy
  libreoffice-calc libreoffice-writer python3 python3-xlrd python3-openpyxl
  cups printer-driver-cups-pdf libcups2:i386 poppler-utils
  firefox-esr chromium
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the SQLite amalgamation at configure time; machines of this kind usually have Node.js already.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  [ ${#missing[@]} -gt 0 ] && apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
echo "setup: all packages present"
