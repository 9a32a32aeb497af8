// The icon tool: a game's icon scene (drawn by the game's own functions)
// rendered offscreen by the capture tool's device, cut to a disc, and
// written as the PNG files of a desktop icon theme and a Windows .ico.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/game.h"

struct IconScene {
  const char* name;  // the file name's stem: "marivell"
  float center_x;    // the square of the canvas the icon shows
  float center_y;
  float half;
  void (*draw)();              // draws the scene over that square
  const GameDescriptor* game;  // started as the shell would, before the scene
};

// The sizes written, in pixels, each as
// SIZExSIZE/apps/NAME.png. The first ICO_SIZE_COUNT (up to 256, the largest
// an .ico holds) go into the .ico; 180 is the home-screen icon of iOS, 192
// and 512 those of a web app's manifest.
const int ICON_SIZE_COUNT = 10;
const int ICO_SIZE_COUNT = 7;
extern const int ICON_SIZES[ICON_SIZE_COUNT];

// The whole program: `NAME_icon OUTDIR` writes OUTDIR/SIZExSIZE/apps/NAME.png
// for every size and OUTDIR/NAME.ico. Returns the exit code: 0 done, 1 the
// device or a file failed, 2 a bad argument.
int icon_main(int argc, const char* const* argv, const IconScene& scene);

// A .ico file of `count` square images: rgba[i] is sizes[i] x sizes[i]
// straight (not premultiplied) RGBA, top row first, png[i] the same image
// as a PNG file. Images of 256 px are stored as their PNG (as Windows Vista
// and later read them), smaller ones as 32-bit bitmaps with their
// transparency mask, which every reader of icons takes. Replaces `out`.
void write_ico(int count, const int* sizes, const std::vector<uint8_t>* rgba,
               const std::vector<uint8_t>* png, std::vector<uint8_t>* out);
