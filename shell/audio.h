// The tone synthesizer and mixer, and the rotation of four blocks that
// streams its sound to the device: pushed by an output thread, or pulled by
// the device's own callback.
#pragma once

#include <cstdint>

enum Waveform { WAVE_SINE = 0, WAVE_SQUARE = 1, WAVE_TRIANGLE = 2, WAVE_NOISE = 3 };

struct Voice {
  int32_t waveform;
  float freq_start;   // Hz when the tone starts sounding
  float freq_end;     // Hz the glide approaches at the end
  float duration;     // seconds of sound after the delay
  float age;          // seconds sounded so far
  float delay;        // seconds of silence left before the start
  float volume;       // peak amplitude
  float attack;       // seconds of linear fade-in
  float phase;        // oscillator phase in cycles, [0, 1)
  float noise_state;  // the noise voice's low-pass output
  uint8_t active;
};

const int VOICE_COUNT = 48;
const int SAMPLE_RATE = 22050;
const int BLOCK_SAMPLES = 512;
const int AUDIO_BLOCKS = 4;
const float SAMPLE_STEP = 1.0f / 22050.0f;  // 4.5351473e-05

extern Voice voice_table[VOICE_COUNT];
extern float mix_buffer[BLOCK_SAMPLES];
// The game's music generator: adds its signal into mix (zero on entry).
typedef void (*MusicCallback)(float* mix, int count);
extern MusicCallback music_callback;
// The four output blocks, used in rotation by the output thread or the
// device's pulls.
extern int16_t audio_buffers[AUDIO_BLOCKS][BLOCK_SAMPLES];

// audio_lock: guards voice_table and the mixer's use of rng_state. The
// shell's own std::mutex (every toolchain here has one, mingw-w64's posix
// threads included), ready from static initialisation, so no backend
// provides a lock. audio_lock_init is start-up's step that puts it to use
// (before game_init); it counts its calls in audio_lock_inits, which tests
// of the start-up order read.
extern int audio_lock_inits;
void audio_lock_init();
void audio_lock_enter();
void audio_lock_leave();

// Starts a tone; never fails (a busy table gives up its oldest voice).
void play_tone(int waveform, float freq_start, float freq_end, float duration, float volume,
               float delay, float attack);
// Mixes one block of BLOCK_SAMPLES samples into out.
void mix_block(int16_t* out);

// sin, exp and pow for everything that makes sound (the mixer, the games'
// music and cues): the same bits from every C library and compiler, so that
// a run's sound is the same samples on every platform (shell/sound_math.cpp).
float sound_sin(float x);
double sound_sin(double x);
float sound_exp(float x);
double sound_exp(double x);
float sound_pow(float x, float y);

// The output thread's body: open, prime four blocks, refill finished ones in
// index order until shell_running falls, then reset and close. Returns 0.
int audio_thread_main();
// Its three stages, driven separately by tests and tools.
bool audio_output_start();   // false: no device, the program runs silent
void audio_output_refill();  // refills every finished block, in index order
void audio_output_stop();
// How long one wait for a finished block may last before polling anyway.
const uint32_t AUDIO_WAIT_MS = 30;

// The same rotation for a device that pulls (shell/audio_pull.cpp), with no
// thread of the shell's. Start: open the device, mix the four blocks in
// order, let the device pull (false: no device, the program runs silent).
bool audio_pull_start();
// The device's callback: the next `count` samples, oldest block first; a
// block is mixed anew as soon as its last sample goes out. Silence while the
// rotation is not started. Any thread; never allocates.
void audio_pull(int16_t* out, int count);
// For a device that keeps a queue of whole blocks of its own and says when
// it has played one (the browser's audio worklet, fed by messages): the
// four blocks mixed at start, one a call, then for every block played a
// block mixed anew at once and handed over, which the device puts at the
// end of its queue, as the pushed rotation writes a refilled block again.
// The blocks' order and contents are the pushed rotation's; how many the
// device queues sets how far ahead the sound is mixed. Silence while the
// rotation is not started; never mixed into by audio_pull on the same
// device. Any thread; never allocates.
void audio_pull_block(int16_t* out);
// Closes the device, then the rotation stops (pulls give silence).
void audio_pull_stop();
// Start's mixing without a device: the four blocks mixed and the pulls
// begun (tests, and tools that pull by themselves).
void audio_pull_prime();
