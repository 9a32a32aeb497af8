// The push path's seam calls for a platform whose audio device pulls its
// samples through audio_pull (SDL, the browser): the shell starts no output
// thread there, so none of these is ever called, and each does nothing.
#include "shell/platform/audio_sink.h"
#include "shell/platform/system.h"

void platform_audio_prepare(int index, int16_t* samples) {
  (void)index;
  (void)samples;
}
void platform_audio_write(int index) {
  (void)index;
}
bool platform_audio_done(int index) {
  (void)index;
  return false;
}
void platform_audio_clear_done(int index) {
  (void)index;
}
void platform_audio_wait(uint32_t ms) {
  (void)ms;
}
void platform_thread_start(int (*body)()) {
  (void)body;
}
void platform_thread_join() {}
