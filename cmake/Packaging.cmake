# The Debian package: `cpack -G DEB` in a build folder (or `cpack --preset release`) writes stocksplit_VERSION_ARCH.deb
# with everything `cmake --install` puts in place. Its dependencies are read from the programs by dpkg-shlibdeps, so
# they follow the libraries the build actually linked.
set(CPACK_PACKAGE_NAME stocksplit)
set(CPACK_PACKAGE_VENDOR Brevane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${STOCKSPLIT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split parent stock items into units of their child items")
# Lines of at most 80 characters, as Debian's package tools show them on a terminal.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Stock Split is an add-on for an accounts package. It turns a parent stock\n"
    "item, such as a case or a bulk pack, into a number of units of its child\n"
    "item: it posts an Adjustment Out of the parent and an Adjustment In of the\n"
    "child, and reverses the Adjustment Out when the Adjustment In is refused, so\n"
    "no stock is ever lost. Users split by hand in the main window or run Auto\n"
    "Split, which tops up every short child from its parent.\n"
    "\n"
    "The package holds the program, stocksplit-cli (the same from scripts) and\n"
    "stocksplit-data (the tool of its embedded company store).")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION non-free/utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the file and print dialogs) in the desktop's language, beside the program's own translations.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
