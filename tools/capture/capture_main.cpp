// The program entry of every game's capture tool.
#include "tools/capture/capture_run.h"

int main(int argc, char** argv) {
  return capture_main(argc, argv);
}
