// SDL key events as Windows virtual-key codes.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

// The virtual-key code Windows gives the same key, or 0 for a key it has no
// code for here. Letters follow the layout (the key that types "a" is 'A',
// as on Windows); every other key goes by its position, so the digit row is
// '0'..'9' on any layout. Either Shift, Control or Alt is the plain
// VK_SHIFT, VK_CONTROL or VK_MENU, as key messages carry them.
uint32_t sdl_virtual_key(SDL_Scancode scancode, SDL_Keycode keycode);

// Whether Windows would send the key down as WM_SYSKEYDOWN: with Alt held
// (but not together with Control, which makes AltGr) and for F10.
bool sdl_is_sys_key(uint32_t virtual_key, uint16_t modifiers);
