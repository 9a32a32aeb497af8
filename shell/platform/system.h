// The system seam: time, the window and its messages, and the one extra
// thread.
//
// What a backend owes: every function below, each one a system call or a
// short fixed sequence of them that reports what the system said. The loop's
// arithmetic (steps, clamp, pacing), the message rules (shell_key_down,
// shell_pointer, shell_close ... in shell/shell.h) and the window's size
// rules are the shell's: a backend turns each of its messages into one call
// of those rules and decides nothing itself.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Time.

uint64_t platform_counter();            // monotonic high-resolution counter
uint64_t platform_counter_frequency();  // its ticks per second
uint32_t platform_tick_count();         // milliseconds since boot (the seed)
void platform_sleep(uint32_t ms);
void platform_timer_period_begin();  // 1 ms scheduler resolution (may do nothing)
void platform_timer_period_end();

// ---------------------------------------------------------------------------
// Window and messages.

// The primary screen's size in pixels (may report 0 or less when unknown).
void platform_screen_size(int* w, int* h);
// Creates the borderless window at (0, 0) with the given size and shows it.
void platform_window_create(const char* caption, int w, int h);
// Moves and sizes the window to (0, 0, w, h) (display change).
void platform_window_set_size(int w, int h);
// Drains all pending messages; each one becomes a call of the shell's input
// rules (shell_key_down, shell_pointer, shell_close ...).
void platform_pump_messages();
// The window's client area in back-buffer pixels.
void platform_client_size(int* w, int* h);
void platform_message_box(const char* text, const char* caption);
void platform_capture_pointer(bool on);
void platform_set_arrow_cursor();

// ---------------------------------------------------------------------------
// Thread: one extra thread, for a platform whose sound is pushed
// (shell/platform/audio_sink.h). A platform that pulls never starts one and
// need not define these.

void platform_thread_start(int (*body)());
// Waits until that thread has returned (no-op if it never started).
void platform_thread_join();
