# The flight presentation (included by flight/CMakeLists.txt after the
# `flight` library is defined): the camera matrices, the world pass and the
# HUD join the library and their tests get a program of their own. Beside
# them: the world's
# 3D path proved on the OpenGL renderer (flight_gl_tests, and the Windows
# backend's still scene as a capture program for the frame-for-frame
# comparison with Direct3D 9), the autopilot that records the capture
# scripts, and a short played flight on a virtual display.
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

# The Windows backend's still 3D scene (tests/win32/win32_scene_probe.cpp)
# as a capture program drawn by the OpenGL renderer, to hold against the
# Direct3D 9 frame of the very same scene under Wine
# (flight/tests/cross_backend_3d.sh). The probe's own main() is renamed out
# of the way; the capture tool's runs its descriptor, scene_probe.
if(NOT CMAKE_CROSSCOMPILING AND TARGET shell_gl)
  add_library(scene_probe_game STATIC ${PROJECT_SOURCE_DIR}/tests/win32/win32_scene_probe.cpp)
  target_compile_definitions(scene_probe_game PRIVATE main=scene_probe_own_main)
  target_link_libraries(scene_probe_game PUBLIC shell)
  add_executable(scene_probe_capture ${PROJECT_SOURCE_DIR}/tools/capture/capture_main.cpp)
  target_compile_definitions(scene_probe_capture PRIVATE HALVOK_GAME_DESCRIPTOR=scene_probe)
  target_include_directories(scene_probe_capture PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(scene_probe_capture PRIVATE scene_probe_game capture_run)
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
  set_tests_properties(flight_play.sdl PROPERTIES TIMEOUT 120 ENVIRONMENT
    "LP_NUM_THREADS=2;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sdl/lsan.supp")
endif()

# Direct3D 9 against OpenGL, frame for frame, when a Windows build is at
# hand (-DHALVOK_WINDOWS_BUILD=build/windows); needs wine as well.
set(HALVOK_WINDOWS_BUILD "" CACHE PATH "Windows build tree to compare 3D frames with")
if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING AND HALVOK_WINDOWS_BUILD AND TARGET scene_probe_capture)
  add_test(NAME flight_cross_backend_3d
    COMMAND bash ${FLIGHT_DIR}/tests/cross_backend_3d.sh ${HALVOK_WINDOWS_BUILD}
      ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/cross_backend_3d)
  set_tests_properties(flight_cross_backend_3d PROPERTIES TIMEOUT 1800)
endif()
