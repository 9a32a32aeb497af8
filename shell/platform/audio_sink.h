// The audio seam: the sound device the shell's mixer plays through, at
// 22050 Hz, mono, signed 16-bit, in four blocks of 512 samples in rotation.
//
// A platform's device either takes blocks the shell pushes (waveOut: the
// shell's audio thread mixes a block as soon as the device reports it
// played, and writes it again) or asks for samples from a callback of its
// own (SDL, a browser: the callback calls audio_pull of shell/audio.h, which
// mixes in place, and the shell starts no thread). platform_audio_delivery
// says which; the shell starts the one path or the other after game_init
// and ends it at shutdown.
//
// What a backend owes: the delivery, opening and closing the device, and
// the calls of its path below, each a system call reported back. The
// rotation (which block is mixed when, in which order finished blocks are
// refilled, how far ahead the sound is mixed), the mixer and audio_lock are
// the shell's (shell/audio_output.cpp, shell/audio_pull.cpp,
// shell/synth.cpp): a backend never mixes, orders, queues or locks the sound
// itself. The shell never calls a path's functions on a platform of the
// other path; a backend defines them empty (shell/platform/BACKEND.md).
#pragma once

#include <cstdint>

enum AudioDelivery { AUDIO_PUSH = 0, AUDIO_PULL = 1 };
// How this platform's device takes the sound, the same for the whole run.
int platform_audio_delivery();

// Opens the default output device. False: no device, the program runs
// silent. A pulling device opens paused, its callback handing every request
// to audio_pull.
bool platform_audio_open();
// Stops the device, gives back all blocks, closes it. After it returns the
// device makes no more callbacks.
void platform_audio_close();

// ---------------------------------------------------------------------------
// Push (with the thread of shell/platform/system.h).

// Ties block `index` (0..3) to its memory of BLOCK_SAMPLES samples.
void platform_audio_prepare(int index, int16_t* samples);
// Queues block `index` for playing.
void platform_audio_write(int index);
// True when the device has finished with block `index`.
bool platform_audio_done(int index);
void platform_audio_clear_done(int index);
// Waits for a finished block, at most ms milliseconds.
void platform_audio_wait(uint32_t ms);

// ---------------------------------------------------------------------------
// Pull.

// Lets the opened device start pulling (the four blocks are mixed by then).
void platform_audio_play();
