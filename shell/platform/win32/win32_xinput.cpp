// XInput, loaded at run time: the first of xinput1_4.dll, xinput1_3.dll and
// xinput9_1_0.dll that loads, so that the program imports only system DLLs
// and runs where none is present (no pads then). Connected slots are read
// every pass, empty ones about once a second.
#include "shell/platform/win32/win32_xinput.h"

#include <windows.h>
#include <xinput.h>

#include "shell/platform/win32/xinput_pads.h"

typedef DWORD(WINAPI* GetStateFn)(DWORD, XINPUT_STATE*);

static struct {
  bool tried;
  HMODULE library;
  GetStateFn get_state;
  XInputReading last[4];
  uint64_t next_probe_ms[4];
} xinput;

static void load() {
  xinput.tried = true;
  const char* const names[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
  for (const char* name : names) {
    HMODULE lib = LoadLibraryA(name);
    if (lib == NULL) continue;
    FARPROC f = GetProcAddress(lib, "XInputGetState");
    if (f != NULL) {
      xinput.library = lib;
      xinput.get_state = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(f));
      return;
    }
    FreeLibrary(lib);
  }
}

void win32_xinput_poll() {
  if (!xinput.tried) load();
  if (xinput.get_state == nullptr) return;
  const uint64_t now = GetTickCount64();
  for (DWORD slot = 0; slot < 4; slot++) {
    if (!xinput_slot_due(xinput.last[slot].connected, now, &xinput.next_probe_ms[slot])) continue;
    XINPUT_STATE state;
    ZeroMemory(&state, sizeof state);
    XInputReading now_reading = {};
    if (xinput.get_state(slot, &state) == ERROR_SUCCESS) {
      now_reading.connected = true;
      now_reading.buttons = state.Gamepad.wButtons;
      now_reading.right_trigger = state.Gamepad.bRightTrigger;
      now_reading.thumb_lx = state.Gamepad.sThumbLX;
      now_reading.thumb_ly = state.Gamepad.sThumbLY;
    } else if (xinput.last[slot].connected) {
      // Unplugged: the slot is probed again a period from now.
      xinput.next_probe_ms[slot] = now + XINPUT_PROBE_MS;
    }
    xinput_report((int)slot, xinput.last[slot], now_reading);
    xinput.last[slot] = now_reading;
  }
}
