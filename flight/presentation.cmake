# The flight presentation (included by flight/CMakeLists.txt after the
# `flight` library is defined): the camera matrices, the world pass and the
# HUD join the library and their tests get a program of their own. Beside
# them: the world's 3D path proved on the OpenGL renderer (flight_gl_tests),
# the autopilot that records the capture scripts, and a short played flight
# on a virtual display.
set(FLIGHT_DIR ${CMAKE_CURRENT_LIST_DIR})

target_sources(flight PRIVATE
  ${FLIGHT_DIR}/camera_matrices.cpp
  ${FLIGHT_DIR}/draw_world.cpp
  ${FLIGHT_DIR}/hud.cpp)

if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING)
  add_executable(flight_presentation_tests
    ${FLIGHT_DIR}/tests/presentation_fixture.cpp
    ${FLIGHT_DIR}/tests/presentation_camera_test.cpp
    ${FLIGHT_DIR}/tests/presentation_world_test.cpp
    ${FLIGHT_DIR}/tests/presentation_hud_test.cpp)
  target_link_libraries(flight_presentation_tests PRIVATE flight shell_headless GTest::gtest_main)
  gtest_discover_tests(flight_presentation_tests TEST_PREFIX "flight.")
endif()

# The world's 3D services on the OpenGL renderer, read back from the capture
# tool's EGL device (tools/capture, defined later; the names resolve when
# the build is generated) on OpenGL 3.3 core and OpenGL ES 3.0.
if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING AND TARGET shell_gl)
  add_executable(flight_gl_tests ${FLIGHT_DIR}/tests/gl_render3d_test.cpp)
  target_link_libraries(flight_gl_tests PRIVATE flight capture_support GTest::gtest_main)
  gtest_discover_tests(flight_gl_tests TEST_PREFIX "flight_gl." DISCOVERY_TIMEOUT 60)
endif()

# The autopilot that records the capture scripts in flight/captures (Linux),
# and the check that each script still flies its scene with today's world.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  add_executable(flight_autopilot ${FLIGHT_DIR}/captures/autopilot.cpp)
  target_link_libraries(flight_autopilot PRIVATE flight shell_headless)
  # A check of the recorded rounds, not of memory: sanitizer builds skip
  # it (replaying the long rounds there outlasts any sensible time-out).
  if(HALVOK_TESTS AND NOT HALVOK_SANITIZE)
    add_test(NAME flight_captures.current
      COMMAND bash ${FLIGHT_DIR}/captures/check $<TARGET_FILE:flight_autopilot>)
    set_tests_properties(flight_captures.current PROPERTIES TIMEOUT 120)
  endif()
endif()

# A short flight through real key presses on a virtual X display: take-off,
# climb and turn, boost, pause, fly on, Alt+F4 with exit code 0. The Windows
# build runs the same script under Wine:
#   flight/tests/play_test.sh build/windows/flight/orivane.exe WORKDIR wine
if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING AND TARGET orivane)
  add_test(NAME flight_play.sdl
    COMMAND bash ${FLIGHT_DIR}/tests/play_test.sh $<TARGET_FILE:orivane>
      ${CMAKE_CURRENT_BINARY_DIR}/play)
  # Sanitizer builds: SDL keeps its D-Bus connection until the process ends.
  set_tests_properties(flight_play.sdl PROPERTIES TIMEOUT 300 RESOURCE_LOCK x_display ENVIRONMENT
    "LP_NUM_THREADS=2;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sdl/lsan.supp")
endif()
