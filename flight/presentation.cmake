# The flight presentation (included by flight/CMakeLists.txt after the
# `flight` library is defined): the camera matrices, the world pass and the
# HUD join the library, their tests get a program of their own, and
# `orivane` is the library on the native platform.
#
# The window caption, flight/caption.cpp, is part of the library: whatever
# program names the caption (a platform's entry, the capture tool) also
# brings in the game's hooks with it (see the file). Test programs name no
# caption and may give hooks of their own.
set(FLIGHT_DIR ${CMAKE_CURRENT_LIST_DIR})

target_sources(flight PRIVATE
  ${FLIGHT_DIR}/camera_matrices.cpp
  ${FLIGHT_DIR}/draw_world.cpp
  ${FLIGHT_DIR}/hud.cpp
  ${FLIGHT_DIR}/caption.cpp)

if(HALVOK_TESTS AND NOT CMAKE_CROSSCOMPILING)
  add_executable(flight_presentation_tests
    ${FLIGHT_DIR}/tests/presentation_fixture.cpp
    ${FLIGHT_DIR}/tests/presentation_camera_test.cpp
    ${FLIGHT_DIR}/tests/presentation_world_test.cpp
    ${FLIGHT_DIR}/tests/presentation_hud_test.cpp)
  target_link_libraries(flight_presentation_tests PRIVATE flight shell_headless GTest::gtest_main)
  gtest_discover_tests(flight_presentation_tests TEST_PREFIX "flight.")
endif()

# The program: the platform's entry (WinMain, or main on SDL) comes in as
# an object of the program itself.
if(TARGET shell_win32)
  add_executable(orivane WIN32 $<TARGET_OBJECTS:shell_win32_entry>)
  target_link_libraries(orivane PRIVATE flight shell_win32)
elseif(TARGET shell_sdl)
  # Until the SDL backend carries the 3D services the program cannot link;
  # it is left out (with a note) rather than breaking the whole build.
  file(GLOB FLIGHT_SDL_SOURCES ${PROJECT_SOURCE_DIR}/shell/platform/sdl/*.cpp)
  set(FLIGHT_SDL_HAS_3D FALSE)
  foreach(f ${FLIGHT_SDL_SOURCES})
    file(STRINGS ${f} FLIGHT_SDL_3D REGEX "^void platform_draw_world_triangles\\(")
    if(FLIGHT_SDL_3D)
      set(FLIGHT_SDL_HAS_3D TRUE)
    endif()
  endforeach()
  if(FLIGHT_SDL_HAS_3D)
    add_executable(orivane $<TARGET_OBJECTS:shell_sdl_entry>)
    target_link_libraries(orivane PRIVATE flight shell_sdl)
  else()
    message(STATUS "orivane: the SDL backend has no 3D services yet; not built")
  endif()
endif()
