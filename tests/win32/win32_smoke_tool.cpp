// The Wine smoke test's measuring tool. It runs beside the test card under
// Wine, on the headless platform, and judges what the test card left
// behind:
//
//   win32_smoke_tool tones WAV KEY...
//       The WAV captured from the program's sound output must hold, in
//       order, one tone for each virtual-key code KEY (decimal), each one
//       sample for sample what mix_block makes of the voices the test card
//       starts for that key, and silence everywhere else. A KEY written
//       with a trailing '?' is a tone that may be missing or cut short by
//       the end of the program (the keys that close it); such keys come
//       last.
//   win32_smoke_tool text PPM X Y SIZE
//       Reads the pixel-font text whose ink ends at canvas x = X (right
//       aligned) with its top at canvas y = Y, drawn at scale SIZE, from a
//       binary PPM screenshot of the whole back buffer, and prints it.
//
// Exit code 0 when the check holds, 1 when it does not, 2 for bad usage or
// an unreadable file; a message says which.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/audio.h"
#include "shell/font_decode.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"
#include "testcard/testcard.h"

// ---------------------------------------------------------------------------
// Arguments.

static bool parse_int(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < lo || value > hi) return false;
  *out = value;
  return true;
}

static bool parse_float(const char* text, float* out) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value)) return false;
  *out = (float)value;
  return true;
}

static bool read_file(const char* path, std::vector<unsigned char>* data) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    data->insert(data->end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

static uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static uint16_t le16(const unsigned char* p) {
  return (uint16_t)(p[0] | (p[1] << 8));
}

// ---------------------------------------------------------------------------
// Tones.

// The samples of one tone as the test card starts it for `key`: the test
// card's own update step sees the key pressed and starts its voices, and
// the mixer renders them from the start of a block, as the output thread
// does once the main thread has started them.
static std::vector<int16_t> reference_tone(int key) {
  headless_reset();
  std::memset(voice_table, 0, sizeof voice_table);
  music_callback = nullptr;
  audio_lock_init();
  game_init();
  shell_clear_pressed();
  input.key_pressed[key] = 1;
  game_update(FIXED_STEP);
  shell_clear_pressed();

  std::vector<int16_t> samples;
  int16_t block[BLOCK_SAMPLES];
  // Until every voice has ended, and the block in which the last one did.
  for (int blocks = 0; blocks < 4 * SAMPLE_RATE / BLOCK_SAMPLES; ++blocks) {
    bool sounding = false;
    for (int v = 0; v < VOICE_COUNT; ++v) sounding = sounding || voice_table[v].active;
    if (!sounding) break;
    mix_block(block);
    samples.insert(samples.end(), block, block + BLOCK_SAMPLES);
  }
  return samples;
}

struct Wav {
  std::vector<int16_t> samples;
};

static bool load_wav(const char* path, Wav* wav) {
  std::vector<unsigned char> d;
  if (!read_file(path, &d)) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  if (d.size() < 12 || std::memcmp(&d[0], "RIFF", 4) != 0 || std::memcmp(&d[8], "WAVE", 4) != 0) {
    std::fprintf(stderr, "%s is not a WAV file\n", path);
    return false;
  }
  bool have_format = false;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    const uint32_t size = le32(&d[pos + 4]);
    const size_t body = pos + 8;
    if (std::memcmp(&d[pos], "fmt ", 4) == 0 && body + 16 <= d.size()) {
      const uint16_t tag = le16(&d[body]);
      const uint16_t channels = le16(&d[body + 2]);
      const uint32_t rate = le32(&d[body + 4]);
      const uint16_t bits = le16(&d[body + 14]);
      if (tag != 1 || channels != 1 || rate != (uint32_t)SAMPLE_RATE || bits != 16) {
        std::fprintf(
            stderr, "%s: format %u, %u channels, %u Hz, %u bits; expected PCM mono %d Hz 16 bits\n",
            path, tag, channels, rate, bits, SAMPLE_RATE);
        return false;
      }
      have_format = true;
    } else if (std::memcmp(&d[pos], "data", 4) == 0) {
      if (!have_format) {
        std::fprintf(stderr, "%s: data before format\n", path);
        return false;
      }
      // A writer that was stopped early may leave the size unset: take
      // what the file holds.
      size_t bytes = d.size() - body;
      if (size < bytes) bytes = size;
      wav->samples.resize(bytes / 2);
      for (size_t i = 0; i < wav->samples.size(); ++i) {
        wav->samples[i] = (int16_t)le16(&d[body + 2 * i]);
      }
      return true;
    }
    pos = body + size + (size & 1);
  }
  std::fprintf(stderr, "%s: no data chunk\n", path);
  return false;
}

