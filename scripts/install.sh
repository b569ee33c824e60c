#!/usr/bin/env bash
# install.sh: installs the game on this machine: what building its Debian package needs, then the
# release .deb, built here and installed with apt-get (so apt-get remove pimbolo takes it away).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh install
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    as_root=(false)  # install-deps.sh has found nothing missing; say below what to run as root
fi

mkdir -p build/release
log=build/release/install.log
echo "Building the game's Debian package (the first time takes about a minute)"
rm -f build/release/pimbolo_*.deb
/usr/bin/python3 -B scripts/build.py release --log "$log" -DBUILD_TESTING=OFF
(cd build/release && cpack -G DEB) >>"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: cpack made no package; its log is $log" >&2; exit 1; }
deb=$(realpath build/release/pimbolo_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "Built $deb"

if [ "${as_root[0]:-}" = false ]; then
    echo "Installing it needs root. As root (for example after 'su -'), run:" >&2
    echo "  apt-get install $deb" >&2
    exit 1
fi
echo "Installing pimbolo $version with apt-get"
[ ${#as_root[@]} -eq 0 ] || sudo true  # its password prompt, if any, before the output goes to the log
# --reinstall: a package of the same version built from changed sources still replaces the old one.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall -o Dpkg::Use-Pty=0 "$deb" >>"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; echo "FAIL: apt-get could not install $deb; its log is $log" >&2; exit 1; }
echo "done: pimbolo $version is installed. Start it from the desktop's menu (Games) or with /usr/games/pimbolo."
