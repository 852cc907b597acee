# `make package`: one Debian package of the suite (CPack): the five programs and their manual pages,
# the engine and the COM client library private to the suite (<prefix>/lib/vqx-suite, found through
# the programs' RUNPATH), the engine registered by the package's scripts, the shipped data and user
# guide, the desktop files, the MIME types and the icons, the copyright and the changelog, under
# CMAKE_INSTALL_PREFIX (/usr for the Makefile's build/package); the programs find their data
# relative to where they are installed. Checked with lintian and an install round trip by
# scripts/test-package --deb.
set(VQX_PACKAGE_NAME vqx-suite)
set(VQX_PACKAGE_DOCDIR share/doc/${VQX_PACKAGE_NAME})
# Where the installed programs keep the machine-wide settings (platform::MachineConfigFolderFor).
if(CMAKE_INSTALL_PREFIX MATCHES "^(.*)/usr/?$")
  set(VQX_MACHINE_CONFIG_DIR "${CMAKE_MATCH_1}/etc")
else()
  set(VQX_MACHINE_CONFIG_DIR "${CMAKE_INSTALL_PREFIX}/etc")
endif()

# The manual pages, the copyright and the changelog, compressed as Debian keeps them (gzip -9n: no
# name or time stamp, so the same source gives the same bytes).
find_program(VQX_GZIP gzip REQUIRED)
set(VQX_PACKAGE_DOCS)
foreach(page vqx synmove iotester jogger vqx-regsvr)
  set(out ${CMAKE_BINARY_DIR}/packaging/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
    COMMAND ${VQX_GZIP} -9n -c ${CMAKE_CURRENT_LIST_DIR}/man/${page}.1 > ${out}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/man/${page}.1)
  list(APPEND VQX_PACKAGE_DOCS ${out})
  install(FILES ${out} DESTINATION share/man/man1)
endforeach()
set(VQX_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${VQX_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${VQX_GZIP} -9n -c ${CMAKE_CURRENT_LIST_DIR}/debian/changelog > ${VQX_CHANGELOG}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
list(APPEND VQX_PACKAGE_DOCS ${VQX_CHANGELOG})
add_custom_target(vqx-package-docs ALL DEPENDS ${VQX_PACKAGE_DOCS})
install(FILES ${VQX_CHANGELOG} ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${VQX_PACKAGE_DOCDIR})
# lintian's verdict on what a Debian reviewer would accept, each with its reason in the file.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides DESTINATION share/lintian/overrides
        RENAME ${VQX_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VQX_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Korvessan)
set(CPACK_PACKAGE_VERSION 1.0.0)
# The Debian revision: the changelog's first entry names the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programs for chains and buses of Tessaraxon and Quintaloc motors")
# One line of the control file each (lintian wants them within 80 columns).
set(CPACK_PACKAGE_DESCRIPTION "VQX detects, addresses, programs, monitors, tunes and calibrates
Tessaraxon servo motors and Quintaloc stepper-servos. The VQXEngine library
offers the same services to other programs; Synmove streams coordinated-motion
files; IoTester and Jogger are sample programs on the engine.")
# Installed into a staging root: the engine is registered on the target machine, not here.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvessan VQX Maintainers <vqx@korvessan.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Release builds carry no debug information; what symbols they have are stripped as well.
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, found by dpkg-shlibdeps (it follows the programs' RUNPATH to the
# suite's own private ones in the package), and what they load at run time: the platform plugins,
# the SVG icon engine, the fallback icon theme and the MIME database.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, adwaita-icon-theme, shared-mime-info")
foreach(script postinst prerm postrm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${script}.in ${CMAKE_BINARY_DIR}/packaging/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/postinst ${CMAKE_BINARY_DIR}/packaging/prerm
    ${CMAKE_BINARY_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
