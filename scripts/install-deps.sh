#!/usr/bin/env bash
# install-deps.sh: installs the Debian packages Pimbolo needs; only what is missing, as root or via sudo.
#   install-deps.sh play        what building and playing the game needs
#   install-deps.sh install     that, plus what making its .deb needs
#   install-deps.sh screenshot  that of play, plus a virtual screen and a window manager
#   install-deps.sh test        all of these and windows and web, plus what every test needs
#   install-deps.sh windows     what cross-building and testing the Windows program needs
#   install-deps.sh web         what building the page and testing it in two browsers needs
#   install-deps.sh bench       what building the game and running its benchmarks needs
# It names each package it installs once and counts them; apt's own output goes to a log that is
# shown only if apt fails.
set -euo pipefail

play=(cmake g++ make qt6-base-dev qt6-wayland fonts-ipafont-gothic)
package=(dpkg-dev file)
screen=(xvfb xauth xdotool openbox imagemagick x11-utils)
test=(googletest libgtest-dev desktop-file-utils appstream lintian)
bench=(libbenchmark-dev valgrind strace)
windows=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 xvfb xauth fonts-ipafont-gothic googletest)
web=(cmake make emscripten chromium firefox-esr python3 python3-fonttools python3-brotli fonts-ipafont-gothic googletest)
# A node and npm of the user's own (nvm, NodeSource...) are left alone.
command -v node >/dev/null || web+=(nodejs)
command -v npm >/dev/null || web+=(npm)

case "${1:-}" in
    play) wanted=("${play[@]}") ;;
    install) wanted=("${play[@]}" "${package[@]}") ;;
    screenshot) wanted=("${play[@]}" "${screen[@]}") ;;
    test) wanted=("${play[@]}" "${package[@]}" "${screen[@]}" "${test[@]}" "${windows[@]}" "${web[@]}") ;;
    windows) wanted=("${windows[@]}") ;;
    web) wanted=("${web[@]}") ;;
    bench) wanted=("${play[@]}" "${screen[@]}" "${bench[@]}") ;;
    *) echo "usage: $0 play|install|screenshot|test|windows|web|bench" >&2; exit 2 ;;
esac

count() { if [ "$1" -eq 1 ]; then echo "1 $2"; else echo "$1 $2s"; fi; }
installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

declare -A seen=()
missing=()
for pkg in "${wanted[@]}"; do
    [ -z "${seen[$pkg]:-}" ] || continue
    seen[$pkg]=1
    installed "$pkg" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "Pimbolo needs $(count ${#missing[@]} "Debian package") that this machine lacks; installing needs root." >&2
    echo "As root (for example after 'su -'), run:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "then run this command again." >&2
    exit 1
fi

# sudo asks for its password here, before apt's output is sent to the log.
[ ${#as_root[@]} -eq 0 ] || sudo true

# The number of installed packages and their size in MB.
installed_totals() {
    dpkg-query -W -f='${Status} ${Installed-Size}\n' 2>/dev/null |
        awk '/ installed / {n++; kb += $NF} END {printf "%d %d\n", n, kb / 1024}'
}
echo "Installing $(count ${#missing[@]} "Debian package") and what they need:"
echo "${missing[*]}" | fold -s -w 96 | sed -e 's/^/  /' -e 's/ *$//'
read -r count_before mb_before < <(installed_totals)
log=$(mktemp --tmpdir pimbolo-apt.XXXXXX.log)
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -o Dpkg::Use-Pty=0)
if ! { "${apt[@]}" update && "${apt[@]}" install --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    echo "FAIL: apt-get could not install them. The end of its output (all of it is in $log):" >&2
    tail -n 40 "$log" >&2
    exit 1
fi
rm -f "$log"
read -r count_after mb_after < <(installed_totals)
echo "done: $(count ${#missing[@]} package), $((count_after - count_before)) in all with what they need," \
     "$((mb_after - mb_before)) MB"
