# How games and backends join the build (included by the top-level
# CMakeLists.txt before anything else is defined).
#
# A game is a folder named in HALVOK_GAME_DIRS (the top-level
# CMakeLists.txt), holding everything the game owns: a library that defines
# one GameDescriptor (shell/game.h), and one line in its own CMakeLists.txt
# naming the files of the folder each tool and test takes:
#
#   halvok_add_game(<name> LIBRARY <library> DESCRIPTOR <symbol>
#                                 (<library> named otherwise than <name>,
#                                 which is the program's name)
#     CAPTURES <folder>           its capture scripts (NAME.txt, at least
#                                 one) and their sound's hashes
#                                 (wav_hashes.list, tests/captures)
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
#     [STATE <expression> <header>]  its state (0 the title, 1 a round,
#                                 2 paused, then its own), an expression of
#                                 any integer or enum type declared by
#                                 <header> (a variable, a record's field, a
#                                 call): the program's halvok_game_state()
#                                 returns it as an int, which the browser
#                                 page exports (Module._halvok_game_state)
#                                 to its play test
#     [ICON <source>]             its icon program's main (tools/icon)
#     [PAD_PLAY <source> <shot>]  its round played by a virtual pad
#                                 (tests/sdl/pad_play.h) and the screenshot
#                                 of the round before the pause
#     [TOUCH_HINT <text>]         what a second finger does, as the browser
#                                 page tells touch players on the title
#     [PACKAGE <product> <description>])  shipped: installed, in the
#                                 packages, and on Windows with its icon and
#                                 version resource; the game's packaging/
#                                 folder holds its menu entry (NAME.desktop),
#                                 manual page (NAME.6.in) and the controls
#                                 for the Windows zip's README
#                                 (controls.txt)
#
# and gets, as far as the build has what each needs:
#   <name>                the program on the build's platform (SDL2 on Linux,
#                         a windowed .exe on Windows)
#   <name>_capture        the capture tool (tools/capture)
#   <name>_sound          the capture run on the headless device (tests/captures)
#   <name>_soak, <name>_alloc_test, <name>_fault_tests   (harness/)
#   <name>_bench          (benchmarks/, with -DHALVOK_BENCHMARKS=ON)
#   <name>_icon           (tools/icon), <name>_pad_play (tests/sdl)
# and a line in the build folder's games.txt (halvok_write_games_list),
# from which the scripts take the games: the sound check, the frame checks,
# the browser play test, the display-loss test, the package and its test.
# The folders that make the tools go over halvok_games().

