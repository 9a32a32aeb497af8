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
// rounded float. The float functions take the short evaluations of
// shell/sound_math.h where these decide the float, the series elsewhere:
// the same float either way.
#include "shell/sound_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shell/audio.h"

// clang-format off
const double SOUND_EXP2_TABLE[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};
const double SOUND_SIN_TABLE[64] = {
    0.0, 0x1.917a6bc29b42cp-4, 0x1.8f8b83c69a60bp-3, 0x1.294062ed59f06p-2,
    0x1.87de2a6aea963p-2, 0x1.e2b5d3806f63bp-2, 0x1.1c73b39ae68c8p-1, 0x1.44cf325091dd6p-1,
    0x1.6a09e667f3bcdp-1, 0x1.8bc806b151741p-1, 0x1.a9b66290ea1a3p-1, 0x1.c38b2f180bdb1p-1,
    0x1.d906bcf328d46p-1, 0x1.e9f4156c62ddap-1, 0x1.f6297cff75cb0p-1, 0x1.fd88da3d12526p-1,
    1.0, 0x1.fd88da3d12526p-1, 0x1.f6297cff75cb0p-1, 0x1.e9f4156c62ddap-1,
    0x1.d906bcf328d46p-1, 0x1.c38b2f180bdb1p-1, 0x1.a9b66290ea1a3p-1, 0x1.8bc806b151741p-1,
    0x1.6a09e667f3bcdp-1, 0x1.44cf325091dd6p-1, 0x1.1c73b39ae68c8p-1, 0x1.e2b5d3806f63bp-2,
    0x1.87de2a6aea963p-2, 0x1.294062ed59f06p-2, 0x1.8f8b83c69a60bp-3, 0x1.917a6bc29b42cp-4,
    0.0, -0x1.917a6bc29b42cp-4, -0x1.8f8b83c69a60bp-3, -0x1.294062ed59f06p-2,
    -0x1.87de2a6aea963p-2, -0x1.e2b5d3806f63bp-2, -0x1.1c73b39ae68c8p-1, -0x1.44cf325091dd6p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.8bc806b151741p-1, -0x1.a9b66290ea1a3p-1, -0x1.c38b2f180bdb1p-1,
    -0x1.d906bcf328d46p-1, -0x1.e9f4156c62ddap-1, -0x1.f6297cff75cb0p-1, -0x1.fd88da3d12526p-1,
    -1.0, -0x1.fd88da3d12526p-1, -0x1.f6297cff75cb0p-1, -0x1.e9f4156c62ddap-1,
    -0x1.d906bcf328d46p-1, -0x1.c38b2f180bdb1p-1, -0x1.a9b66290ea1a3p-1, -0x1.8bc806b151741p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.44cf325091dd6p-1, -0x1.1c73b39ae68c8p-1, -0x1.e2b5d3806f63bp-2,
    -0x1.87de2a6aea963p-2, -0x1.294062ed59f06p-2, -0x1.8f8b83c69a60bp-3, -0x1.917a6bc29b42cp-4,
};
// clang-format on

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
  return sound_sin_to_float((double)x);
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
  return sound_exp_to_float((double)x);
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
  // (float)(-v) is -(float)v: the sign comes after the rounding.
  const float magnitude = sound_exp_to_float(l);
  return sign < 0.0 ? -magnitude : magnitude;
}

bool sound_pow_log(float x, double* log) {
  if (!(x > 0.0f) || !std::isfinite(x)) return false;
  // x = 1 gives log 0 and exp(0) = 1, the value sound_pow returns for it.
  *log = log_positive((double)x);
  return true;
}
