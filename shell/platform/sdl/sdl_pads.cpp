// Game pads on SDL: controllers opened as they are added, closed as they are
// removed, each in a slot of its own; what the mapping means is the shell's.
#include "shell/platform/sdl/sdl_pads.h"

#include "shell/platform/pads.h"

namespace {

// A slot is free exactly when controller is null; the other fields count only while it is set.
struct SdlPad {
  SDL_GameController* controller;
  // SDL's instance id, carried by the removed, button and axis events, so it leads from an event
  // back to the slot.
  SDL_JoystickID id;
  float stick_x, stick_y;
};

struct SdlPads {
  bool ready;
  SdlPad slots[PAD_SLOTS];
};
SdlPads sdl_pads;

// The null test is needed because a cleared slot has id 0, which SDL also gives to a real pad.
int slot_of(SDL_JoystickID id) {
  for (int i = 0; i < PAD_SLOTS; i++) {
    if (sdl_pads.slots[i].controller != nullptr && sdl_pads.slots[i].id == id) return i;
  }
  return -1;
}

void add(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  if (slot_of(id) >= 0) return;  // already open (added twice at start-up)
  int slot = -1;
  for (int i = 0; i < PAD_SLOTS && slot < 0; i++) {
    if (sdl_pads.slots[i].controller == nullptr) slot = i;
  }
  if (slot < 0) return;  // more pads than slots: the extra ones are ignored
  // Opened only once a free slot is known, so no controller stays open without a slot to close it
  // from.
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (c == nullptr) return;
  SdlPad& p = sdl_pads.slots[slot];
  p.controller = c;
  p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  p.stick_x = 0.0f;
  p.stick_y = 0.0f;
  shell_pad_connect(slot);
}

void remove(SDL_JoystickID id) {
  const int slot = slot_of(id);
  if (slot < 0) return;
  SDL_GameControllerClose(sdl_pads.slots[slot].controller);
  // Clearing the slot makes it free for the next pad added, and later events with the old id find
  // no slot.
  sdl_pads.slots[slot] = SdlPad{};
  shell_pad_disconnect(slot);
}

}  // namespace

bool sdl_pads_open() {
  // SDL counts subsystem starts, so a repeated call must not start it again: sdl_pads_close stops
  // it once.
  if (!sdl_pads.ready) sdl_pads.ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return sdl_pads.ready;
}

// Controllers are closed while their subsystem still runs, and the shell hears a disconnect for
// each one.
void sdl_pads_close() {
  for (int i = 0; i < PAD_SLOTS; i++) {
    if (sdl_pads.slots[i].controller != nullptr) remove(sdl_pads.slots[i].id);
  }
  if (sdl_pads.ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  sdl_pads.ready = false;
}

int sdl_pad_button(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
      return PAD_B;
    case SDL_CONTROLLER_BUTTON_X:
      return PAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PAD_Y;
    case SDL_CONTROLLER_BUTTON_START:
      return PAD_START;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PAD_BACK;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PAD_LB;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PAD_RB;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PAD_DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PAD_DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PAD_DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PAD_DPAD_RIGHT;
    default:
      return -1;
  }
}

float sdl_pad_axis(int value) {
  // Dividing by 32767 makes full positive travel exactly 1; -32768 gives about -1.00003, which the
  // clamp brings back to -1.
  const float v = (float)value / 32767.0f;
  return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}

bool sdl_pad_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, valid for opening; in the removed event it is the instance
      // id.
      add(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      remove(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int slot = slot_of(e.cbutton.which);
      const int button = sdl_pad_button(e.cbutton.button);
      if (slot >= 0 && button >= 0) {
        shell_pad_button(slot, button, e.type == SDL_CONTROLLERBUTTONDOWN);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int slot = slot_of(e.caxis.which);
      if (slot < 0) return true;
      SdlPad& p = sdl_pads.slots[slot];
      const float v = sdl_pad_axis(e.caxis.value);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          p.stick_x = v;
        } else {
          p.stick_y = v;
        }
        // SDL reports one axis per event but the shell takes both, so the other comes from the
        // slot: x at 0.5, then y at -1, reports (0.5, -1).
        shell_pad_stick(slot, p.stick_x, p.stick_y);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // SDL's triggers run from 0 to 32767, so the stick's scaling gives 0..1 here.
        shell_pad_trigger(slot, v);
      }
      return true;
    }
    default:
      return false;
  }
}
