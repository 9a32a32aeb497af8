// The test card on the SDL platform, run as the real program is, that
// prints on exit how evenly its frames were presented: the intervals between
// the presents of the run's last frames, which the backend reports to the
// probe's ring through its test hook.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "shell/platform.h"
#include "shell/platform/sdl/sdl_platform.h"
#include "shell/shell.h"
#include "testcard/testcard.h"

namespace {

// The counter values of the last FRAME_LOG presents, in a fixed ring.
const int FRAME_LOG = 4096;
uint64_t present_ring[FRAME_LOG];
long long presents = 0;

void presented(uint64_t counter) {
  present_ring[presents % FRAME_LOG] = counter;
  presents++;
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  sdl_test_hooks.presented = presented;
  const int code = shell_run(&testcard_game);
  const int n = (int)(presents < FRAME_LOG ? presents : FRAME_LOG);
  const double tick_ms = 1000.0 / (double)platform_counter_frequency();
  std::vector<double> gaps;
  for (int i = 1; i < n; ++i) {
    const uint64_t before = present_ring[(presents - n + i - 1) % FRAME_LOG];
    const uint64_t after = present_ring[(presents - n + i) % FRAME_LOG];
    gaps.push_back((double)(after - before) * tick_ms);
  }
  std::printf("frames %lld\n", presents);
  if (!gaps.empty()) {
    double sum = 0.0;
    for (double g : gaps) sum += g;
    const double mean = sum / (double)gaps.size();
    double var = 0.0;
    for (double g : gaps) var += (g - mean) * (g - mean);
    const double sd = std::sqrt(var / (double)gaps.size());
    std::sort(gaps.begin(), gaps.end());
    const auto pct = [&](double p) { return gaps[(size_t)(p * (double)(gaps.size() - 1) + 0.5)]; };
    std::printf(
        "interval_ms mean %.3f sd %.3f min %.3f p50 %.3f p95 %.3f p99 %.3f max %.3f fps %.2f\n",
        mean, sd, gaps.front(), pct(0.5), pct(0.95), pct(0.99), gaps.back(), 1000.0 / mean);
  }
  sdl_shutdown();
  return code;
}
