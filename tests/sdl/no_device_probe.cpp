// The test card on the SDL platform with every device creation attempt
// refused (the backend's test hook), run as the real program is: start-up
// shows the failure and the program ends with code 1.
#include "shell/platform/sdl/sdl_platform.h"
#include "shell/shell.h"
#include "testcard/testcard.h"

static bool refuse(const PresentParams&) {
  return false;
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  sdl_test_hooks.device_attempt = refuse;
  const int code = shell_run(&testcard_game);
  sdl_shutdown();
  return code;
}
