#!/usr/bin/env bash
# install.sh: installs the game on this machine: what building its Debian package needs, then the
# package, built here from debian/ by dpkg-buildpackage (on this system, not in a clean chroot: a
# player needs none) and installed with apt-get (so apt-get remove pimbolo takes it away).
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

# dpkg-buildpackage writes the package beside the folder it builds: a copy of the sources in
# build/package, so that the package lands in build/package and the checkout stays clean.
package=build/package
log=$PWD/$package/install.log
rm -rf "$package"
mkdir -p "$package/pimbolo"
if git rev-parse --show-toplevel >/dev/null 2>&1; then
    git ls-files -z | tar -c --null -T - -f - | tar -x -C "$package/pimbolo" -f -
else
    find . -path ./build -prune -o -path ./dist -prune -o -type f -print0 | tar -c --null -T - -f - | tar -x -C "$package/pimbolo" -f -
fi
echo "Building the game's Debian package (the first time takes about a minute)"
# The tests are the test command's; a player's build leaves them out (nocheck).
(cd "$package/pimbolo" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc -Pnocheck) >"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: dpkg-buildpackage made no package; its log is $log" >&2; exit 1; }
deb=$(realpath "$package"/pimbolo_*_"$(dpkg --print-architecture)".deb)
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
