// No allocation after start-up: every operator new and every malloc of the
// program is counted (both are replaced here, which is why this test is a
// program of its own), and thousands of steps, frames and mixed blocks of
// the game, with random play, faults and restarts, must not make one.
//
// Under the address or thread sanitizer, which bring their own allocator,
// only operator new is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "harness/harness.h"
#include "harness/model.h"

namespace {

struct AllocationCount {
  std::atomic<bool> counting;
  std::atomic<long long> total;
  std::atomic<long long> by_phase[PHASE_COUNT];
  // The first one counted: its size, phase and caller.
  std::atomic<long long> first_size;
  std::atomic<int> first_phase;
  std::atomic<void*> first_caller;
};
AllocationCount allocations;

inline void note(size_t size, void* caller) {
  if (!allocations.counting.load(std::memory_order_relaxed)) return;
  const int phase = harness.phase >= 0 && harness.phase < PHASE_COUNT ? harness.phase : 0;
  if (allocations.total.fetch_add(1) == 0) {
    allocations.first_size.store((long long)size);
    allocations.first_phase.store(phase);
    allocations.first_caller.store(caller);
  }
  allocations.by_phase[phase].fetch_add(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The memory itself: glibc's allocator, reached past the counted malloc
// below (so that an operator new counts once), or the sanitizer's.

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define COUNT_MALLOC 1
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t align, size_t size);
void __libc_free(void* p);
}
static void* raw_alloc(size_t size) {
  return __libc_malloc(size);
}
static void* raw_aligned(size_t align, size_t size) {
  return __libc_memalign(align, size);
}
static void raw_free(void* p) {
  __libc_free(p);
}
#else
#define COUNT_MALLOC 0
static void* raw_alloc(size_t size) {
  return std::malloc(size);
}
static void* raw_aligned(size_t align, size_t size) {
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
static void raw_free(void* p) {
  std::free(p);
}
#endif

// ---------------------------------------------------------------------------
// operator new and delete, all forms.

static void* new_block(size_t size, void* caller) {
  note(size, caller);
  void* p = raw_alloc(size != 0 ? size : 1);
  if (p == nullptr) std::abort();
  return p;
}

static void* new_aligned(size_t size, std::align_val_t align, void* caller) {
  note(size, caller);
  void* p = raw_aligned((size_t)align, size != 0 ? size : 1);
  if (p == nullptr) std::abort();
  return p;
}

void* operator new(size_t size) {
  return new_block(size, __builtin_return_address(0));
}
void* operator new[](size_t size) {
  return new_block(size, __builtin_return_address(0));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return new_block(size, __builtin_return_address(0));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return new_block(size, __builtin_return_address(0));
}
void* operator new(size_t size, std::align_val_t align) {
  return new_aligned(size, align, __builtin_return_address(0));
}
void* operator new[](size_t size, std::align_val_t align) {
  return new_aligned(size, align, __builtin_return_address(0));
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return new_aligned(size, align, __builtin_return_address(0));
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return new_aligned(size, align, __builtin_return_address(0));
}
void operator delete(void* p) noexcept {
  raw_free(p);
}
void operator delete[](void* p) noexcept {
  raw_free(p);
}
void operator delete(void* p, size_t) noexcept {
  raw_free(p);
}
void operator delete[](void* p, size_t) noexcept {
  raw_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  raw_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  raw_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  raw_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  raw_free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  raw_free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  raw_free(p);
}

// ---------------------------------------------------------------------------
// The C allocator, counted on its way to glibc's own (which stays in charge
// of the memory). Left alone under the sanitizers.

#if COUNT_MALLOC
extern "C" {
void* malloc(size_t size) noexcept {
  note(size, __builtin_return_address(0));
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  note(count * size, __builtin_return_address(0));
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
  note(size, __builtin_return_address(0));
  return __libc_realloc(p, size);
}
void* memalign(size_t align, size_t size) noexcept {
  note(size, __builtin_return_address(0));
  return __libc_memalign(align, size);
}
void* aligned_alloc(size_t align, size_t size) noexcept {
  note(size, __builtin_return_address(0));
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, size_t align, size_t size) noexcept {
  note(size, __builtin_return_address(0));
  void* p = __libc_memalign(align, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) noexcept {
  __libc_free(p);
}
}
#endif

// ---------------------------------------------------------------------------

namespace {

const char* const PHASE_NAMES[PHASE_COUNT] = {"loop", "step", "frame", "audio"};

std::string describe() {
  char text[256];
  std::snprintf(text, sizeof text,
                "%lld allocations (loop %lld, step %lld, frame %lld, audio %lld); the first of "
                "%lld bytes in the %s phase, called from %p",
                allocations.total.load(), allocations.by_phase[0].load(),
                allocations.by_phase[1].load(), allocations.by_phase[2].load(),
                allocations.by_phase[3].load(), allocations.first_size.load(),
                PHASE_NAMES[allocations.first_phase.load()], allocations.first_caller.load());
  return text;
}

void count_from_now() {
  allocations.total.store(0);
  for (auto& n : allocations.by_phase) n.store(0);
  allocations.counting.store(true);
}

struct AllocCase {
  const char* name;
  bool threads;
  double minutes;
};

class AllocationTest : public ::testing::TestWithParam<AllocCase> {};

// Where the counter's own test keeps what it allocated, so that the
// compiler cannot leave the allocations out.
int* volatile kept_int;
void* volatile kept_block;

TEST(AllocationCounter, SeesAnAllocation) {
  count_from_now();
  kept_int = new int(3);
  kept_block = std::malloc(16);
  allocations.counting.store(false);
  delete kept_int;
  std::free(kept_block);
#if COUNT_MALLOC
  EXPECT_EQ(allocations.total.load(), 2);
#else
  EXPECT_EQ(allocations.total.load(), 1);
#endif
}

TEST_P(AllocationTest, NoneAfterStartUp) {
  const AllocCase& c = GetParam();
  HarnessOptions o = harness_default_options();
  o.seed = 977;
  o.threads = c.threads;
  harness_setup(o);
  ASSERT_TRUE(harness_start());
  harness_play(1.0);  // start-up is over with the first frames

  count_from_now();
  harness_play(c.minutes * 60.0);
  allocations.counting.store(false);
  harness_stop();

  EXPECT_FALSE(harness.failed) << "step " << harness.failed_step << ": " << harness.failure;
  EXPECT_GE(harness.steps, (long long)(c.minutes * 3600.0));
  if (!c.threads) {
    // Fewer than 43 a second: the fault script stalls the sound card now and then.
    EXPECT_GE(harness.blocks_mixed, (long long)(c.minutes * 60.0 * 20.0));
  }
  EXPECT_EQ(allocations.total.load(), 0)
      << describe() << " over " << harness.steps << " steps, " << harness.renders << " frames and "
      << harness.blocks_mixed << " blocks";
}

INSTANTIATE_TEST_SUITE_P(Runs, AllocationTest,
                         ::testing::Values(AllocCase{"MainThreadAudio", false, 10.0},
                                           AllocCase{"AudioThread", true, 3.0}),
                         [](const ::testing::TestParamInfo<AllocCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
