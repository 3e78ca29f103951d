#!/usr/bin/env bash
# Installs what Verlume needs to build, test and run on Debian 12 (or a derivative). Quick when
# everything is already there: apt is only asked when a package is missing.
set -euo pipefail

packages=(
    cmake ninja-build clang g++ pkg-config
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools libgl-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qttest qml6-module-qt-labs-folderlistmodel
    libqt6sql6-sqlite libsqlite3-dev qt6-qpa-plugins qcoro-qt6-dev
    # Translations: lupdate and lrelease for our catalogs, and Qt's own catalogs.
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    # Text encoding detection for song files in old encodings.
    libuchardet-dev
    fonts-noto-cjk fonts-roboto-unhinted fonts-material-design-icons-iconfont xdg-utils
    desktop-file-utils appstream
    # dbus-daemon: the screen-saver tests run their own session bus.
    dbus
    # pdftotext, pdfinfo and pdffonts read the printed sheets in the tests.
    poppler-utils
    # The desktop's own file dialogs (GTK) where the desktop asks for them.
    qt6-gtk-platformtheme
    # Sharing the current page on the local network: Qt's HTTP and WebSocket servers, QR codes.
    qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
    # The follower page's test drives a real browser.
    chromium chromium-driver python3-selenium
    # Our ChordPro is read back by other programs in the tests: chordii, and a parser from npm.
    chordii
    # The library folder's end-to-end test carries files between two instances of it.
    syncthing
)
for option in "$@"; do
    case "$option" in
        --with-display) packages+=(xvfb xauth xdotool imagemagick) ;;
        # The CSV benchmark times the sqlite3 shell beside the program.
        # The library import benchmark reads peak memory with /usr/bin/time.
        --for-bench) packages+=(sqlite3 time) ;;
        # cpack's DEB generator reads library dependencies with dpkg-shlibdeps and file.
        --for-package) packages+=(dpkg-dev file) ;;
        *) echo "unknown option: $option" >&2; exit 2 ;;
    esac
done

# npm installs the peer programs and the chord table the tests check against. Any Node.js with
# npm will do, so Debian's is asked for only when there is none.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
