// The camera's view and projection matrices and the software projection
// with which the sun and the ring marker find their place on the canvas.
// Left-handed, row vectors, depth 0 to 1, as the device's transform stages
// take them.
#include <cmath>

#include "flight/presentation.h"

Mat4 view_matrix;
Mat4 proj_matrix;

Mat4 mat4_identity() {
  Mat4 out = {};
  for (int i = 0; i < 4; i++) out.m[i][i] = 1.0f;
  return out;
}

Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

static Vec3 cross(Vec3 a, Vec3 b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The unit vector along v, or `fallback` when v has no direction.
static Vec3 normalize_or(Vec3 v, Vec3 fallback) {
  const float len2 = dot(v, v);
  if (len2 <= 1e-12f) return fallback;
  const float inv = 1.0f / std::sqrt(len2);
  return Vec3{v.x * inv, v.y * inv, v.z * inv};
}

Mat4 look_at_matrix(Vec3 eye, Vec3 target) {
  const Vec3 up = {0.0f, 1.0f, 0.0f};
  const Vec3 f =
      normalize_or(Vec3{target.x - eye.x, target.y - eye.y, target.z - eye.z}, Vec3{0, 0, 1});
  const Vec3 r = normalize_or(cross(up, f), Vec3{1, 0, 0});
  const Vec3 u = cross(f, r);
  Mat4 v = {};
  v.m[0][0] = r.x;
  v.m[0][1] = u.x;
  v.m[0][2] = f.x;
  v.m[1][0] = r.y;
  v.m[1][1] = u.y;
  v.m[1][2] = f.y;
  v.m[2][0] = r.z;
  v.m[2][1] = u.z;
  v.m[2][2] = f.z;
  v.m[3][0] = -dot(r, eye);
  v.m[3][1] = -dot(u, eye);
  v.m[3][2] = -dot(f, eye);
  v.m[3][3] = 1.0f;
  return v;
}

Mat4 perspective_matrix(float fov) {
  const float c = 1.0f / std::tan(fov * 0.5f);
  Mat4 p = {};
  p.m[0][0] = PROJ_ASPECT * c;
  p.m[1][1] = c;
  p.m[2][2] = PROJ_DEPTH_SCALE;
  p.m[2][3] = 1.0f;
  p.m[3][2] = -PROJ_DEPTH_SCALE;
  return p;
}

void camera_matrices() {
  view_matrix = look_at_matrix(camera.eye, camera.target);
  proj_matrix = perspective_matrix(camera.fov);
}

void project_clip(float x, float y, float z, float out[4]) {
  const Mat4 vp = mat4_multiply(view_matrix, proj_matrix);
  for (int c = 0; c < 4; c++) {
    out[c] = x * vp.m[0][c] + y * vp.m[1][c] + z * vp.m[2][c] + vp.m[3][c];
  }
}

bool project_point(float x, float y, float z, float* sx, float* sy) {
  float clip[4];
  project_clip(x, y, z, clip);
  const float w = clip[3];
  if (w < PROJECT_MIN_W) return false;
  *sx = (clip[0] / w + 1.0f) * 640.0f;
  *sy = (1.0f - clip[1] / w) * 360.0f;
  return true;
}
