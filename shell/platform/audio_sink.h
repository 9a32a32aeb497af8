// The audio seam: the sound device the shell's mixer plays through, at
// 22050 Hz, mono, signed 16-bit, in four blocks of 512 samples in rotation.
//
// What a backend owes: opening and closing the device, and the block calls
// below, each a system call reported back. The rotation (which block is
// mixed when, in which order finished blocks are refilled, how far ahead the
// sound is mixed), the mixer and audio_lock are the shell's
// (shell/audio_output.cpp, shell/synth.cpp): a backend never mixes, orders
// or locks the sound itself.
#pragma once

#include <cstdint>

// Opens the default output device. False: no device, the program runs silent.
bool platform_audio_open();
// Ties block `index` (0..3) to its memory of BLOCK_SAMPLES samples.
void platform_audio_prepare(int index, int16_t* samples);
// Queues block `index` for playing.
void platform_audio_write(int index);
// True when the device has finished with block `index`.
bool platform_audio_done(int index);
void platform_audio_clear_done(int index);
// Waits for a finished block, at most ms milliseconds.
void platform_audio_wait(uint32_t ms);
// Stops the device, gives back all blocks, closes it.
void platform_audio_close();
