# `cpack -G DEB` in a build folder makes verlume_<version>_<arch>.deb. Library dependencies are
# read from the binary by dpkg-shlibdeps (dpkg-dev); what the program only loads at run time,
# the QML modules, the platform and SQL plugins and the Japanese face, is named here.
set(CPACK_PACKAGE_NAME verlume)
set(CPACK_PACKAGE_VENDOR "Verlume")
set(CPACK_PACKAGE_CONTACT "Verlume developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chord sheets for guitarists, played page by page")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Verlume)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Verlume keeps songs as chord sheets typed in a small line-oriented markup,
shows them as pages of chord tables and text, and plays through ordered
playlists song by song, each song transposed by the playlist's key shift.
Songs can be written to a CSV file and read back.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(verlume_runtime_depends
    qml6-module-qtqml
    qml6-module-qtqml-models
    qml6-module-qtqml-workerscript
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qtquick-dialogs
    libqt6sql6-sqlite
    qt6-qpa-plugins
    fonts-noto-cjk
    xdg-utils)
list(JOIN verlume_runtime_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Native Wayland windows, and the SVG plugin that draws the window's icon; without them the
# program runs through XWayland and its window has no icon of its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libqt6svg6")

include(CPack)
