#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl2-dev libimgui-dev libstb-dev libsqlite3-dev
      nlohmann-json3-dev libspdlog-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core time clang clang-format libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
cmd="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sh -c "DEBIAN_FRONTEND=noninteractive $cmd"
elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  # On a terminal sudo may ask for the password; elsewhere only a password-less sudo is used.
  echo "Installing: ${missing[*]}" >&2
  sudo sh -c "DEBIAN_FRONTEND=noninteractive $cmd"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo sh -c '$cmd'" >&2
  exit 1
fi
