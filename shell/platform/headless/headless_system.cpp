// Headless platform, system half: clock, window and messages, audio sink and
// the extra thread.
//
// What it is: a stand-in machine for tests and tools. The clock moves only
// when told (by the test, by sleeps, by presenting a frame); messages come
// from a queue the test fills; the audio sink finishes a block only when the
// test says so. Nothing here touches the operating system except the
// optional real thread.
// Limits: one window, one audio sink; no real input devices.
// Dependencies: the C++ standard library.
#include <thread>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/platform/headless/headless.h"

// This and audio_thread must stay defined above headless_ready at the end of the file: its
// initialiser runs headless_reset, which uses both, and objects in one source file are constructed
// in order of definition.
HeadlessPlatform headless;

// Holds a thread only when run_threads was set at the start call. A std::thread that is still
// joinable ends the program when it is assigned over or destroyed, so platform_thread_join must
// come before a second start and before exit.
static std::thread audio_thread;

// Writes the shared state without a lock, so headless_reset joins the thread before calling this.
static void reset_system_part() {
  // At 3,000,000 ticks a second, a millisecond is 3,000 ticks and a sixtieth of a second is
  // 50,000.
  headless.frequency = 3000000;
  headless.ticks = 1000000;
  // Zero means that presenting a frame leaves the clock still until a test sets a step.
  headless.frame_ticks = 0;
  // Separate from ticks: sleeps, presents and headless_advance do not move it.
  headless.tick_count = 12345;
  headless.sleeps.clear();
  headless.timer_period_depth = 0;
  headless.on_pump = nullptr;
  headless.pump_count = 0;
  headless.events.clear();
  headless.screen_w = 1920;
  headless.screen_h = 1080;
  headless.client_w = 1920;
  headless.client_h = 1080;
  headless.window_created = false;
  headless.window_caption = nullptr;
  headless.window_w = 0;
  headless.window_h = 0;
  headless.message_boxes.clear();
  headless.message_box_caption = nullptr;
  headless.pointer_captured = false;
  headless.arrow_cursor_sets = 0;
  headless.audio_available = true;
  headless.audio_open = false;
  for (int i = 0; i < 4; ++i) {
    // A null block marks a slot not yet prepared, which headless_audio_complete ignores.
    headless.audio_blocks[i] = nullptr;
    headless.audio_done[i] = false;
  }
  headless.audio_writes.clear();
  headless.audio_played.clear();
  headless.audio_waits = 0;
  headless.last_audio_wait_ms = 0;
  // This counter lives outside the headless struct, so it has to be cleared by name.
  audio_lock_inits = 0;
  headless.on_audio_wait = nullptr;
  headless.audio_closed = false;
  headless.audio_pulls = false;
  headless.audio_playing = false;
  headless.run_threads = false;
  headless.thread_started = false;
  headless.thread_joined = false;
  headless.thread_body = nullptr;
  headless.keep_history = true;
}

// The graphics half resets its own fields.
void headless_reset_gfx();

// The join comes first because a running body may still be using the fields reset below. It waits
// until the body returns, so a body that loops must have been told to stop beforehand. The join
// also sets thread_joined, which reset_system_part then clears.
void headless_reset() {
  platform_thread_join();
  audio_pull_stop();
  reset_system_part();
  headless_reset_gfx();
  controls_reset();
}

// Events are delivered in the order pushed, at the next platform_pump_messages.
void headless_push(const HeadlessEvent& e) {
  headless.events.push_back(e);
}

void headless_key_down(uint32_t code, bool repeat, bool sys) {
  HeadlessEvent e = {};
  e.kind = HEV_KEY_DOWN;
  e.code = code;
  e.repeat = repeat;
  e.sys = sys;
  headless_push(e);
}

void headless_key_up(uint32_t code) {
  HeadlessEvent e = {};
  e.kind = HEV_KEY_UP;
  e.code = code;
  headless_push(e);
}

void headless_pointer(int event, float x, float y) {
  HeadlessEvent e = {};
  e.kind = HEV_POINTER;
  e.pointer_event = event;
  e.x = x;
  e.y = y;
  headless_push(e);
}

void headless_touch(int event, int finger, float x, float y) {
  HeadlessEvent e = {};
  e.kind = HEV_TOUCH;
  e.pointer_event = event;
  // The finger number travels in the pad field, and the pump hands it to shell_touch from there.
  e.pad = finger;
  e.x = x;
  e.y = y;
  headless_push(e);
}

