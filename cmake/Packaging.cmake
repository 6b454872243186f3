# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` installs, laid out
# under /usr; the app then looks for its deployment file in /etc/braskvpn. Library dependencies come from
# dpkg-shlibdeps (package dpkg-dev); the QML modules, image plugins and fonts the app loads by name are
# listed here. The fonts cover every script of the interface: DejaVu Sans for Latin, Cyrillic, Armenian and
# Georgian, the Noto UI faces for Arabic and Devanagari, Noto CJK for Chinese, Japanese and Korean, plus
# the emoji flags and the dot-matrix face.
set(CPACK_PACKAGE_NAME braskvpn)
set(CPACK_PACKAGE_VENDOR Veltrano)
set(CPACK_PACKAGE_CONTACT "BraskVPN developers <braskvpn@veltrano.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VPN client with metered connection time")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PROJECT_VERSION_TWEAK})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtquick, qml6-module-qtquick-window, \
qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, \
qml6-module-qtqml-workerscript, qml6-module-qt5compat-graphicaleffects, libqt6svg6, \
fonts-noto-color-emoji, fonts-dotgothic16, fonts-dejavu-core, fonts-noto-ui-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pick a location (Netherlands, USA or Auto, the least-loaded
relay) and press one power button: BraskVPN writes the tunnel configuration,
drives the VPN profile through its own VPN service and follows the connection's
status. Connection time is metered credit, counted down while connected.

The service and the tunnel extension of this build carry no traffic. The app
needs a deployment file in /etc/braskvpn/deployment.json; an example is in
/usr/share/braskvpn.")

include(CPack)
