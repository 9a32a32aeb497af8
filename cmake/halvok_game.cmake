# How games and backends join the build (included by the top-level
# CMakeLists.txt before anything else is defined).
#
# A game is a library that defines one GameDescriptor (shell/game.h) and one
# line in its own CMakeLists.txt:
#
#   halvok_add_game(<name> LIBRARY <library> DESCRIPTOR <symbol>
#     [CAPTURES <folder>]         its capture scripts (NAME.txt)
#     [SCENES <scene>...]         the scripts tests/fidelity/compare.sh holds
#                                 Direct3D 9 against OpenGL: NAME, NAME:EVERY
#                                 (a frame every EVERY steps too) or
#                                 NAME:EVERY:WxH (at that size); `*` stands for
#                                 every script of CAPTURES not named otherwise
#     [PLAY_TEST <script>]        a round played through real key presses
#                                 (scripts/test runs it under Wine)
#     [SOAK_MODEL <source>]       the game's half of the harness (harness/model.h)
#     [SOAK_SEEDS <seed>...]      the seeds of its soak tests
#     [FAULT_TESTS <source>...]   its fault tests on the harness
#     [BENCHMARK <source>...]     its Google Benchmark program
#     [STATE <variable>]          its state (an int32_t global: title, play,
#                                 pause ...), which the browser page makes
#                                 readable to its play test
#     [TOUCH_HINT <text>]         what a second finger does, as the browser
#                                 page tells touch players on the title
#     [PACKAGE <product> <description>])  shipped: installed, in the
#                                 packages, and on Windows with its icon and
#                                 version resource (packaging/ holds its menu
#                                 entry and manual page)
#
# and gets, as far as the build has what each needs:
#   <name>                the program on the build's platform (SDL2 on Linux,
#                         a windowed .exe on Windows)
#   <name>_capture        the capture tool (tools/capture)
#   <name>_sound          the capture run on the headless device (tests/captures)
#   <name>_soak, <name>_alloc_test, <name>_fault_tests   (harness/)
#   <name>_bench          (benchmarks/, with -DHALVOK_BENCHMARKS=ON)
# and a line in the build folder's games.txt (halvok_write_games_list).
# The folders that make the tools go over halvok_games().

function(halvok_add_game name)
  cmake_parse_arguments(PARSE_ARGV 1 GAME "" "LIBRARY;DESCRIPTOR;CAPTURES;PLAY_TEST;SOAK_MODEL;STATE;TOUCH_HINT"
    "SCENES;SOAK_SEEDS;FAULT_TESTS;BENCHMARK;PACKAGE")
  if(NOT GAME_LIBRARY OR NOT GAME_DESCRIPTOR)
    message(FATAL_ERROR "halvok_add_game(${name}): LIBRARY and DESCRIPTOR are required")
  endif()
  if(GAME_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "halvok_add_game(${name}): unknown arguments ${GAME_UNPARSED_ARGUMENTS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY HALVOK_GAMES ${name})
  foreach(key LIBRARY DESCRIPTOR CAPTURES PLAY_TEST SOAK_MODEL PACKAGE SCENES SOAK_SEEDS
      FAULT_TESTS BENCHMARK STATE TOUCH_HINT)
    set_property(GLOBAL PROPERTY HALVOK_GAME_${name}_${key} "${GAME_${key}}")
  endforeach()

  # The program: the game's descriptor handed to the platform's entry.
  # The platform's folder names its entry and library (HALVOK_PLATFORM);
  # a headless build has no program.
  if(HALVOK_PLATFORM_ENTRY)
    if(WIN32)
      add_executable(${name} WIN32 ${PROJECT_SOURCE_DIR}/shell/game_main.cpp)
    else()
      add_executable(${name} ${PROJECT_SOURCE_DIR}/shell/game_main.cpp)
    endif()
    target_link_libraries(${name} PRIVATE ${GAME_LIBRARY} ${HALVOK_PLATFORM_ENTRY}
      ${HALVOK_PLATFORM_LIBRARY})
    # A platform may make more of a program (the browser's page around it):
    # halvok_platform_program(<target> <title>), defined in its folder.
    if(COMMAND halvok_platform_program)
      list(GET GAME_PACKAGE 0 title)
      if(NOT title)
        set(title ${name})
      endif()
      halvok_platform_program(${name} ${title} "${GAME_STATE}")
    endif()
  endif()
  set(program "")
  if(TARGET ${name})
    target_compile_definitions(${name} PRIVATE HALVOK_GAME_DESCRIPTOR=${GAME_DESCRIPTOR})
    file(RELATIVE_PATH program ${PROJECT_BINARY_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/${name}${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  set_property(GLOBAL PROPERTY HALVOK_GAME_${name}_PROGRAM "${program}")
endfunction()

# The names of the registered games, in the order they were added.
function(halvok_games out)
  get_property(games GLOBAL PROPERTY HALVOK_GAMES)
  set(${out} ${games} PARENT_SCOPE)
endfunction()

# One value a game was registered with (a list for SCENES and the like).
function(halvok_game_get name key out)
  get_property(value GLOBAL PROPERTY HALVOK_GAME_${name}_${key})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A program of <name> for one tool: <source> compiled for it with the game's
# descriptor as HALVOK_GAME_DESCRIPTOR, linked with the game and <libraries>.
function(halvok_add_game_program program name source)
  halvok_game_get(${name} LIBRARY library)
  halvok_game_get(${name} DESCRIPTOR descriptor)
  add_executable(${program} ${source})
  target_compile_definitions(${program} PRIVATE HALVOK_GAME_DESCRIPTOR=${descriptor})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${program} PRIVATE ${library} ${ARGN})
endfunction()

# A backend's sources as objects of the programs that use it (see the
# top-level CMakeLists.txt): <name>_objects is compiled, <name> is linked.
# Options and libraries of the backend go on <name>_objects (PUBLIC to reach
# the programs).
function(halvok_add_backend name)
  add_library(${name}_objects OBJECT ${ARGN})
  target_link_libraries(${name}_objects PUBLIC shell)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${name}_objects $<TARGET_OBJECTS:${name}_objects>)
endfunction()

# games.txt in the build folder, one line per registered game, for the
# scripts that go over every game (scripts/test, tests/fidelity/compare.sh):
#   NAME|PROGRAM|CAPTURES|PLAY_TEST|SCENE SCENE ...
# PROGRAM is the game's program within the build folder (empty where the
# build has no platform); NAME's capture tool is tools/capture/NAME_capture
# (.exe in a Windows build).
function(halvok_write_games_list)
  halvok_games(games)
  set(text "# The games of this build (cmake/halvok_game.cmake): NAME|PROGRAM|CAPTURES|PLAY_TEST|SCENES\n")
  foreach(name ${games})
    halvok_game_get(${name} PROGRAM program)
    halvok_game_get(${name} CAPTURES captures)
    halvok_game_get(${name} PLAY_TEST play)
    halvok_game_get(${name} SCENES scenes)
    string(REPLACE ";" " " scenes "${scenes}")
    string(APPEND text "${name}|${program}|${captures}|${play}|${scenes}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/games.txt.new "${text}")
  configure_file(${PROJECT_BINARY_DIR}/games.txt.new ${PROJECT_BINARY_DIR}/games.txt COPYONLY)
  file(REMOVE ${PROJECT_BINARY_DIR}/games.txt.new)
endfunction()
