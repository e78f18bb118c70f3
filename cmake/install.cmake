# The installed layout: the programs in bin/, the window program the command line starts in
# libexec/, the delivered system files (help included) in share/torvane/SysFiles, which both
# find from their folder's ../share, and the desktop's entry, icons and manual page where the
# desktop and man look for them.
include(GNUInstallDirs)

install(TARGETS torvane torvane-drivesim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS torvane-gui RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
set(TORVANE_SYSFILES_DESTINATION ${CMAKE_INSTALL_DATADIR}/torvane/SysFiles)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/SysFiles/ DESTINATION ${TORVANE_SYSFILES_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/torvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page carries the version and the system files' place of this build.
set(TORVANE_SYSFILES_DIR ${CMAKE_INSTALL_FULL_DATADIR}/torvane/SysFiles)
set(TORVANE_LIBEXEC_DIR ${CMAKE_INSTALL_FULL_LIBEXECDIR})
configure_file(${CMAKE_SOURCE_DIR}/packaging/torvane.1.in ${CMAKE_BINARY_DIR}/packaging/torvane.1
               @ONLY)
# Installed compressed, as Debian's manual pages are; man reads both.
set(man_page ${CMAKE_BINARY_DIR}/packaging/torvane.1)
find_program(TORVANE_GZIP gzip)
if(TORVANE_GZIP)
    add_custom_command(OUTPUT ${man_page}.gz
        COMMAND ${TORVANE_GZIP} -9 -n -k -f ${man_page}
        DEPENDS ${man_page}
        VERBATIM)
    add_custom_target(torvane_manual ALL DEPENDS ${man_page}.gz)
    install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The program's picture: scalable, and rendered at the usual sizes for desktops that prefer
# bitmaps, when rsvg-convert (librsvg2-bin) is there to render it.
set(program_svg ${CMAKE_SOURCE_DIR}/src/gui/windows/icons/program.svg)
install(FILES ${program_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME torvane.svg)
find_program(TORVANE_RSVG_CONVERT rsvg-convert)
if(TORVANE_RSVG_CONVERT)
    set(icon_files)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/torvane.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${TORVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${program_svg}
            DEPENDS ${program_svg}
            VERBATIM)
        list(APPEND icon_files ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(torvane_icons ALL DEPENDS ${icon_files})
else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()
