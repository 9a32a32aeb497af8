// A float converted to an int it cannot hold: undefined behaviour that a
// sanitizer build must stop at, since the games convert floats to ints for
// every colour byte, grid cell and heightmap index. Run by the test command
// only in a build with float-to-integer checks, where it must abort with the
// sanitizer's report; anywhere else it proves nothing and is not built.
#include <cstdio>

int main(int argc, char**) {
  volatile float big = 3.0e9f * (float)argc;
  volatile int truncated = (int)big;
  std::printf("converted to %d\n", truncated);
  return 0;
}
