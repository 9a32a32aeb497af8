// The 3D services of the renderer, for a game that draws a lit, fogged,
// depth-tested world before its 2D layer (the flight game). Matrices are
// row-major with row vectors (a point is multiplied from the left),
// left-handed, with depth 0 to 1, as Direct3D 9 has them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/shell.h"

// Lit mesh vertex: position, unit normal, colour (xyz | normal | diffuse).
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  Color color;
};
static_assert(sizeof(MeshVertex) == 28, "MeshVertex must be 28 bytes");
static_assert(offsetof(MeshVertex, nx) == 12, "MeshVertex layout");
static_assert(offsetof(MeshVertex, color) == 24, "MeshVertex layout");

// Unlit world vertex: position, colour, atlas coordinate (xyz | diffuse | tex1).
struct WorldVertex {
  float x, y, z;
  Color color;
  float u, v;
};
static_assert(sizeof(WorldVertex) == 24, "WorldVertex must be 24 bytes");
static_assert(offsetof(WorldVertex, color) == 12, "WorldVertex layout");
static_assert(offsetof(WorldVertex, u) == 16, "WorldVertex layout");

enum TransformKind { TRANSFORM_WORLD = 0, TRANSFORM_VIEW = 1, TRANSFORM_PROJECTION = 2 };

// The opaque 3D pass: depth test and writes on, blending off, lighting on
// with one directional light, counter-clockwise faces culled, vertex colour
// as diffuse and ambient source (emissive from the material), normalised
// normals, linear vertex fog, no texture (stage 0 passes the diffuse colour).
struct Scene3D {
  Color ambient;             // ambient light, 0xAARRGGBB
  float light_direction[3];  // the direction the light travels
  float light_diffuse[4];    // r, g, b, a
  float fog_start;
  float fog_end;
  Color fog_color;
};

struct Material3D {
  float diffuse[4];
  float ambient[4];
  float emissive[4];
};