struct ExpectedTone {
  int key;
  bool optional;
};

static int check_tones(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: win32_smoke_tool tones WAV KEY...\n");
    return 2;
  }
  std::vector<ExpectedTone> tones;
  for (int i = 3; i < argc; ++i) {
    char digits[16];
    const size_t len = std::strlen(argv[i]);
    const bool optional = len > 0 && argv[i][len - 1] == '?';
    bool valid = len < sizeof digits;
    long key = 0;
    if (valid) {
      std::memcpy(digits, argv[i], len + 1);
      if (optional) digits[len - 1] = '\0';
      valid = parse_int(digits, 0, 255, &key);
    }
    if (!optional && !tones.empty() && tones.back().optional) valid = false;
    if (!valid) {
      std::fprintf(
          stderr,
          "bad key '%s' (0 to 255, '?' after it for a tone that may be cut short; those last)\n",
          argv[i]);
      return 2;
    }
    tones.push_back(ExpectedTone{(int)key, optional});
  }
  Wav wav;
  if (!load_wav(argv[2], &wav)) return 2;
  const std::vector<int16_t>& s = wav.samples;
  std::printf("captured %zu samples (%.2f s)\n", s.size(), (double)s.size() / SAMPLE_RATE);

  size_t pos = 0;
  bool ok = true;
  for (size_t t = 0; t < tones.size() && ok; ++t) {
    const int key = tones[t].key;
    const std::vector<int16_t> ref = reference_tone(key);
    size_t ref_first = 0;
    while (ref_first < ref.size() && ref[ref_first] == 0) ++ref_first;
    if (ref_first == ref.size()) {
      std::fprintf(stderr, "key %d: the test card starts no audible tone\n", key);
      return 1;
    }
    size_t first = pos;
    while (first < s.size() && s[first] == 0) ++first;
    if (first == s.size() || first < ref_first) {
      if (tones[t].optional) {
        std::printf("tone %zu (key %d): not started, as may be\n", t + 1, key);
        continue;
      }
      std::printf("FAIL tone %zu (key %d): not in the capture\n", t + 1, key);
      ok = false;
      break;
    }
    const size_t onset = first - ref_first;
    size_t compared = 0, mismatches = 0, first_mismatch = 0;
    for (size_t i = 0; i < ref.size() && onset + i < s.size(); ++i) {
      ++compared;
      if (s[onset + i] != ref[i]) {
        if (mismatches == 0) first_mismatch = i;
        ++mismatches;
      }
    }
    const bool complete = onset + ref.size() <= s.size();
    if (tones[t].optional && mismatches) {
      // Cut short: the capture matches up to the cut and is silent after
      // it. A difference at its very first sound means this tone never
      // began; the next optional one may have.
      bool silent_after = true;
      for (size_t i = onset + first_mismatch; i < s.size() && silent_after; ++i)
        silent_after = s[i] == 0;
      if (first_mismatch <= ref_first) {
        std::printf("tone %zu (key %d): not started, as may be\n", t + 1, key);
        continue;
      }
      if (silent_after) {
        std::printf(
            "tone %zu (key %d): onset at sample %zu (%zu into its 512-sample block), cut short "
            "after %zu matching samples\n",
            t + 1, key, onset, onset % BLOCK_SAMPLES, first_mismatch);
        pos = s.size();
        continue;
      }
    }
    std::printf(
        "tone %zu (key %d): onset at sample %zu (%.3f s, %zu into its 512-sample block), %zu "
        "samples compared, %zu differ%s\n",
        t + 1, key, onset, (double)onset / SAMPLE_RATE, onset % BLOCK_SAMPLES, compared, mismatches,
        complete ? "" : ", cut short by the end of the capture");
    if (mismatches) {
      const size_t i = first_mismatch;
      std::printf("FAIL tone %zu: first difference at tone sample %zu: captured %d, mixer %d\n",
                  t + 1, i, s[onset + i], ref[i]);
      ok = false;
    } else if (!complete && !tones[t].optional) {
      std::printf("FAIL tone %zu: the capture ends inside it\n", t + 1);
      ok = false;
    }
    pos = complete ? onset + ref.size() : s.size();
  }
  if (ok) {
    size_t stray = pos;
    while (stray < s.size() && s[stray] == 0) ++stray;
    if (stray < s.size()) {
      std::printf("FAIL: sound after the last expected tone, at sample %zu (%.3f s)\n", stray,
                  (double)stray / SAMPLE_RATE);
      ok = false;
    } else {
      std::printf("silence after the last tone: %zu samples\n", s.size() - pos);
    }
  }
  std::printf(ok ? "tones: ok\n" : "tones: FAILED\n");
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Text.

