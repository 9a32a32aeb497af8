// The Windows platform: the program as it was first meant to run.
//
// What it is: the system seam (shell/platform/system.h) on Win32 (window,
// messages, cursor, capture, message box, time, the one extra thread) and
// the audio seam (shell/platform/audio_sink.h) on waveOut (22050 Hz mono
// 16-bit, four blocks pushed by the shell's audio thread and completed
// through an event). The graphics seams are the Direct3D 9 renderer's
// (d3d9_renderer.cpp), which draws on the window made here.
//
// What it is not: every rule (the loop, the message rules, the letterbox,
// the device fallbacks and recovery, the block rotation, audio_lock) lives
// in shell/.
// Each function here is one system call or a short fixed sequence of them,
// and reports what the system said.
//
// Limits: one window, one audio device, one extra thread; everything is
// created once and lives for the whole run. The program entry (WinMain) is
// in win32_entry.cpp, linked into each program.
//
// Dependencies: kernel32, user32, gdi32 (the stock brush), winmm; the
// Direct3D 9 renderer.
// Builds with mingw-w64 and with MSVC; no compiler extensions.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: mmsystem.h builds on its types.
#include <mmsystem.h>

#include "shell/audio.h"
#include "shell/platform.h"
#include "shell/platform/win32/d3d9_renderer.h"
#include "shell/platform/win32/win32_xinput.h"
#include "shell/shell.h"

LRESULT CALLBACK shell_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The whole state of the platform, in one record.
struct Win32Platform {
  // Window.
  HINSTANCE instance;  // the module handle, for the window class
  HWND window;
  HCURSOR arrow_cursor;

  // waveOut.
  HANDLE audio_event;  // auto-reset, signalled by the device per finished block
  HWAVEOUT wave_out;
  WAVEHDR headers[AUDIO_BLOCKS];

  // The one extra thread.
  HANDLE thread;
  int (*thread_body)();
};
static Win32Platform platform;

// ===========================================================================
// Time
// ===========================================================================

uint64_t platform_counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (uint64_t)now.QuadPart;
}

uint64_t platform_counter_frequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return (uint64_t)frequency.QuadPart;
}

uint32_t platform_tick_count() {
  return (uint32_t)GetTickCount();
}

void platform_sleep(uint32_t ms) {
  Sleep(ms);
}

void platform_timer_period_begin() {
  timeBeginPeriod(1);
}

void platform_timer_period_end() {
  timeEndPeriod(1);
}

// ===========================================================================
// Window and messages
// ===========================================================================

void platform_screen_size(int* w, int* h) {
  *w = GetSystemMetrics(SM_CXSCREEN);
  *h = GetSystemMetrics(SM_CYSCREEN);
}

void platform_window_create(const char* caption, int w, int h) {
  platform.instance = GetModuleHandleA(NULL);
  // The cast keeps the ANSI calls right whether or not UNICODE is defined.
  platform.arrow_cursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);

  WNDCLASSA window_class;
  ZeroMemory(&window_class, sizeof window_class);
  window_class.style = 0;
  window_class.lpfnWndProc = shell_window_proc;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = platform.instance;
  // The program's own icon (resource 1, see packaging/windows) in the
  // taskbar and Alt+Tab; the standard one for a program without it.
  window_class.hIcon = LoadIconA(platform.instance, MAKEINTRESOURCEA(1));
  if (window_class.hIcon == NULL) window_class.hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  window_class.hCursor = platform.arrow_cursor;
  window_class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  window_class.lpszMenuName = NULL;
  window_class.lpszClassName = "HalvokDemo";
  RegisterClassA(&window_class);

  platform.window = CreateWindowExA(0, "HalvokDemo", caption, WS_POPUP, 0, 0, w, h, NULL, NULL,
                                    platform.instance, NULL);
  ShowWindow(platform.window, SW_SHOW);
  // The device is created on this window and presents into it.
  d3d9_renderer_set_window(platform.window, D3D9_PRESENT);
}

void platform_window_set_size(int w, int h) {
  SetWindowPos(platform.window, NULL, 0, 0, w, h, SWP_NOZORDER);
}

void platform_pump_messages() {
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  win32_xinput_poll();
}

void platform_client_size(int* w, int* h) {
  RECT client;
  if (!platform.window || !GetClientRect(platform.window, &client)) {
    *w = 0;
    *h = 0;
    return;
  }
  *w = client.right - client.left;
  *h = client.bottom - client.top;
}

void platform_message_box(const char* text, const char* caption) {
  MessageBoxA(platform.window, text, caption, MB_OK);
}

void platform_capture_pointer(bool on) {
  if (on) {
    SetCapture(platform.window);
  } else {
    ReleaseCapture();
  }
}

