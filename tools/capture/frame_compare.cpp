// Compares two frames of the same size pixel by pixel: how many lie within a
// tolerance on every colour channel. Used to hold one backend's frame
// against another's (the OpenGL path against the Direct3D 9 one, the window
// against the capture).
//
//   frame_compare A.png B.png [--tolerance T] [--min-share P]
//
// Prints the share; exits 0 when at least P percent (default 99.5) of the
// pixels differ by at most T/255 (default 8) on each of red, green and blue,
// 1 when fewer do, 2 when the files cannot be read or differ in size.
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool parse_number(const char* text, double min, double max, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= min && v <= max)) return false;
  *out = v;
  return true;
}

int main(int argc, char** argv) {
  const char* files[2] = {nullptr, nullptr};
  int nfiles = 0;
  double tolerance = 8.0;
  double min_share = 99.5;
  for (int i = 1; i < argc; ++i) {
    const bool tol = std::strcmp(argv[i], "--tolerance") == 0;
    const bool share = std::strcmp(argv[i], "--min-share") == 0;
    if (tol || share) {
      if (i + 1 >= argc ||
          !parse_number(argv[i + 1], 0.0, tol ? 255.0 : 100.0, tol ? &tolerance : &min_share)) {
        std::fprintf(stderr, "frame_compare: %s needs a number from 0 to %s\n", argv[i],
                     tol ? "255" : "100");
        return 2;
      }
      ++i;
    } else if (argv[i][0] == '-' || nfiles == 2) {
      std::fprintf(stderr, "frame_compare: unexpected argument '%s'\n", argv[i]);
      return 2;
    } else {
      files[nfiles++] = argv[i];
    }
  }
  if (nfiles != 2) {
    std::fprintf(stderr, "usage: frame_compare A.png B.png [--tolerance T] [--min-share P]\n");
    return 2;
  }
  int w[2], h[2], n[2];
  unsigned char* px[2];
  for (int k = 0; k < 2; ++k) {
    px[k] = stbi_load(files[k], &w[k], &h[k], &n[k], 3);
    if (px[k] == nullptr) {
      std::fprintf(stderr, "frame_compare: cannot read '%s': %s\n", files[k],
                   stbi_failure_reason());
      return 2;
    }
  }
  if (w[0] != w[1] || h[0] != h[1]) {
    std::fprintf(stderr, "frame_compare: '%s' is %d x %d, '%s' is %d x %d\n", files[0], w[0], h[0],
                 files[1], w[1], h[1]);
    return 2;
  }
  const long long total = (long long)w[0] * h[0];
  long long within = 0;
  int worst = 0;
  for (long long i = 0; i < total; ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) {
      const int diff = std::abs((int)px[0][3 * i + c] - (int)px[1][3 * i + c]);
      if (diff > d) d = diff;
    }
    if (d > worst) worst = d;
    if (d <= tolerance) ++within;
  }
  const double percent = 100.0 * (double)within / (double)total;
  std::printf(
      "%lld of %lld pixels (%.3f %%) within %g/255 per channel; largest difference %d/255\n",
      within, total, percent, tolerance, worst);
  stbi_image_free(px[0]);
  stbi_image_free(px[1]);
  return percent >= min_share ? 0 : 1;
}