struct Image {
  int w, h;
  std::vector<unsigned char> rgb;
};

static bool load_ppm(const char* path, Image* img) {
  std::vector<unsigned char> d;
  if (!read_file(path, &d)) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  // "P6", width, height, maximum value, one whitespace byte, then rows.
  size_t pos = 0;
  long fields[3];
  if (d.size() < 2 || d[0] != 'P' || d[1] != '6') {
    std::fprintf(stderr, "%s is not a binary PPM\n", path);
    return false;
  }
  pos = 2;
  for (int f = 0; f < 3; ++f) {
    for (;;) {
      while (pos < d.size() && std::strchr(" \t\r\n", d[pos])) ++pos;
      if (pos < d.size() && d[pos] == '#') {
        while (pos < d.size() && d[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    long value = 0;
    size_t start = pos;
    while (pos < d.size() && d[pos] >= '0' && d[pos] <= '9' && value < 100000) {
      value = value * 10 + (d[pos] - '0');
      ++pos;
    }
    if (pos == start) {
      std::fprintf(stderr, "%s: bad PPM header\n", path);
      return false;
    }
    fields[f] = value;
  }
  ++pos;
  if (fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255 ||
      d.size() < pos + (size_t)fields[0] * (size_t)fields[1] * 3) {
    std::fprintf(stderr, "%s: unsupported or truncated PPM\n", path);
    return false;
  }
  img->w = (int)fields[0];
  img->h = (int)fields[1];
  img->rgb.assign(d.begin() + (long)pos, d.begin() + (long)pos + (long)img->w * img->h * 3);
  return true;
}

// Brightness of the back-buffer pixel that covers canvas point (x, y).
static int brightness_at(const Image& img, float x, float y) {
  const int px = (int)std::floor(x * canvas_scale + canvas_offset_x);
  const int py = (int)std::floor(y * canvas_scale + canvas_offset_y);
  if (px < 0 || py < 0 || px >= img.w || py >= img.h) return 0;
  const unsigned char* p = &img.rgb[((size_t)py * img.w + px) * 3];
  return (p[0] + p[1] + p[2]) / 3;
}

static int read_text(int argc, char** argv) {
  float x, y, size;
  if (argc != 6 || !parse_float(argv[3], &x) || !parse_float(argv[4], &y) ||
      !parse_float(argv[5], &size) || size <= 0.0f) {
    std::fprintf(stderr, "usage: win32_smoke_tool text PPM X Y SIZE (SIZE > 0)\n");
    return 2;
  }
  Image img;
  if (!load_ppm(argv[2], &img)) return 2;
  canvas_fit(img.w, img.h);

  // Character slots from the right end of the ink leftwards; two blank
  // slots in a row end the text.
  char found[64];
  int n = 0, blanks = 0;
  for (int slot = 0; slot < 60 && blanks < 2; ++slot) {
    const float left = x - 20.0f * size - 24.0f * size * (float)slot;
    char rows[7][6];
    bool any = false;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        const bool dot = brightness_at(img, left + (4.0f * (float)c + 2.0f) * size,
                                       y + (4.0f * (float)r + 2.0f) * size) > 128;
        rows[r][c] = dot ? '#' : '.';
        any = any || dot;
      }
      rows[r][5] = '\0';
    }
    char ch = ' ';
    if (any) {
      const char* const grid[7] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6]};
      ch = glyph_character(grid);
      if (ch == 0) ch = '~';  // ink that is no glyph
    }
    blanks = any ? 0 : blanks + 1;
    found[n++] = ch;
  }
  while (n > 0 && found[n - 1] == ' ') --n;
  for (int i = n - 1; i >= 0; --i) std::putchar(found[i]);
  std::putchar('\n');
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "tones") == 0) return check_tones(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "text") == 0) return read_text(argc, argv);
  std::fprintf(stderr,
               "usage: win32_smoke_tool tones WAV KEY...\n"
               "       win32_smoke_tool text PPM X Y SIZE\n");
  return 2;
}
