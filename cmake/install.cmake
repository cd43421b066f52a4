# Where `cmake --install` puts Tallwick, by the GNU and freedesktop layouts: the program in
# bin and its manual page in MANDIR/man1, the window module in LIBDIR/tallwick, and with the
# window the desktop entry, the AppStream metainfo, the SFV MIME type and the icon in the
# hicolor theme, and the HTML manual in DATADIR/doc/tallwick. Included from the top
# CMakeLists.txt after the program's targets exist.
include(GNUInstallDirs)

if(NOT TARGET tallwick)
  message(FATAL_ERROR "cmake/install.cmake must be included after add_subdirectory(src)")
endif()

# The one id the desktop entry, the metainfo, the MIME package file and the icon are named by.
set(TALLWICK_APP_ID org.tallwick.tallwick)
set(TALLWICK_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tallwick)

# The program finds the installed module by this path relative to its own folder, so an
# installed tree works under any prefix and from a DESTDIR staging root. In the build folder the
# module lies beside the program, which the loader tries first.
file(RELATIVE_PATH TALLWICK_MODULE_DIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/tallwick)
target_compile_definitions(tallwick PRIVATE
  TALLWICK_MODULE_DIR_FROM_BINDIR="${TALLWICK_MODULE_DIR_FROM_BINDIR}")

install(TARGETS tallwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/man/tallwick.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(TALLWICK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(tallwick_icon_svg ${PROJECT_SOURCE_DIR}/resources/icons/tallwick.svg)
set(tallwick_desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)

if(TARGET tallwick_window)
  install(TARGETS tallwick_window LIBRARY DESTINATION ${TALLWICK_MODULE_INSTALL_DIR})

  install(FILES ${tallwick_desktop_dir}/${TALLWICK_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${tallwick_desktop_dir}/${TALLWICK_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${tallwick_desktop_dir}/${TALLWICK_APP_ID}.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

  # The icon: the SVG as it is, and PNGs of the theme's fixed sizes rendered from it.
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)
  set(icon_root ${PROJECT_BINARY_DIR}/icons/hicolor)
  install(FILES ${tallwick_icon_svg} RENAME ${TALLWICK_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  set(icon_pngs "")
  foreach(size IN LISTS TALLWICK_ICON_SIZES)
    set(folder ${size}x${size}/apps)
    set(png ${icon_root}/${folder}/${TALLWICK_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_root}/${folder}
      COMMAND tallwick_icon_render ${tallwick_icon_svg} ${png} ${size}
      DEPENDS tallwick_icon_render ${tallwick_icon_svg}
      COMMENT "Rendering the ${size}x${size} application icon"
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder})
  endforeach()
  add_custom_target(tallwick_icons ALL DEPENDS ${icon_pngs})

  # The manual in HTML, made from the manual page, for Help -> Tallwick Manual: in the build
  # folder beside the program (doc/tallwick.html), installed in DATADIR/doc/tallwick, where the
  # window looks for it by this path relative to the program's folder.
  find_program(TALLWICK_MANDOC mandoc REQUIRED)
  set(TALLWICK_MANUAL_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/tallwick)
  file(RELATIVE_PATH TALLWICK_MANUAL_DIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
    ${CMAKE_INSTALL_FULL_DATADIR}/doc/tallwick)
  target_compile_definitions(tallwick_ui PRIVATE
    TALLWICK_MANUAL_DIR_FROM_BINDIR="${TALLWICK_MANUAL_DIR_FROM_BINDIR}")
  set(manual_page ${PROJECT_SOURCE_DIR}/resources/man/tallwick.1)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/src/doc/tallwick.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/src/doc
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${TALLWICK_MANDOC} -DPAGE=${manual_page}
      -DOUT=${PROJECT_BINARY_DIR}/src/doc/tallwick.html
      -P ${PROJECT_SOURCE_DIR}/cmake/man_to_html.cmake
    DEPENDS ${manual_page} ${PROJECT_SOURCE_DIR}/cmake/man_to_html.cmake
    COMMENT "Making the HTML manual from the manual page"
    VERBATIM)
  add_custom_target(tallwick_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/src/doc/tallwick.html)
  install(FILES ${PROJECT_BINARY_DIR}/src/doc/tallwick.html
    DESTINATION ${TALLWICK_MANUAL_INSTALL_DIR})
endif()

# What was decided here, for the install test to check the installed tree against.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tallwick_install_layout.cmake CONTENT [[
set(TALLWICK_VERSION "@PROJECT_VERSION@")
set(TALLWICK_APP_ID "@TALLWICK_APP_ID@")
set(TALLWICK_INSTALL_PREFIX "@CMAKE_INSTALL_PREFIX@")
set(TALLWICK_INSTALL_FULL_BINDIR "@CMAKE_INSTALL_FULL_BINDIR@")
set(TALLWICK_INSTALL_FULL_LIBDIR "@CMAKE_INSTALL_FULL_LIBDIR@")
set(TALLWICK_INSTALL_FULL_DATADIR "@CMAKE_INSTALL_FULL_DATADIR@")
set(TALLWICK_INSTALL_FULL_MANDIR "@CMAKE_INSTALL_FULL_MANDIR@")
set(TALLWICK_MANUAL_PAGE "@PROJECT_SOURCE_DIR@/resources/man/tallwick.1")
set(TALLWICK_MODULE_DIR_FROM_BINDIR "@TALLWICK_MODULE_DIR_FROM_BINDIR@")
set(TALLWICK_MANUAL_DIR_FROM_BINDIR "@TALLWICK_MANUAL_DIR_FROM_BINDIR@")
set(TALLWICK_ICON_SIZES "@TALLWICK_ICON_SIZES@")
]] @ONLY)
