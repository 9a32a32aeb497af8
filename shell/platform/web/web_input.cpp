// Browser key codes and standard-layout pads as the shell's calls.
#include "shell/platform/web/web_input.h"

#include <cstring>

#include "shell/platform/pads.h"
#include "shell/shell.h"

struct NamedKey {
  const char* code;
  uint32_t virtual_key;
};

static const NamedKey NAMED_KEYS[] = {
    {"ArrowLeft", VK_LEFT},     {"ArrowRight", VK_RIGHT},    {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},     {"Space", VK_SPACE},         {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN}, {"Escape", VK_ESCAPE},       {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},   {"ControlLeft", VK_CONTROL}, {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},       {"AltRight", VK_MENU},       {"Tab", VK_TAB},
    {"Backspace", VK_BACK},     {"Pause", VK_PAUSE},         {"CapsLock", VK_CAPITAL},
    {"PageUp", VK_PRIOR},       {"PageDown", VK_NEXT},       {"End", VK_END},
    {"Home", VK_HOME},          {"Insert", VK_INSERT},       {"Delete", VK_DELETE},
};

uint32_t web_virtual_key(const char* code) {
  if (code == nullptr) return 0;
  // "KeyA" .. "KeyZ", "Digit0" .. "Digit9", "F1" .. "F12".
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
    return (uint32_t)code[3];
  }
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0') {
    return (uint32_t)code[5];
  }
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int n = code[1] - '0';
    if (code[2] >= '0' && code[2] <= '9' && code[3] == '\0') {
      n = n * 10 + (code[2] - '0');
    } else if (code[2] != '\0') {
      n = 0;
    }
    if (n >= 1 && n <= 12) return VK_F1 + (uint32_t)(n - 1);
    return 0;
  }
  for (const NamedKey& k : NAMED_KEYS) {
    if (std::strcmp(k.code, code) == 0) return k.virtual_key;
  }
  return 0;
}

bool web_key_is_game_key(uint32_t vk, bool ctrl_or_meta) {
  if (ctrl_or_meta) return false;
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_SPACE:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SHIFT:
    case 'W':
    case 'A':
    case 'S':
    case 'D':
    case 'X':
    case 'K':
      return true;
    default:
      return false;
  }
}

// The standard layout's buttons as the shell's.
struct StandardButton {
  int index;
  int button;
};
static const StandardButton STANDARD_BUTTONS[] = {
    {0, PAD_A},        {1, PAD_B},          {2, PAD_X},          {3, PAD_Y},
    {4, PAD_LB},       {5, PAD_RB},         {8, PAD_BACK},       {9, PAD_START},
    {12, PAD_DPAD_UP}, {13, PAD_DPAD_DOWN}, {14, PAD_DPAD_LEFT}, {15, PAD_DPAD_RIGHT},
};

// A layout the browser does not know: only the first buttons are taken,
// as most pads number their face buttons first and start tenth.
static const StandardButton FALLBACK_BUTTONS[] = {
    {0, PAD_A}, {1, PAD_B}, {2, PAD_X}, {3, PAD_Y}, {8, PAD_BACK}, {9, PAD_START},
};

void web_pad_report(int slot, const WebPadReading& now, bool* connected) {
  if (!now.connected) {
    if (*connected) shell_pad_disconnect(slot);
    *connected = false;
    return;
  }
  if (!*connected) {
    shell_pad_connect(slot);
    *connected = true;
  }
  if (now.standard) {
    for (const StandardButton& b : STANDARD_BUTTONS) {
      shell_pad_button(slot, b.button, now.pressed[b.index]);
    }
  } else {
    for (const StandardButton& b : FALLBACK_BUTTONS) {
      shell_pad_button(slot, b.button, now.pressed[b.index]);
    }
  }
  shell_pad_stick(slot, now.stick_x, now.stick_y);
  shell_pad_trigger(slot, now.right_trigger);
}