void headless_close() {
  HeadlessEvent e = {};
  e.kind = HEV_CLOSE;
  headless_push(e);
}

void headless_focus_lost() {
  HeadlessEvent e = {};
  e.kind = HEV_FOCUS_LOST;
  headless_push(e);
}

// Packs every pad report into the shared event fields, and the pump must unpack them the same way:
// the button number goes in code and its down state in repeat. headless_pad_button(1, 4, true)
// becomes pad 1, code 4, repeat true, and arrives as shell_pad_button(1, 4, true).
static void push_pad(int kind, int pad, uint32_t code, bool down, float x, float y) {
  HeadlessEvent e = {};
  e.kind = kind;
  e.pad = pad;
  e.code = code;
  e.repeat = down;
  e.x = x;
  e.y = y;
  headless_push(e);
}

void headless_pad_connect(int pad) {
  push_pad(HEV_PAD_CONNECT, pad, 0, false, 0.0f, 0.0f);
}

void headless_pad_disconnect(int pad) {
  push_pad(HEV_PAD_DISCONNECT, pad, 0, false, 0.0f, 0.0f);
}

void headless_pad_button(int pad, int button, bool down) {
  push_pad(HEV_PAD_BUTTON, pad, (uint32_t)button, down, 0.0f, 0.0f);
}

void headless_pad_stick(int pad, float x, float y) {
  push_pad(HEV_PAD_STICK, pad, 0, false, x, y);
}

void headless_pad_trigger(int pad, float value) {
  // The trigger's value rides in x.
  push_pad(HEV_PAD_TRIGGER, pad, 0, false, value, 0.0f);
}

void headless_advance(double seconds) {
  // Adding 0.5 rounds to the nearest tick, so a sixtieth of a second gives 50,000 even if the
  // product lands just below it. Seconds must not be negative, as the sum is converted to an
  // unsigned type.
  headless.ticks += (uint64_t)(seconds * (double)headless.frequency + 0.5);
}

void headless_audio_complete(int index) {
  // A bad index or an unprepared block is ignored, but nothing checks that the block was written
  // first.
  if (index < 0 || index >= 4 || headless.audio_blocks[index] == nullptr) return;
  if (headless.keep_history) {
    // Samples are copied at completion, not at the write, so the history shows what the buffer
    // held when the block finished. The buffer must hold at least BLOCK_SAMPLES samples.
    headless.audio_played.insert(headless.audio_played.end(), headless.audio_blocks[index],
                                 headless.audio_blocks[index] + BLOCK_SAMPLES);
  }
  headless.audio_done[index] = true;
}

// ---------------------------------------------------------------------------
// Time.

uint64_t platform_counter() {
  return headless.ticks;
}
uint64_t platform_counter_frequency() {
  return headless.frequency;
}
uint32_t platform_tick_count() {
  return headless.tick_count;
}

void platform_sleep(uint32_t ms) {
  if (headless.keep_history) headless.sleeps.push_back(ms);
  // Returns at once and moves the clock instead. Multiplying before dividing keeps precision for
  // frequencies that are not multiples of 1000; 16 ms gives 16 * 3,000,000 / 1000 = 48,000 ticks.
  headless.ticks += (uint64_t)ms * headless.frequency / 1000u;
}

void platform_timer_period_begin() {
  // Back at zero when begin and end calls balance.
  headless.timer_period_depth++;
}
void platform_timer_period_end() {
  headless.timer_period_depth--;
}

// ---------------------------------------------------------------------------
// Window and messages.

void platform_screen_size(int* w, int* h) {
  *w = headless.screen_w;
  *h = headless.screen_h;
}

void platform_window_create(const char* caption, int w, int h) {
  headless.window_created = true;
  // The pointer itself is kept, so the text must live as long as anyone reads it. The client size
  // is left alone here, unlike in platform_window_set_size.
  headless.window_caption = caption;
  headless.window_w = w;
  headless.window_h = h;
}

void platform_window_set_size(int w, int h) {
  headless.window_w = w;
  headless.window_h = h;
  // The window has no border: its client area takes the full new size.
  headless.client_w = w;
  headless.client_h = h;
}