void platform_set_arrow_cursor() {
  SetCursor(platform.arrow_cursor);
}

// A virtual-key code as the shell's rules take it: a code beyond 32 bits
// must stay beyond 255 rather than wrap onto a real key.
static uint32_t key_code(WPARAM wparam) {
  return wparam > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)wparam;
}

// Client coordinates of a mouse message: the low and high words as signed
// 16-bit values (negative to the left of or above the client area).
static float pointer_x(LPARAM lparam) {
  return (float)(short)LOWORD(lparam);
}
static float pointer_y(LPARAM lparam) {
  return (float)(short)HIWORD(lparam);
}

// Every message of the shell's table goes to its rule; everything else to
// the default window procedure. Key messages never reach DefWindowProcA, so
// Alt and F10 open no system menu and Alt+F4 ends the program only through
// the shell's own rule.
LRESULT CALLBACK shell_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DISPLAYCHANGE:
      shell_display_change();
      return 0;
    case WM_CLOSE:
      shell_close();
      return 0;
    case WM_SETCURSOR:
      if (shell_set_cursor(LOWORD(lparam) == HTCLIENT)) return 1;
      break;
    case WM_KILLFOCUS:
      shell_focus_lost();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      shell_key_down(key_code(wparam), ((lparam >> 30) & 1) != 0, message == WM_SYSKEYDOWN);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      shell_key_up(key_code(wparam));
      return 0;
    case WM_MOUSEMOVE:
      shell_pointer(POINTER_MOVE, pointer_x(lparam), pointer_y(lparam));
      return 0;
    case WM_LBUTTONDOWN:
      shell_pointer(POINTER_DOWN, pointer_x(lparam), pointer_y(lparam));
      return 0;
    case WM_LBUTTONUP:
      shell_pointer(POINTER_UP, pointer_x(lparam), pointer_y(lparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// ===========================================================================
// Audio sink
// ===========================================================================

// waveOut takes the blocks the shell's audio thread writes.
int platform_audio_delivery() {
  return AUDIO_PUSH;
}

bool platform_audio_open() {
  platform.audio_event = CreateEventA(NULL, FALSE, FALSE, NULL);

  WAVEFORMATEX format;
  ZeroMemory(&format, sizeof format);
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = SAMPLE_RATE;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = SAMPLE_RATE * 2;
  format.cbSize = 0;

  ZeroMemory(platform.headers, sizeof platform.headers);
  HWAVEOUT wave_out = NULL;
  MMRESULT result = waveOutOpen(&wave_out, WAVE_MAPPER, &format, (DWORD_PTR)platform.audio_event, 0,
                                CALLBACK_EVENT);
  if (result != MMSYSERR_NOERROR) return false;
  platform.wave_out = wave_out;
  return true;
}

void platform_audio_prepare(int index, int16_t* samples) {
  WAVEHDR* header = &platform.headers[index];
  header->lpData = (LPSTR)samples;
  header->dwBufferLength = BLOCK_SAMPLES * sizeof(int16_t);
  waveOutPrepareHeader(platform.wave_out, header, sizeof(WAVEHDR));
}

void platform_audio_write(int index) {
  waveOutWrite(platform.wave_out, &platform.headers[index], sizeof(WAVEHDR));
}

// The device's own thread sets the done flag: read it afresh every time.
bool platform_audio_done(int index) {
  const volatile DWORD* flags = &platform.headers[index].dwFlags;
  return (*flags & WHDR_DONE) != 0;
}

void platform_audio_clear_done(int index) {
  volatile DWORD* flags = &platform.headers[index].dwFlags;
  *flags = *flags & ~(DWORD)WHDR_DONE;
}

void platform_audio_wait(uint32_t ms) {
  WaitForSingleObject(platform.audio_event, ms);
}

// Pull only: never called on a pushing platform.
void platform_audio_play() {}

void platform_audio_close() {
  if (!platform.wave_out) return;
  waveOutReset(platform.wave_out);
  for (int i = 0; i < AUDIO_BLOCKS; ++i) {
    waveOutUnprepareHeader(platform.wave_out, &platform.headers[i], sizeof(WAVEHDR));
  }
  waveOutClose(platform.wave_out);
  platform.wave_out = NULL;
}

// ===========================================================================
// The extra thread
// ===========================================================================

static DWORD WINAPI thread_entry(LPVOID) {
  return (DWORD)platform.thread_body();
}

void platform_thread_start(int (*body)()) {
  platform.thread_body = body;
  platform.thread = CreateThread(NULL, 0, thread_entry, NULL, 0, NULL);
}

void platform_thread_join() {
  if (!platform.thread) return;
  WaitForSingleObject(platform.thread, INFINITE);
  CloseHandle(platform.thread);
  platform.thread = NULL;
}
