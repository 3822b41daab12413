#!/usr/bin/env bash
# Installs the built Debian package into this machine as a user would, runs and validates what
# it installed, removes it again and checks that nothing of it is left. Needs root (or sudo);
# run after scripts/package.sh.
# Usage: tests/package/test_package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(realpath "${1:-$(ls build-pkg/quorvane_*.deb)}")
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -y -qq -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=600 "$@"; }
step() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid="" program_pid="" installed_here=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    # A failed run does not leave the package on the machine.
    [ -n "$installed_here" ] && apt_get remove --purge quorvane >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
# The programs run as a user with a fresh home: their settings and data go there.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
samples="/usr/share/quorvane/Risk Profiles"
version=$(dpkg-deb -f "$deb" Version)

step "lintian $(basename "$deb")"
lintian --fail-on error --info "$deb" || fail "lintian reports errors"

step "apt-get install $(basename "$deb")"
apt_get install "$deb" >/dev/null
installed_here=yes
installed=$(dpkg-query -L quorvane)
for path in /usr/bin/quorvane /usr/bin/quorvane-cli "$samples/Corporate.qrv" \
            /usr/share/applications/io.github.quorvane.Quorvane.desktop \
            /usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/io.github.quorvane.Quorvane.svg \
            /usr/share/mime/packages/quorvane.xml /usr/share/man/man1/quorvane.1.gz \
            /usr/share/man/man1/quorvane-cli.1.gz /usr/share/bash-completion/completions/quorvane-cli \
            /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.gz; do
    grep -qxF "$path" <<<"$installed" || fail "the package does not install $path"
done

step "quorvane-cli --version, show, man"
/usr/bin/quorvane-cli --version | grep -qxF "quorvane-cli $version" || fail "quorvane-cli --version"
first=$(/usr/bin/quorvane-cli show "$samples/Corporate.qrv" | head -n 1)
[[ $first == "Corporate, Risk "*% ]] || fail "show of the installed sample begins with '$first'"
MANWIDTH=80 man quorvane-cli 2>/dev/null | grep -q "set-master-password" || fail "man quorvane-cli"

step "desktop-file-validate, appstreamcli validate"
desktop-file-validate /usr/share/applications/io.github.quorvane.Quorvane.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml

step "the MIME type of profiles"
filetype=$(xdg-mime query filetype "$samples/Corporate.qrv")
[ "$filetype" = application/x-quorvane-profile ] || fail "xdg-mime says $filetype"
# Without its extension a profile is known by its first lines.
cp "$samples/Corporate.qrv" "$work/Corporate"
filetype=$(xdg-mime query filetype "$work/Corporate")
[ "$filetype" = application/x-quorvane-profile ] || fail "xdg-mime says $filetype for a profile without .qrv"
handler=$(xdg-mime query default application/x-quorvane-profile)
[ "$handler" = io.github.quorvane.Quorvane.desktop ] || fail "profiles open with '$handler'"

step "quorvane under Xvfb, with a profile to open"
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
QT_QPA_PLATFORM=xcb /usr/bin/quorvane "$work/Corporate" >"$work/quorvane.out" 2>&1 &
program_pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/quorvane.out"; fail "no window of quorvane appeared"; }
echo "window: $(xdotool getwindowname "$window")"
xwininfo -id "$window" | grep -q "Map State: IsViewable" || fail "its window is not shown"
sleep 1
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
# The installed program keeps its files in the user's data folder, even when run by root.
[ -f "$XDG_DATA_HOME/quorvane/quorvane.log" ] || fail "no log in $XDG_DATA_HOME/quorvane"
[ -f "$XDG_DATA_HOME/quorvane/Risk Profiles/Corporate.qrv" ] || fail "the samples were not copied for the user"

step "apt-get remove --purge quorvane"
apt_get remove --purge quorvane >/dev/null
installed_here=""
status=$(dpkg-query -W -f='${db:Status-Status}' quorvane 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "quorvane is still $status"
left=()
while IFS= read -r path; do
    [ -n "$path" ] && [ "$path" != /. ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A folder that stays must hold someone else's files, or belong to another package.
        if [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then left+=("$path"); fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <<<"$installed"
for path in /usr/bin/quorvane.log "/usr/bin/Risk Profiles" /usr/share/mime/application/x-quorvane-profile.xml; do
    [ -e "$path" ] && left+=("$path")
done
grep -qs "x-quorvane-profile" /usr/share/applications/mimeinfo.cache && left+=("/usr/share/applications/mimeinfo.cache entry")
[ ${#left[@]} -eq 0 ] || fail "left after the removal: ${left[*]}"
# What the user made stays theirs.
[ -f "$XDG_DATA_HOME/quorvane/quorvane.log" ] || fail "the removal took the user's files"
echo "Package test passed: $(basename "$deb")"
