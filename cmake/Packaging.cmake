# The app as a Debian package for the school's other computers: `cmake --build <dir> --target package`
# (scripts/package) writes pimbrook_<version>_<arch>.deb into the build folder. The server is not in it:
# it runs on the office PC only, from the build itself.
include(GNUInstallDirs)

install(TARGETS pimbrook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/pimbrook.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pimbrook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pimbrook: the day of a nursery school (desktop app)")
set(CPACK_PACKAGE_CONTACT "Pimbrook <pimbrook@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the executable links come from dpkg-shlibdeps; what it loads at run time is named here:
# the TLS backend opens libssl itself, the SVG icons come through Qt's plugin, the emoji and the invoice's
# sans are fonts, the standard dialogs' Italian texts are Qt's translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libssl3, libqt6svg6, fonts-noto-color-emoji, fonts-liberation2, qt6-translations-l10n")
# Where the password can be remembered (Secret Service) and read aloud.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-speech-speechd-plugin")
include(CPack)