void platform_pump_messages() {
  headless.pump_count++;
  // Runs before the queue is measured, so events the hook pushes are delivered in this same pump.
  if (headless.on_pump != nullptr) headless.on_pump();
  // Events pushed while delivering (none today) wait for the next drain.
  // The queue is emptied in place, so that its memory is kept for the next
  // drain rather than given back and asked for again.
  const size_t pending = headless.events.size();
  for (size_t i = 0; i < pending; ++i) {
    // A copy, because a handler that pushes an event may make the queue move its storage.
    const HeadlessEvent e = headless.events[i];
    switch (e.kind) {
      case HEV_KEY_DOWN:
        shell_key_down(e.code, e.repeat, e.sys);
        break;
      case HEV_KEY_UP:
        shell_key_up(e.code);
        break;
      case HEV_FOCUS_LOST:
        shell_focus_lost();
        break;
      case HEV_CLOSE:
        shell_close();
        break;
      case HEV_POINTER:
        shell_pointer(e.pointer_event, e.x, e.y);
        break;
      case HEV_DISPLAY_CHANGE:
        shell_display_change();
        break;
      case HEV_PAD_CONNECT:
        shell_pad_connect(e.pad);
        break;
      case HEV_PAD_DISCONNECT:
        shell_pad_disconnect(e.pad);
        break;
      case HEV_PAD_BUTTON:
        shell_pad_button(e.pad, (int)e.code, e.repeat);
        break;
      case HEV_PAD_STICK:
        shell_pad_stick(e.pad, e.x, e.y);
        break;
      case HEV_PAD_TRIGGER:
        shell_pad_trigger(e.pad, e.x);
        break;
      case HEV_TOUCH:
        shell_touch(e.pointer_event, e.pad, e.x, e.y);
        break;
      // An unknown kind is dropped: it reaches no handler but is still erased below.
      default:
        break;
    }
  }
  // Removes just the events counted at the start. With 3 pending and 1 pushed by a handler, the
  // first 3 go and the new one becomes the front.
  headless.events.erase(headless.events.begin(), headless.events.begin() + (long)pending);
}

void platform_client_size(int* w, int* h) {
  *w = headless.client_w;
  *h = headless.client_h;
}

void platform_message_box(const char* text, const char* caption) {
  headless.message_boxes.push_back(text);
  // Texts pile up in order, while the caption is that of the latest box.
  headless.message_box_caption = caption;
}

void platform_capture_pointer(bool on) {
  headless.pointer_captured = on;
}
void platform_set_arrow_cursor() {
  headless.arrow_cursor_sets++;
}

// ---------------------------------------------------------------------------
// Audio sink.

int platform_audio_delivery() {
  return headless.audio_pulls ? AUDIO_PULL : AUDIO_PUSH;
}

bool platform_audio_open() {
  headless.audio_open = headless.audio_available;
  return headless.audio_open;
}

void platform_audio_prepare(int index, int16_t* samples) {
  // The index must be 0 to 3; it is not checked here. The pointer is kept and read later by
  // headless_audio_complete, so the buffer must stay valid until then.
  headless.audio_blocks[index] = samples;
}

void platform_audio_write(int index) {
  if (headless.keep_history) headless.audio_writes.push_back(index);
  // The block now counts as unfinished until headless_audio_complete marks it.
  headless.audio_done[index] = false;
}

bool platform_audio_done(int index) {
  return headless.audio_done[index];
}
void platform_audio_clear_done(int index) {
  headless.audio_done[index] = false;
}

void platform_audio_wait(uint32_t ms) {
  headless.audio_waits++;
  headless.last_audio_wait_ms = ms;
  // The hook takes the place of waiting, which lets a test complete blocks at this point; the
  // requested time is merely recorded.
  if (headless.on_audio_wait != nullptr) {
    headless.on_audio_wait();
  } else if (headless.run_threads) {
    // A real thread with no test driving it: pace it like a device would.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void platform_audio_play() {
  headless.audio_playing = true;
}

void platform_audio_close() {
  headless.audio_open = false;
  headless.audio_playing = false;
  headless.audio_closed = true;
  // The block pointers stay, so completing a block after the close would still set its flag.
  for (int i = 0; i < 4; ++i) headless.audio_done[i] = false;
}

// ---------------------------------------------------------------------------
// Thread and lock.

void platform_thread_start(int (*body)()) {
  headless.thread_started = true;
  headless.thread_body = body;
  // Without run_threads the body is stored and not run, leaving a test free to call it through
  // thread_body. The body's result is discarded.
  if (headless.run_threads) audio_thread = std::thread([body] { body(); });
}

void platform_thread_join() {
  // Joining with no thread running does nothing, so repeated calls and the one at start-up are
  // harmless.
  if (audio_thread.joinable()) audio_thread.join();
  if (headless.thread_started) headless.thread_joined = true;
}

// A fresh machine before main() runs, so that tools need no set-up call.
static const bool headless_ready = (headless_reset(), true);
