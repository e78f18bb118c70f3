# The Debian package (cpack -G DEB): what cmake/install.cmake installs, under /usr, with the
# shared libraries' packages found by dpkg-shlibdeps (dpkg-dev) so that apt pulls them in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Torvane Drive Systems")
set(CPACK_PACKAGE_CONTACT "Torvane Drive Systems <support@torvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "commissioning and parameterisation of frequency converters")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps a drive's complete parameter set in a schema file, reads and writes the parameters of \
a drive over Modbus RTU or ASCII, watches live values, runs the drive from a control panel and \
records drive variables on an oscilloscope. Russian interface. Includes torvane-drivesim, a \
simulated drive for training and for testing scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://torvane.example.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the platform plugins that draw the
# windows (X11, Wayland). Qt's own dialogs in Russian are welcome but not needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
include(CPack)
