# The reef presentation (included by reef/CMakeLists.txt after the `reef`
# library is defined): its drawing and the window caption join the library,
# so that `reef` holds the whole game; its tests get a program of their own;
# `marivell` is the library on the native platform.
#
# The caption, `game_caption`, is defined beside `game_render` in
# presentation.cpp: the platform entry's one reference into the game (the
# caption) then pulls the presentation and, through the records it reads,
# the rules with game_init and game_update out of the library in the
# linker's first pass over it, before the shell's loop asks for them.
set(REEF_DIR ${CMAKE_CURRENT_LIST_DIR})

target_sources(reef PRIVATE
  ${REEF_DIR}/presentation.cpp
  ${REEF_DIR}/draw_scenery.cpp
  ${REEF_DIR}/draw_fish.cpp
  ${REEF_DIR}/draw_world.cpp)

if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING)
  add_executable(reef_presentation_tests
    ${REEF_DIR}/tests/presentation_fixture.cpp
    ${REEF_DIR}/tests/presentation_frame_test.cpp
    ${REEF_DIR}/tests/presentation_scenery_test.cpp
    ${REEF_DIR}/tests/presentation_fish_test.cpp
    ${REEF_DIR}/tests/presentation_world_test.cpp
    ${REEF_DIR}/tests/presentation_screens_test.cpp)
  target_link_libraries(reef_presentation_tests PRIVATE reef shell_headless GTest::gtest_main)
  gtest_discover_tests(reef_presentation_tests TEST_PREFIX "reef_presentation.")
endif()

# The program: the platform's entry (WinMain or main, which runs
# shell_run(game_caption)) comes in as an object of the program itself.
if(TARGET shell_win32)
  add_executable(marivell WIN32 $<TARGET_OBJECTS:shell_win32_entry>)
  target_link_libraries(marivell PRIVATE reef shell_win32)
elseif(TARGET shell_sdl)
  add_executable(marivell $<TARGET_OBJECTS:shell_sdl_entry>)
  target_link_libraries(marivell PRIVATE reef shell_sdl)
endif()

# A short round played through real key presses on a virtual X display:
# start, swim, dash, pause, go on, Alt+F4 with exit code 0. The Windows
# build runs the same script under Wine:
#   reef/tests/play_test.sh build/windows/reef/marivell.exe WORKDIR wine
if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING AND TARGET marivell)
  add_test(NAME reef_play.sdl
    COMMAND bash ${REEF_DIR}/tests/play_test.sh $<TARGET_FILE:marivell>
      ${CMAKE_CURRENT_BINARY_DIR}/play)
  # Sanitizer builds: SDL keeps its D-Bus connection until the process ends.
  set_tests_properties(reef_play.sdl PROPERTIES TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sdl/lsan.supp")
endif()

# The autopilot that records the capture scripts in reef/captures (Linux),
# and the check that each script still plays its scene with today's world.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  add_executable(reef_autopilot ${REEF_DIR}/captures/autopilot.cpp)
  target_link_libraries(reef_autopilot PRIVATE reef shell_headless)
  # A check of the recorded rounds, not of memory: sanitizer builds skip
  # it (replaying the long rounds there outlasts any sensible time-out).
  if(HALVOK_TESTS AND NOT HALVOK_SANITIZE)
    add_test(NAME reef_captures.current
      COMMAND bash ${REEF_DIR}/captures/check $<TARGET_FILE:reef_autopilot>)
    set_tests_properties(reef_captures.current PROPERTIES TIMEOUT 120)
  endif()
endif()
