// Runs a program and checks its peak resident memory: the largest resident
// set the kernel saw for it, as wait4 reports, so that no sampling can miss
// a peak.
//
// usage: peak_rss MAX_MB PROGRAM [ARGS...]
// Prints the figure; exit code 0 when the program exited 0 and stayed below
// MAX_MB megabytes (MB of 2^20 bytes), 1 when it did not, 2 on bad usage.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  char* end = nullptr;
  const long max_mb = argc >= 3 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc < 3 || end == argv[1] || *end != '\0' || max_mb <= 0) {
    std::fprintf(stderr, "usage: peak_rss MAX_MB PROGRAM [ARGS...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "peak_rss: fork: %s\n", std::strerror(errno));
    return 1;
  }
  if (child == 0) {
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "peak_rss: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  pid_t got;
  do {
    got = wait4(child, &status, 0, &usage);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    std::fprintf(stderr, "peak_rss: wait4: %s\n", std::strerror(errno));
    return 1;
  }
  const long peak_mb = usage.ru_maxrss / 1024;  // kilobytes on Linux
  std::printf("peak resident set: %ld MB (bound %ld MB)\n", peak_mb, max_mb);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "peak_rss: %s did not exit 0 (status %d)\n", argv[2], status);
    return 1;
  }
  if (peak_mb >= max_mb) {
    std::fprintf(stderr, "peak_rss: %s took %ld MB, the bound is %ld MB\n", argv[2], peak_mb,
                 max_mb);
    return 1;
  }
  return 0;
}
