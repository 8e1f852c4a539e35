# What `cmake --install` puts where, and the Debian package CPack makes of it: the two
# programs, their manual pages, and the data they find beside their installed place
# (share/vantrel: the help file, the icons and the simulated host's demo board).
include(GNUInstallDirs)

install(TARGETS vantrel orvalis-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(VANTREL_SHARE ${CMAKE_INSTALL_DATADIR}/vantrel)
install(FILES ${CMAKE_SOURCE_DIR}/data/VANTREL.HLP DESTINATION ${VANTREL_SHARE})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons ${CMAKE_SOURCE_DIR}/data/demo-bbs
        DESTINATION ${VANTREL_SHARE})
install(FILES ${CMAKE_SOURCE_DIR}/man/vantrel.1 ${CMAKE_SOURCE_DIR}/man/orvalis-sim.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A quick check of the above: installs into a scratch DESTDIR and runs what it installed.
add_test(NAME install COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_CONTACT "Vantrel developers <vantrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "full-screen BBS communications program with a simulated Orvalis host")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
