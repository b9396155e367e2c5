# Install rules and the Debian package (cpack -G DEB). The program finds its
# help page in <datadir>/kelvanor/ and, seeing that folder, keeps each user's
# files in the user's own folder.
set(kelvanor_id io.github.kelvanor.Kelvanor)
set(kelvanor_data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS kelvanor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${kelvanor_data}/Hilfe.html DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvanor)
install(FILES ${kelvanor_data}/kelvanor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${kelvanor_data}/icons/${size}/kelvanor.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${kelvanor_data}/${kelvanor_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${kelvanor_data}/${kelvanor_id}.metainfo.xml.in ${kelvanor_id}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${kelvanor_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# What Debian asks of every package: the copyright, a compressed changelog and manual page.
configure_file(${kelvanor_data}/changelog.in changelog @ONLY)
configure_file(${kelvanor_data}/kelvanor.1 kelvanor.1 @ONLY)
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/kelvanor.1)
install(FILES ${PROJECT_BINARY_DIR}/kelvanor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kelvanor_data}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvanor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvanor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvanor developers <kelvanor@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wallpaper changer with a tray icon")
set(CPACK_PACKAGE_DESCRIPTION "Kelvanor catalogues a picture folder and installs the next picture, in order\n\
or at random, as the desktop wallpaper on a schedule (days or minutes) or on\n\
demand. It lives as a tray icon with a German settings window and a preview,\n\
and can keep a per-user start-stop log. It knows GNOME, KDE Plasma, XFCE,\n\
Cinnamon, MATE, LXDE, LXQt, sway and bare X11 window managers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt draws nothing without its platform plugins, which no library pulls in;
# its own texts (dialogs, context menus) are German only with its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n")
# "Hilfe" and "Logdatei Anzeigen" open their files through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
