#!/usr/bin/env bash
# Usage: installed_program.sh <build folder> <application id>
# Installs the build into a temporary prefix, checks that every file is where desktops look for
# it, then starts the program from its desktop entry's Exec line, headless and with an empty
# home, and waits until it has shown the song list and found the help page inside the prefix.
set -euo pipefail
build=$1
app_id=$2

work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ -f "$work/log" ]] && sed 's/^/  program: /' "$work/log" >&2
    exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/verlume \
    "share/applications/$app_id.desktop" \
    "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" \
    share/verlume/help.html share/verlume/help_en.html; do
    [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
# The desktop entry, the metainfo and the icon as a desktop sees them together.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
[[ -n "$exec_line" ]] || fail "no Exec line"
mkdir -p "$work/home"
# The build folder's own copy of the help page must not be what the program finds.
(cd "$work" && HOME="$work/home" PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="verlume.window.info=true" exec $exec_line) >"$work/log" 2>&1 &
pid=$!

deadline=$((SECONDS + 120))
until grep -q "shown:" "$work/log"; do
    kill -0 "$pid" 2>/dev/null || { pid=; fail "the program ended before showing a window"; }
    ((SECONDS < deadline)) || fail "no window shown within 120 s"
    sleep 0.2
done

grep -q "shown: SONGS — Verlume$" "$work/log" || fail "the first screen is not the song list"
grep -qF "help page: file://$prefix/share/verlume/help.html" "$work/log" ||
    fail "the help page was not found in the prefix"
# Anything else the program's own categories said is a problem: a font it could not load, a
# storage failure.
problems=$(grep "^verlume\." "$work/log" | grep -vE "^verlume\.window: (help page|shown):" || true)
[[ -z "$problems" ]] || fail "the program reported a problem"
echo "installed program showed the song list and found $prefix/share/verlume/help.html"
