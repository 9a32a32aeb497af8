# The reef presentation (included by reef/CMakeLists.txt after the `reef`
# library is defined): its drawing joins the library, so that `reef` holds
# the whole game; its tests get a program of their own.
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

# A short round played through real key presses on a virtual X display:
# start, swim, dash, pause, go on, Alt+F4 with exit code 0. The Windows
# build runs the same script under Wine:
#   reef/tests/play_test.sh build/windows/reef/marivell.exe WORKDIR wine
if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING AND TARGET marivell)
  add_test(NAME reef_play.sdl
    COMMAND bash ${REEF_DIR}/tests/play_test.sh $<TARGET_FILE:marivell>
      ${CMAKE_CURRENT_BINARY_DIR}/play)
  # Sanitizer builds: SDL keeps its D-Bus connection until the process ends.
  set_tests_properties(reef_play.sdl PROPERTIES TIMEOUT 300 RESOURCE_LOCK x_display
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
