# What a player installs, and the packages made of it (included at the end
# of the top-level CMakeLists.txt, once every program is defined): every
# game registered with a PACKAGE (cmake/halvok_game.cmake), with its menu
# entry, manual page and controls from its own packaging/ folder; the
# package's own texts (its name, description, copyright, changelog, the
# frame of the zip's README) from packaging/. For the two games of this
# package:
#
# Linux (`cmake --install`, and the Debian package through CPack's DEB
# generator, prefix /usr):
#   bin/marivell, bin/orivane (games/ in the Debian package, where Debian
#     keeps games: scripts/package sets CMAKE_INSTALL_BINDIR=games)
#   share/applications/marivell.desktop, orivane.desktop
#   share/icons/hicolor/SIZExSIZE/apps/marivell.png, orivane.png (16 to 256)
#   share/man/man6/marivell.6.gz, orivane.6.gz
#   share/doc/marivell-orivane/README (the player's), copyright, changelog.gz
# Windows (the zip, through CPack's ZIP generator), in one folder:
#   marivell.exe, orivane.exe (each with its icon, DPI-aware manifest and
#     version resource),
#   README.txt (the controls)
#
# scripts/package makes both into dist/.
include(GNUInstallDirs)

set(HALVOK_PACKAGE_NAME marivell-orivane)
set(HALVOK_PACKAGE_MAINTAINER "Marivell and Orivane maintainers <maintainers@marivell-orivane.example>"
  CACHE STRING "The Debian package's Maintainer field: Name <address>")
