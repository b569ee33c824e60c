#!/usr/bin/env bash
# chroot.sh build|base TARBALL: makes a clean Debian 12 system in TARBALL with mmdebstrap, in its
# unshare mode, from this machine's own Debian sources (its apt mirror, whatever it is). The `build`
# kind is what sbuild builds the package in: the buildd variant with the package's build
# dependencies already installed, for this machine's architecture and the ARM ones it cross-builds
# for (arm64, armhf), so that each build finds them in place. The `base` kind is a bare minbase
# system, the clean testbed of autopkgtest and piuparts. Made once, used by every build and check of
# a run.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: $0 build|base TARBALL" >&2; exit 2; }
[ $# -eq 2 ] || usage
kind=$1
out=$(realpath -m "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }

# Debian 12's own suites as this machine's apt reaches them; no other repository of this machine's.
sources=$(apt-get indextargets --format '$(ORIGIN)|$(CODENAME)|deb $(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' | awk -F '|' '$1 == "Debian" && $2 == "bookworm" {print $3}' | LC_ALL=C sort -u)
[ -n "$sources" ] || fail "this machine's apt has no Debian 12 (bookworm) sources; run apt-get update"

host=$(dpkg --print-architecture)
options=(--mode=unshare --format=tar --aptopt='Acquire::Retries "3"' --aptopt='APT::Install-Recommends "false"')
case $kind in
    build)
        archs=arm64,armhf
        # The package's build dependencies, for this machine and as cross-build dependencies for
        # each ARM architecture, read from debian/control as apt-get build-dep reads them.
        control=$(mktemp -d)
        trap 'rm -rf "$control"' EXIT
        mkdir "$control/debian"
        cp debian/control "$control/debian/"
        options+=(--variant=buildd --architectures="$host,$archs"
                  --include=fakeroot,crossbuild-essential-arm64,crossbuild-essential-armhf
                  --customize-hook="mkdir -p \"\$1/tmp/pimbolo/debian\""
                  --customize-hook="copy-in $control/debian/control /tmp/pimbolo/debian"
                  --chrooted-customize-hook='apt-get -y build-dep /tmp/pimbolo'
                  --chrooted-customize-hook='apt-get -y -a arm64 -P cross,nocheck build-dep /tmp/pimbolo'
                  --chrooted-customize-hook='apt-get -y -a armhf -P cross,nocheck build-dep /tmp/pimbolo'
                  --customize-hook='rm -rf "$1/tmp/pimbolo"')
        ;;
    base)
        options+=(--variant=minbase)
        ;;
    *) usage ;;
esac
mkdir -p "$(dirname "$out")"
rm -f "$out"
mmdebstrap "${options[@]}" bookworm "$out" - <<<"$sources"
