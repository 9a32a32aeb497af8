// The mixer's transcendental functions, computed with nothing but IEEE-754
// additions, multiplications, divisions and exact operations (floor,
// scaling by a power of two), so that every C library and every compiler
// gives the same bits and a sound is the same samples on every platform.
// The C libraries' sin, exp and pow differ in their last bit from one
// another (glibc, mingw-w64, the Windows CRT), and a last bit of a float
// is now and then the last bit of a 16-bit sample.
//
// Each function works in double: a range reduction with a constant split
// in two or three parts (Cody and Waite) and a series that is truncated
// well below double precision on the reduced range. Results are within an
// ulp or so of the true value in double, hence nearly always the correctly
// rounded float.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shell/audio.h"

// pi / 2 in three parts: the first two of 33 bits, so that k times each is
// exact for |k| < 2^20, the third the rest to double precision.
static const double PIO2_1 = 1.5707963267341256;
static const double PIO2_2 = 6.077100506303966e-11;
static const double PIO2_3 = 2.0222662487959506e-21;
static const double INV_PIO2 = 0.6366197723675814;
// ln 2 in two parts, the first of 32 bits (exact times any k of the range).
static const double LN2_HI = 0.6931471806019545;
static const double LN2_LO = -4.2009150726810846e-11;
static const double INV_LN2 = 1.4426950408889634;

// 1 / n! for the series.
static const double INV_FACT[] = {
    1.0,
    1.0,
    1.0 / 2.0,
    1.0 / 6.0,
    1.0 / 24.0,
    1.0 / 120.0,
    1.0 / 720.0,
    1.0 / 5040.0,
    1.0 / 40320.0,
    1.0 / 362880.0,
    1.0 / 3628800.0,
    1.0 / 39916800.0,
    1.0 / 479001600.0,
    1.0 / 6227020800.0,
    1.0 / 87178291200.0,
    1.0 / 1307674368000.0,
    1.0 / 20922789888000.0,
    1.0 / 355687428096000.0,
    1.0 / 6402373705728000.0,
    1.0 / 121645100408832000.0,
};

// sin and cos on [-pi/4, pi/4]: the last terms kept are below 1e-19.
// The term of r^n has the sign + for n = 0, 1 (mod 4) and - for n = 2, 3.
static double series_term(int n) {
  return n % 4 < 2 ? INV_FACT[n] : -INV_FACT[n];
}

static double sin_kernel(double r) {
  const double r2 = r * r;
  double s = series_term(19);
  for (int n = 17; n >= 3; n -= 2) s = series_term(n) + r2 * s;
  return r + r * r2 * s;
}

static double cos_kernel(double r) {
  const double r2 = r * r;
  double c = series_term(18);
  for (int n = 16; n >= 2; n -= 2) c = series_term(n) + r2 * c;
  return 1.0 + r2 * c;
}

double sound_sin(double x) {
  if (!(std::fabs(x) < 1e15)) return x - x;  // NaN for infinities and NaN
  // Exact reduction to [-pi/4, pi/4] for |x| < 1.6e6 (a clock at half a
  // radian a second for five weeks); beyond, still the same bits everywhere.
  const double k = std::floor(x * INV_PIO2 + 0.5);
  const double r = ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
  const int quadrant = (int)(k - 4.0 * std::floor(k * 0.25));
  switch (quadrant) {
    case 0:
      return sin_kernel(r);
    case 1:
      return cos_kernel(r);
    case 2:
      return -sin_kernel(r);
    default:
      return -cos_kernel(r);
  }
}

float sound_sin(float x) {
  return (float)sound_sin((double)x);
}

// 2^k for an integer k of the normal range, built from its bits.
static double power_of_two(int k) {
  const uint64_t bits = (uint64_t)(k + 1023) << 52;
  double p;
  std::memcpy(&p, &bits, sizeof p);
  return p;
}

double sound_exp(double x) {
  if (x != x) return x;
  if (x > 709.782712893384) return HUGE_VAL;
  if (x < -745.1332191019412) return 0.0;
  const double k = std::floor(x * INV_LN2 + 0.5);
  const double r = (x - k * LN2_HI) - k * LN2_LO;  // |r| <= ln 2 / 2
  // The series to r^15 / 15!: below 1e-20 on the reduced range.
  double e = INV_FACT[15];
  for (int n = 14; n >= 0; --n) e = INV_FACT[n] + r * e;
  const int ki = (int)k;
  // Two steps keep both factors normal at the ends of the range.
  if (ki > 1000) return e * power_of_two(1000) * power_of_two(ki - 1000);
  if (ki < -1000) return e * power_of_two(-1000) * power_of_two(ki + 1000);
  return e * power_of_two(ki);
}

float sound_exp(float x) {
  return (float)sound_exp((double)x);
}

// The natural logarithm of a finite x > 0: x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), log m = 2 atanh(s) with s = (m - 1) / (m + 1).
static double log_positive(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int e = (int)((bits >> 52) & 0x7FF);
  if (e == 0) {
    // Subnormal: scale into the normal range first.
    x *= 18014398509481984.0;  // 2^54
    std::memcpy(&bits, &x, sizeof bits);
    e = (int)((bits >> 52) & 0x7FF) - 54;
  }
  e -= 1023;
  bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
  double m;
  std::memcpy(&m, &bits, sizeof m);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    e += 1;
  }
  const double s = (m - 1.0) / (m + 1.0);  // |s| < 0.1716
  const double s2 = s * s;
  // 2 (s + s^3/3 + ... + s^25/25): the next term is below 1e-21.
  double t = 1.0 / 25.0;
  for (int n = 23; n >= 1; n -= 2) t = 1.0 / (double)n + s2 * t;
  return (double)e * LN2_HI + ((double)e * LN2_LO + 2.0 * s * t);
}

float sound_pow(float x, float y) {
  // Cases whose value is exact by the C standard's rules (zeros,
  // infinities, NaN, a unit base or a zero exponent) are the library's:
  // every library gives the same for them.
  if (y == 0.0f || x == 1.0f) return 1.0f;
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0f) return std::pow(x, y);
  double sign = 1.0;
  if (x < 0.0f) {
    if (std::floor(y) != y) return std::pow(x, y);  // NaN
    // An odd integer exponent keeps the sign.
    if (std::fabs(y) < 16777216.0f && std::fmod((double)y, 2.0) != 0.0) sign = -1.0;
  }
  const double l = (double)y * log_positive(std::fabs((double)x));
  return (float)(sign * sound_exp(l));
}
