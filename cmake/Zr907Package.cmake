# Installation and the Debian package (cpack -G DEB, or scripts/package.sh).
#
# Installed layout, which TAppPaths recognises by <prefix>/share/zr907 beside <prefix>/bin:
#   bin/ZR907ABC, bin/zr907-sim              the program and the logger emulator (bin/zr907,
#                                             the command-line program, is installed by cli/)
#   share/zr907/lang/*.ini                    language files
#   share/zr907/SystemIni/sys.ini             defaults copied into the user's settings folder
#   share/zr907/help/                         the help PDFs and the Markdown manuals
#   desktop entry, icons, file type, AppStream metadata, udev rule, manual pages, doc/

include(GNUInstallDirs)

set(ZR907_MAINTAINER "ZR907 Team <zr907-team@example.com>" CACHE STRING "Maintainer of the Debian package")
set(ZR907_APP_ID com.orbek.zr907)
set(ZR907_PKG_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ZR907_PKG_BUILD ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZR907_PKG_BUILD})

install(TARGETS ZR907ABC RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zr907-sim)
  install(TARGETS zr907-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${ZR907_LANG_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/zr907/lang)
# The shipped defaults: the XP style; the language is chosen from the user's locale on first start.
file(WRITE ${ZR907_PKG_BUILD}/sys.ini "[sys]\nInterFaceCode=2\n")
install(FILES ${ZR907_PKG_BUILD}/sys.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/zr907/SystemIni)

# Icons: the SVG as drawn, and PNGs rendered from it for menus that want pixels.
add_executable(zr907-svgpng ${ZR907_PKG_DIR}/zr907-svgpng.cpp)
target_link_libraries(zr907-svgpng PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(zr907-svgpng PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(ZR907_ICON_SVG ${ZR907_PKG_DIR}/${ZR907_APP_ID}.svg)
set(ZR907_ICON_OUTPUTS)
foreach(size 48 256)
  set(png ${ZR907_PKG_BUILD}/icons/${size}x${size}/${ZR907_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZR907_PKG_BUILD}/icons/${size}x${size}
    COMMAND zr907-svgpng ${ZR907_ICON_SVG} ${size} ${png}
    DEPENDS zr907-svgpng ${ZR907_ICON_SVG}
    COMMENT "Icon ${size}x${size}")
  list(APPEND ZR907_ICON_OUTPUTS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZR907_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${ZR907_PKG_DIR}/${ZR907_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZR907_PKG_DIR}/${ZR907_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZR907_PKG_DIR}/${ZR907_APP_ID}-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${ZR907_APP_ID}.xml)
# udev looks in <prefix>/lib/udev/rules.d (/usr/lib/udev/rules.d for the package).
install(FILES ${ZR907_PKG_DIR}/70-zr907.rules DESTINATION lib/udev/rules.d)
# bash completes zr907's commands, options, settings keys and ports (zr907 scan) once installed.
if(TARGET zr907)
  install(FILES ${CMAKE_SOURCE_DIR}/cli/zr907.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME zr907)
endif()

# Manual pages, compressed as Debian wants them: every *.1 of the tree that a program of the
# package owns (the command-line program brings zr907.1 along).
file(GLOB_RECURSE ZR907_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/*.1 ${CMAKE_SOURCE_DIR}/cli/*.1
     ${CMAKE_SOURCE_DIR}/doc/*.1 ${CMAKE_SOURCE_DIR}/man/*.1)
set(ZR907_DOC_OUTPUTS)
foreach(page ${ZR907_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(gz ${ZR907_PKG_BUILD}/man/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZR907_PKG_BUILD}/man
    COMMAND gzip -9nc ${page} > ${gz}
    DEPENDS ${page}
    COMMENT "Manual page ${name}")
  list(APPEND ZR907_DOC_OUTPUTS ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Debian's copyright and changelog files (a native package: changelog.gz).
string(REGEX REPLACE "^([0-9]+\\.[0-9]+\\.[0-9]+)\\.0$" "\\1" ZR907_DEB_VERSION ${PROJECT_VERSION})
configure_file(${ZR907_PKG_DIR}/changelog.in ${ZR907_PKG_BUILD}/changelog @ONLY)
add_custom_command(OUTPUT ${ZR907_PKG_BUILD}/changelog.gz
  COMMAND gzip -9nc ${ZR907_PKG_BUILD}/changelog > ${ZR907_PKG_BUILD}/changelog.gz
  DEPENDS ${ZR907_PKG_BUILD}/changelog)
list(APPEND ZR907_DOC_OUTPUTS ${ZR907_PKG_BUILD}/changelog.gz)
install(FILES ${ZR907_PKG_DIR}/copyright ${ZR907_PKG_BUILD}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zr907)

add_custom_target(zr907_package_files ALL DEPENDS ${ZR907_ICON_OUTPUTS} ${ZR907_DOC_OUTPUTS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zr907)
set(CPACK_PACKAGE_VERSION ${ZR907_DEB_VERSION})
set(CPACK_PACKAGE_VENDOR "ORBEK Instruments Co., Ltd.")
set(CPACK_PACKAGE_CONTACT ${ZR907_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion program of the ZR907 USB data loggers")
set(CPACK_PACKAGE_DESCRIPTION
    "Connects to ZR907A, ZR907B and ZR907C data loggers through their USB serial\n\
bridge, reads and changes their settings, downloads every logged sample, shows\n\
each data set as a table and as a chart with statistics, saves and opens data\n\
set files, exports CSV, text and pictures and prints. English, Simplified\n\
Chinese and Traditional Chinese user interface and manuals. Includes zr907-sim,\n\
an emulated logger on a pseudo-terminal for trying the program without one.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZR907_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Qt loads at run time, which shlibdeps cannot see: the platform plugins, the font with
# both Chinese scripts, Qt's own dialog texts; xdg-open shows the help PDF.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, fonts-noto-mono, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ZR907_PKG_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
# Only what the install rules name goes into the package (the tests and tools stay out).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
