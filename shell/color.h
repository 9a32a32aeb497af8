// The shell's colour: 0xAARRGGBB, alpha in the top byte; the vertex colour
// of every draw, multiplied with the atlas texel.
#pragma once

#include <cstdint>

typedef uint32_t Color;