function(halvok_add_game name)
  cmake_parse_arguments(PARSE_ARGV 1 GAME ""
    "LIBRARY;DESCRIPTOR;CAPTURES;PLAY_TEST;SOAK_MODEL;ICON;TOUCH_HINT"
    "SCENES;SOAK_SEEDS;FAULT_TESTS;BENCHMARK;PACKAGE;PAD_PLAY;STATE")
  if(NOT GAME_LIBRARY OR NOT GAME_DESCRIPTOR)
    message(FATAL_ERROR "halvok_add_game(${name}): LIBRARY and DESCRIPTOR are required")
  endif()
  if(GAME_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "halvok_add_game(${name}): unknown arguments ${GAME_UNPARSED_ARGUMENTS}")
  endif()
  # Every game's sound and pictures are held to its capture scripts.
  # The program takes the game's name.
  if(GAME_LIBRARY STREQUAL name)
    message(FATAL_ERROR "halvok_add_game(${name}): LIBRARY ${name}: the library needs a name of "
      "its own, since ${name} is the game's program (for example ${name}_world)")
  endif()
  list(LENGTH GAME_PAD_PLAY pad_play_values)
  if(GAME_PAD_PLAY AND NOT pad_play_values EQUAL 2)
    message(FATAL_ERROR "halvok_add_game(${name}): PAD_PLAY takes the source and the name of "
      "the screenshot of the round before the pause, not '${GAME_PAD_PLAY}'")
  endif()
  list(LENGTH GAME_STATE state_values)
  if(GAME_STATE AND NOT state_values EQUAL 2)
    message(FATAL_ERROR "halvok_add_game(${name}): STATE takes an expression and the header "
      "that declares what it reads (STATE game_state ${name}/world.h), not '${GAME_STATE}'")
  endif()
  if(NOT GAME_CAPTURES)
    message(FATAL_ERROR "halvok_add_game(${name}): CAPTURES is required: the folder of its "
      "capture scripts, which the sound and frame checks play")
  endif()
  if(NOT IS_DIRECTORY ${GAME_CAPTURES})
    message(FATAL_ERROR "halvok_add_game(${name}): CAPTURES folder '${GAME_CAPTURES}' not found")
  endif()
  file(GLOB capture_scripts ${GAME_CAPTURES}/*.txt)
  if(NOT capture_scripts)
    message(FATAL_ERROR "halvok_add_game(${name}): no capture script (NAME.txt) in "
      "'${GAME_CAPTURES}'")
  endif()
  set_property(GLOBAL APPEND PROPERTY HALVOK_GAMES ${name})
  # The game's folder, which holds what it owns (packaging/ among it).
  set_property(GLOBAL PROPERTY HALVOK_GAME_${name}_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(key LIBRARY DESCRIPTOR CAPTURES PLAY_TEST SOAK_MODEL PACKAGE SCENES SOAK_SEEDS
      FAULT_TESTS BENCHMARK STATE ICON PAD_PLAY TOUCH_HINT)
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
    # The state as the program's halvok_game_state(), whatever its type.
    set(state_symbols "")
    if(GAME_STATE)
      list(GET GAME_STATE 0 state_expression)
      list(GET GAME_STATE 1 state_header)
      set(state_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_state.cpp)
      file(CONFIGURE OUTPUT ${state_source} CONTENT "\
// ${name}'s state for the page and its tests (halvok_add_game's STATE).
#include \"${state_header}\"

extern \"C\" int halvok_game_state();
extern \"C\" int halvok_game_state() {
  return (int)(${state_expression});
}
")
      target_sources(${name} PRIVATE ${state_source})
      target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
      list(APPEND state_symbols halvok_game_state)
      # A state that is a plain int32 variable is readable by its address
      # as well (Module._NAME), as pages of earlier builds had it.
      if(state_expression MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        list(APPEND state_symbols ${state_expression})
      endif()
    endif()
    # A platform may make more of a program (the browser's page around it):
    # halvok_platform_program(<target> <title>), defined in its folder.
    if(COMMAND halvok_platform_program)
      list(GET GAME_PACKAGE 0 title)
      if(NOT title)
        set(title ${name})
      endif()
      halvok_platform_program(${name} ${title} "${state_symbols}")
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
# scripts that go over every game (scripts/test, tests/captures,
# tests/fidelity, tests/web, tests/package, scripts/package):
#   NAME|PROGRAM|CAPTURES|PLAY_TEST|SCENE SCENE ...|STATE|PRODUCT
# PROGRAM is the game's program within the build folder (empty where the
# build has no platform); NAME's capture tool is tools/capture/NAME_capture
# (.exe in a Windows build); STATE the game's state expression and its
# header (empty for none: no state on the page); PRODUCT the shipped game's product name
# (its window's caption; empty for a game that is not shipped).
function(halvok_write_games_list)
  halvok_games(games)
  set(text "# The games of this build (cmake/halvok_game.cmake): "
    "NAME|PROGRAM|CAPTURES|PLAY_TEST|SCENES|STATE|PRODUCT\n")
  string(CONCAT text ${text})
  foreach(name ${games})
    halvok_game_get(${name} PROGRAM program)
    halvok_game_get(${name} CAPTURES captures)
    halvok_game_get(${name} PLAY_TEST play)
    halvok_game_get(${name} SCENES scenes)
    halvok_game_get(${name} STATE state)
    list(JOIN state " " state)
    halvok_game_get(${name} PACKAGE package)
    set(product "")
    if(package)
      list(GET package 0 product)
    endif()
    string(REPLACE ";" " " scenes "${scenes}")
    string(APPEND text "${name}|${program}|${captures}|${play}|${scenes}|${state}|${product}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/games.txt.new "${text}")
  configure_file(${PROJECT_BINARY_DIR}/games.txt.new ${PROJECT_BINARY_DIR}/games.txt COPYONLY)
  file(REMOVE ${PROJECT_BINARY_DIR}/games.txt.new)
endfunction()
