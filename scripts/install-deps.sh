#!/usr/bin/env bash
# install-deps.sh: installs the Debian packages Pimbolo needs; only what is missing, as root or via sudo.
#   install-deps.sh play   what building and playing the game needs
#   install-deps.sh test   that, plus what every test needs
#   install-deps.sh windows  what cross-building and testing the Windows program needs
#   install-deps.sh bench  what building the game and running its benchmarks needs
set -euo pipefail

play=(cmake g++ make qt6-base-dev qt6-wayland fonts-ipafont-gothic)
test=(googletest libgtest-dev xvfb xauth xdotool openbox imagemagick x11-utils
      desktop-file-utils appstream dpkg-dev file)
bench=(libbenchmark-dev valgrind strace xvfb xauth xdotool x11-utils)
windows=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 xvfb xauth fonts-ipafont-gothic googletest)

case "${1:-}" in
    play) wanted=("${play[@]}") ;;
    test) wanted=("${play[@]}" "${test[@]}" "${windows[@]}") ;;
    windows) wanted=("${windows[@]}") ;;
    bench) wanted=("${play[@]}" "${bench[@]}") ;;
    *) echo "usage: $0 play|test|windows|bench" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
