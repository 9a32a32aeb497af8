// The capture tool's PNG encoder: stb_image_write's PNG layout, its deflate
// done by zlib at its fastest level with every row filtered by its
// difference from the row above, where the build has zlib; stb_image_write
// as it stands otherwise (the browser build: its own deflate, a filter
// chosen row by row). The pixels are the same either way; only the
// compressed bytes differ.
#pragma once

#include <cstdint>

// Where the encoded bytes go, in order; `context` is the caller's.
typedef void (*CapturePngSink)(void* context, void* data, int size);

// Encodes w x h pixels of red, green and blue bytes, top row first, and
// hands the PNG to `sink`. False when the encoder fails (out of memory).
bool capture_png_write(const uint8_t* rgb, int w, int h, CapturePngSink sink, void* context);

// "zlib 1.2.13, level 1" or "stb_image_write": for the benchmark.
const char* capture_png_encoder();
