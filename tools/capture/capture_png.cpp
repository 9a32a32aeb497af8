// The PNG writer, compiled here so that every program of a build writes its
// frames with the same code: stb_image_write (Debian's libstb-dev; the
// Windows build takes the same header from the build machine), its deflate
// replaced by zlib's when CAPTURE_PNG_ZLIB is defined. For the games'
// 1280 x 720 frames stb's own deflate with its filter chosen row by row
// takes about four times as long as zlib's level 1 with every row filtered
// by the row above ("Up"), for files of much the same size (within 2 %);
// choosing the filter row by row costs as much as the deflate itself and
// gains about 2 %, higher levels about 10 % (level 3) for half as long
// again.
#include "tools/capture/capture_png.h"

#include <cstdio>
#include <cstdlib>

#ifdef CAPTURE_PNG_ZLIB
#include <zlib.h>

static const int PNG_ZLIB_LEVEL = 1;
// stb_image_write's number for the "Up" filter.
static const int PNG_FILTER_UP = 2;

// stb_image_write's compression hook: a zlib stream of `data` in memory of
// malloc (stb frees it), or null.
static unsigned char* zlib_compress(unsigned char* data, int size, int* out_size, int quality) {
  (void)quality;
  uLongf bound = compressBound((uLong)size);
  unsigned char* out = static_cast<unsigned char*>(std::malloc(bound));
  if (out == nullptr) return nullptr;
  if (compress2(out, &bound, data, (uLong)size, PNG_ZLIB_LEVEL) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *out_size = (int)bound;
  return out;
}
#define STBIW_ZLIB_COMPRESS zlib_compress
// The chunks' checksums by zlib too.
#define STBIW_CRC32(buffer, len) ((unsigned int)crc32(0, (buffer), (uInt)(len)))
#endif

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool capture_png_write(const uint8_t* rgb, int w, int h, CapturePngSink sink, void* context) {
#ifdef CAPTURE_PNG_ZLIB
  stbi_write_force_png_filter = PNG_FILTER_UP;
#endif
  return stbi_write_png_to_func(sink, context, w, h, 3, rgb, w * 3) != 0;
}

const char* capture_png_encoder() {
#ifdef CAPTURE_PNG_ZLIB
  static char name[64];
  std::snprintf(name, sizeof name, "zlib %s, level %d, filter Up", zlibVersion(), PNG_ZLIB_LEVEL);
  return name;
#else
  return "stb_image_write";
#endif
}