set(HALVOK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The shipped programs: the games registered with a PACKAGE entry
# (cmake/halvok_game.cmake), each with its product name and description.
set(halvok_programs)
halvok_games(halvok_registered_games)
foreach(program ${halvok_registered_games})
  halvok_game_get(${program} PACKAGE package)
  if(package AND TARGET ${program})
    list(APPEND halvok_programs ${program})
    list(GET package 0 caption_${program})
    list(GET package 1 description_${program})
    halvok_game_get(${program} DIR dir_${program})
  endif()
endforeach()

# ---------------------------------------------------------------------------
# Windows: the resources of each program, and the zip's layout.

if(WIN32 AND halvok_programs)
  enable_language(RC)
  # The icons are drawn by the games through the OpenGL renderer, which the
  # cross build cannot run: it takes the .ico files a Linux build made
  # (build/linux/icons; scripts/test and scripts/package build Linux first).
  set(HALVOK_ICON_DIR "" CACHE PATH
    "Folder with each shipped game's NAME.ico from a Linux build (its icons/ folder)")
  foreach(program ${halvok_programs})
    set(RC_PROGRAM ${program})
    set(RC_DESCRIPTION "${description_${program}}")
    set(RC_CAPTION "${caption_${program}}")
    set(icon "${HALVOK_ICON_DIR}/${program}.ico")
    set(rc "${PROJECT_BINARY_DIR}/packaging/${program}.rc")
    # Every program has the same manifest (packaging/windows/program.manifest).
    set(RC_MANIFEST "${HALVOK_PACKAGING_DIR}/windows/program.manifest")
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${RC_MANIFEST}")
    if(HALVOK_ICON_DIR AND EXISTS "${icon}")
      set(RC_ICON_LINE "1 ICON \"${icon}\"")
      set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${icon};${RC_MANIFEST}")
    else()
      set(RC_ICON_LINE "// No icon: no HALVOK_ICON_DIR with ${program}.ico at configure time.")
      message(STATUS "${program}.exe has no icon: set HALVOK_ICON_DIR to a Linux build's icons "
        "folder (build/linux/icons) to give it one")
    endif()
    configure_file(${HALVOK_PACKAGING_DIR}/windows/program.rc.in ${rc} @ONLY)
    target_sources(${program} PRIVATE ${rc})
    # MSVC's linker would embed a manifest of its own under the same name.
    if(MSVC)
      target_link_options(${program} PRIVATE /MANIFEST:NO)
    endif()
  endforeach()

  install(TARGETS ${halvok_programs} RUNTIME DESTINATION .)
  # The README: each shipped game's controls (its packaging/controls.txt)
  # in the order the games were registered, one empty line apart. Notepad
  # and every Windows reader take CRLF line ends.
  set(HALVOK_CONTROLS "")
  foreach(program ${halvok_programs})
    file(READ ${dir_${program}}/packaging/controls.txt controls)
    if(HALVOK_CONTROLS)
      string(APPEND HALVOK_CONTROLS "\n")
    endif()
    string(APPEND HALVOK_CONTROLS "${controls}")
  endforeach()
  # configure_file gives its own lines CRLF, not those of a value.
  string(REPLACE "\n" "\r\n" HALVOK_CONTROLS "${HALVOK_CONTROLS}")
  configure_file(${HALVOK_PACKAGING_DIR}/controls.txt.in
    ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
endif()

# ---------------------------------------------------------------------------
# Linux: programs, menu entries, icons, manual pages, documents.

if(NOT WIN32 AND halvok_programs)
  set(HALVOK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${HALVOK_PACKAGE_NAME})
  install(TARGETS ${halvok_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Manual pages and the changelog, compressed as Debian has them: gzip
  # without a name or time stamp, so that the same sources give the same
  # files.
  set(gz_outputs)
  foreach(program ${halvok_programs})
    install(FILES ${dir_${program}}/packaging/${program}.desktop
      DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${dir_${program}}/packaging/${program}.6.in
      ${PROJECT_BINARY_DIR}/packaging/${program}.6 @ONLY)
    list(APPEND gz_outputs ${PROJECT_BINARY_DIR}/packaging/${program}.6)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${program}.6.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endforeach()
  configure_file(${HALVOK_PACKAGING_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
    @ONLY)
  list(APPEND gz_outputs ${PROJECT_BINARY_DIR}/packaging/changelog)
  set(gz_files)
  foreach(file ${gz_outputs})
    add_custom_command(OUTPUT ${file}.gz
      COMMAND gzip -9 -n -c ${file} > ${file}.gz
      DEPENDS ${file}
      COMMENT "Compressing ${file}")
    list(APPEND gz_files ${file}.gz)
  endforeach()
  add_custom_target(packaging_files ALL DEPENDS ${gz_files})

  # The player's README (how to start, the controls, the exit codes); the
  # developers' README.md stays in the source.
  configure_file(${HALVOK_PACKAGING_DIR}/README.in ${PROJECT_BINARY_DIR}/packaging/README @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README ${HALVOK_PACKAGING_DIR}/copyright
    ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${HALVOK_DOC_DIR})

  # The icons, when this build draws them (not in sanitizer builds).
  if(HALVOK_ICONS_DIR)
    foreach(size 16 24 32 48 64 128 256)
      foreach(program ${halvok_programs})
        install(FILES ${HALVOK_ICONS_DIR}/${size}x${size}/apps/${program}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
      endforeach()
    endforeach()
  endif()
endif()

# ---------------------------------------------------------------------------
# CPack: the Debian package on Linux, the zip on Windows.

set(CPACK_PACKAGE_NAME ${HALVOK_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Marivell and Orivane developers")
set(CPACK_PACKAGE_CONTACT "${HALVOK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two small arcade games: a reef fish and a paper plane")
# The long description as Debian shows it: lines under 80 characters, an
# empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION "Marivell is a single-screen reef. You are a small glowing fish: eat food
motes and smaller fish, flee bigger ones, keep clear of the stinging
jellies, and grow until you reach full glow and the reef is lit.

Orivane is a paper plane flown in true 3D over a generated island. Pass
twenty rings in order against a clock that every ring tops up, without
touching the sea or the hills.

Both games run full screen on OpenGL 3.3, make every picture and sound
while they run, and read and write no file.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${HALVOK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HALVOK_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps finds the libraries the programs link (SDL2, the C and
  # C++ runtimes); OpenGL itself is loaded by SDL at run time, so it is
  # named here, with Mesa's drivers recommended for machines without one.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
endif()
include(CPack)
