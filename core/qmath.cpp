#include "core/qmath.hpp"

#include <cmath>
#include <cstring>
#include <utility>

// The battles' own math: the same bits on every build and platform. Pure IEEE
// double arithmetic in round-to-nearest (the whole project is compiled with
// -ffp-contract=off, so no fused multiply-add changes a rounding), no call into
// the system's math library but for sqrt, which IEEE 754 rounds exactly.
//
// Method: range reduction to a small interval, then a polynomial. The
// polynomials are truncated Taylor series (coefficients 1/n!, 1/n, 2/n), which
// on these short intervals leave a truncation error far below the rounding of
// the result; the tables (atan of k/8, log of 1 + j/64, pi/2 and ln 2 in
// pieces, the bits of 2/pi) are those constants to 106 bits or more, computed
// with 1400-bit arithmetic and written as hex literals.
//
// Error bounds. Each result is within 1 ulp of the system library's (glibc's,
// itself within 1 ulp of exact), checked by tests/core/qmath_test.cpp over
// hundreds of thousands of arguments per function; the working carries about
// 20 bits more than a double, so the results are mostly correctly rounded.
//   sin, cos, tan  every finite argument. |x| < 2^20 (what battles use, angles
//                  of a few turns) reduces by pi/2 in three Cody-Waite pieces;
//                  beyond, by the long bits of 2/pi: slower, as accurate.
//   atan, atan2, asin, acos  every argument; the remainder after the table
//                  angle is carried in double-double.
//   exp, log, pow  every argument, subnormal results included (pow forms
//                  y log x in double-double, so a large y keeps the bound).
// floor, ceil, round, fmod and abs are exact, as IEEE defines them.
namespace qv::m {

namespace {

uint64_t bits_of(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

double from_bits(uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

constexpr uint64_t SIGN = 0x8000000000000000ull;
constexpr uint64_t FRAC = 0x000fffffffffffffull;

bool is_nan(double x) { return (bits_of(x) & ~SIGN) > 0x7ff0000000000000ull; }
bool is_inf(double x) { return (bits_of(x) & ~SIGN) == 0x7ff0000000000000ull; }
double quiet_nan() { return from_bits(0x7ff8000000000000ull); }
double inf() { return from_bits(0x7ff0000000000000ull); }
double copy_sign(double x, double s) {
  return from_bits((bits_of(x) & ~SIGN) | (bits_of(s) & SIGN));
}

// 2^n for n in [-1022, 1023].
double pow2(int n) { return from_bits(static_cast<uint64_t>(n + 1023) << 52); }

// x * 2^n with one rounding at the end (subnormal results round once).
double scale2(double x, int n) {
  if (n > 1023) {
    x *= pow2(1023);
    n -= 1023;
    if (n > 1023) {
      x *= pow2(1023);
      n -= 1023;
      if (n > 1023) n = 1023;
    }
  } else if (n < -1022) {
    x *= pow2(-1022) * pow2(53);
    n += 1022 - 53;
    if (n < -1022) {
      x *= pow2(-1022) * pow2(53);
      n += 1022 - 53;
      if (n < -1022) n = -1022;
    }
  }
  return x * pow2(n);
}

// Nearest whole number of v, ties to even, for |v| < 2^51.
double nearest(double v) {
  constexpr double MAGIC = 0x1.8p52;
  return (v + MAGIC) - MAGIC;
}

// ---- double-double helpers -------------------------------------------------
// A value hi + lo with |lo| <= ulp(hi) / 2, about 106 bits.
struct DD {
  double hi, lo;
};

DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD fast_two_sum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split into two 26-bit halves; |a| < 2^996.
void split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

// Dekker's exact product.
DD two_prod(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD dd_div(DD a, DD b) {
  const double q = a.hi / b.hi;
  const DD p = two_prod(q, b.hi);
  const double r = (((a.hi - p.hi) - p.lo) + a.lo - q * b.lo) / b.hi;
  return fast_two_sum(q, r);
}

// ---- constants -------------------------------------------------------------
constexpr double PIO2_1 = 0x1.921fb54400000p+0;  // pi/2 in 33-bit pieces:
constexpr double PIO2_2 = 0x1.0b4611a600000p-34;  // k times a piece is exact
constexpr double PIO2_3 = 0x1.3198a2e000000p-69;  // for |k| < 2^20
constexpr double PIO2_3T = 0x1.b839a252049c1p-104;
constexpr double INV_PIO2 = 0x1.45f306dc9c883p-1;
constexpr double PIO2_H = 0x1.921fb54442d18p+0, PIO2_L = 0x1.1a62633145c07p-54;
constexpr double PI_H = 0x1.921fb54442d18p+1, PI_L = 0x1.1a62633145c07p-53;
constexpr double LN2_HI = 0x1.62e42fefa3800p-1;  // 42 bits: k * LN2_HI is exact
constexpr double LN2_LO = 0x1.ef35793c76730p-45;
constexpr double INV_LN2 = 0x1.71547652b82fep+0;

// Bits 1 to 1216 after the point of 2/pi, most significant first.
constexpr uint64_t TWO_OVER_PI[19] = {
    0xa2f9836e4e441529ull, 0xfc2757d1f534ddc0ull, 0xdb6295993c439041ull,
    0xfe5163abdebbc561ull, 0xb7246e3a424dd2e0ull, 0x06492eea09d1921cull,
    0xfe1deb1cb129a73eull, 0xe88235f52ebb4484ull, 0xe99c7026b45f7e41ull,
    0x3991d639835339f4ull, 0x9c845f8bbdf9283bull, 0x1ff897ffde05980full,
    0xef2f118b5a0a6d1full, 0x6d367ecf27cb09b7ull, 0x4f463f669e5fea2dull,
    0x7527bac7ebe5f17bull, 0x3d0739f78a5292eaull, 0x6bfb5fb11f8d5d08ull,
    0x56033046fc7b6babull,
};

// ---- reduction by pi/2 -----------------------------------------------------
// x = n * pi/2 + (hi + lo), |hi + lo| <= pi/4 (a hair more after rounding).
struct Reduced {
  int n;
  DD r;
};

// 64 bits of 2/pi from bit `start` (1 = the first after the point).
uint64_t two_over_pi_bits(int start) {
  const int off = start - 1;
  const int j = off / 64, b = off % 64;
  if (b == 0) return TWO_OVER_PI[j];
  return (TWO_OVER_PI[j] << b) | (TWO_OVER_PI[j + 1] >> (64 - b));
}

// 256-bit number in four limbs, least significant first.
struct U256 {
  uint64_t w[4];
};

void shl(U256& a, int s) {  // 0 <= s < 64
  if (s == 0) return;
  for (int i = 3; i > 0; --i) a.w[i] = (a.w[i] << s) | (a.w[i - 1] >> (64 - s));
  a.w[0] <<= s;
}

// Exact reduction of a large finite |x| >= 2^20 through the bits of 2/pi: the
// bits whose product with x is a multiple of 4 are skipped, the next 192 kept.
Reduced reduce_long(double x) {
  const uint64_t u = bits_of(x);
  const int ex = static_cast<int>((u >> 52) & 0x7ff);
  const uint64_t mant = (u & FRAC) | (1ull << 52);
  const int e = ex - 1075;  // |x| = mant * 2^e, e >= -32 here
  const int s = e - 1 > 1 ? e - 1 : 1;
  const uint64_t w2 = two_over_pi_bits(s), w1 = two_over_pi_bits(s + 64),
                 w0 = two_over_pi_bits(s + 128);
  // P = mant * (w2 w1 w0), scaled by 2^-(s + 191 - e).
  using U128 = unsigned __int128;
  const U128 p0 = static_cast<U128>(mant) * w0;
  const U128 p1 = static_cast<U128>(mant) * w1;
  const U128 p2 = static_cast<U128>(mant) * w2;
  U256 p;
  p.w[0] = static_cast<uint64_t>(p0);
  U128 acc = (p0 >> 64) + static_cast<uint64_t>(p1);
  p.w[1] = static_cast<uint64_t>(acc);
  acc = (acc >> 64) + (p1 >> 64) + static_cast<uint64_t>(p2);
  p.w[2] = static_cast<uint64_t>(acc);
  acc = (acc >> 64) + (p2 >> 64);
  p.w[3] = static_cast<uint64_t>(acc);
  // Put the two bits of the quadrant at the top (bits 255, 254).
  const int sh = s + 191 - e;  // 190 .. 224
  const int up = 254 - sh;     // 30 .. 64
  if (up == 64) {
    p.w[3] = p.w[2];
    p.w[2] = p.w[1];
    p.w[1] = p.w[0];
    p.w[0] = 0;
  } else {
    shl(p, up);
  }
  int n = static_cast<int>(p.w[3] >> 62);
  p.w[3] &= ~(3ull << 62);
  bool neg = false;
  if (p.w[3] >> 61) {  // fraction >= 1/2: round to the next quadrant
    n += 1;
    neg = true;
    // 2^254 - fraction, in 256-bit two's complement.
    uint64_t carry = 1;
    for (auto& w : p.w) {
      const uint64_t v = ~w + carry;
      carry = (carry && v == 0) ? 1 : 0;
      w = v;
    }
    p.w[3] &= (1ull << 62) - 1;
  }
  // Normalise so the top bit is set, counting the shift.
  int z = 0;
  while (p.w[3] == 0 && z < 192) {
    p.w[3] = p.w[2];
    p.w[2] = p.w[1];
    p.w[1] = p.w[0];
    p.w[0] = 0;
    z += 64;
  }
  int lz = 0;
  while (!(p.w[3] & SIGN)) {
    ++lz;
    if (lz > 63) break;
    p.w[3] = (p.w[3] << 1) | (p.w[2] >> 63);
    p.w[2] = (p.w[2] << 1) | (p.w[1] >> 63);
    p.w[1] = (p.w[1] << 1) | (p.w[0] >> 63);
    p.w[0] <<= 1;
  }
  z += lz;
  // The top 128 bits as a double-double: f = (w3 w2) * 2^-(126 + z) of the
  // fraction scaled by 2^254.
  const double h1 = static_cast<double>(p.w[3] >> 32) * 0x1p96;
  const double h0 = static_cast<double>(p.w[3] & 0xffffffffull) * 0x1p64;
  const double l1 = static_cast<double>(p.w[2] >> 32) * 0x1p32;
  const double l0 = static_cast<double>(p.w[2] & 0xffffffffull);
  DD f = two_sum(h1, h0);
  f.lo += l1 + l0;
  f = fast_two_sum(f.hi, f.lo);
  const double k = scale2(1.0, -254 + 128 - z);  // the fraction's scale
  f.hi *= k;
  f.lo *= k;
  // r = f * pi/2 (f is in quadrants).
  DD r = two_prod(f.hi, PIO2_H);
  r.lo += f.hi * PIO2_L + f.lo * PIO2_H;
  r = fast_two_sum(r.hi, r.lo);
  if (neg) r = {-r.hi, -r.lo};
  if (u & SIGN) {
    r = {-r.hi, -r.lo};
    n = -n;
  }
  return {n & 3, r};
}

Reduced reduce(double x) {
  if (abs(x) <= PI / 4) return {0, {x, 0.0}};
  if (abs(x) >= 0x1p20) return reduce_long(x);
  const double k = nearest(x * INV_PIO2);
  const double r1 = x - k * PIO2_1;  // exact
  const DD a = two_sum(r1, -(k * PIO2_2));
  const DD b = two_sum(a.hi, -(k * PIO2_3));
  const double lo = (a.lo + b.lo) - k * PIO2_3T;
  return {static_cast<int>(k) & 3, two_sum(b.hi, lo)};
}

// ---- kernels on |x| <= pi/4 ------------------------------------------------
// sin(x + y), Taylor to x^17 (next term below 1.1e-19 relative).
DD sin_k(DD a) {
  const double x = a.hi, z = x * x;
  const double p =
      -1.0 / 6.0 +
      z * (1.0 / 120.0 +
           z * (-1.0 / 5040.0 +
                z * (1.0 / 362880.0 +
                     z * (-1.0 / 39916800.0 +
                          z * (1.0 / 6227020800.0 +
                               z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
  const double small = x * z * p + a.lo * (1.0 - 0.5 * z);
  return fast_two_sum(x, small);
}

// cos(x + y), Taylor to x^16 (next term below 3e-18 relative); 1 - x^2/2 is
// taken apart so its rounding is carried.
DD cos_k(DD a) {
  const double x = a.hi, z = x * x;
  const double q =
      1.0 / 24.0 +
      z * (-1.0 / 720.0 +
           z * (1.0 / 40320.0 +
                z * (-1.0 / 3628800.0 +
                     z * (1.0 / 479001600.0 +
                          z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  const double rest = ((1.0 - w) - hz) + (z * z * q - x * a.lo);
  return fast_two_sum(w, rest);
}

// atan(t) for |t| <= 1/16 (a hair more), Taylor to t^13 (next below 1e-18).
double atan_poly(double t) {
  const double z = t * t;
  const double p =
      -1.0 / 3.0 +
      z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0 + z * (-1.0 / 11.0 + z * (1.0 / 13.0)))));
  return t + t * z * p;
}

// atan(k/8) and atan(8/k) (= pi/2 at k = 0), k = 0..8.
constexpr DD ATAN_K[9] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
constexpr DD ATAN_INV_K[9] = {
    {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},
    {0x1.7249faa996a21p+0, 0x1.a8cc1e7480c68p-54},
    {0x1.5368c951e9cfdp+0, -0x1.96f47948a99f1p-54},
    {0x1.3647503caf55cp+0, 0x1.17e21d9a42c9ap-55},
    {0x1.1b6e192ebbe44p+0, 0x1.b1b466a88828ep-54},
    {0x1.031f57e54adbep+0, 0x1.338b4259c0270p-54},
    {0x1.dac670561bb4fp-1, 0x1.a2b7f222f65e2p-55},
    {0x1.b434ee31013fdp-1, -0x1.0520d0701d877p-55},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// Table angle `base` plus (or minus) atan(num / den), |num / den| <= 1/16.
DD add_atan(DD base, DD num, DD den, bool minus) {
  const DD t = dd_div(num, den);
  double hi = t.hi, tail = t.lo + (atan_poly(t.hi) - t.hi);
  if (minus) {
    hi = -hi;
    tail = -tail;
  }
  const DD s = two_sum(base.hi, hi);
  return fast_two_sum(s.hi, s.lo + (base.lo + tail));
}

// c * a for c = k/8 and a double-double, as a double-double.
DD times(double c, DD a) {
  DD p = two_prod(c, a.hi);
  p.lo += c * a.lo;
  return fast_two_sum(p.hi, p.lo);
}

DD plus(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return fast_two_sum(s.hi, s.lo);
}

DD minus(DD a, DD b) { return plus(a, {-b.hi, -b.lo}); }

// atan(n / d) for finite n >= 0, d > 0, in [0, pi/2]: the nearest k/8 to the
// smaller ratio splits off a table angle, leaving |t| <= 1/16; the remainder
// is carried in double-double so a table angle that nearly cancels it (k = 1)
// costs no accuracy.
DD atan_ratio(DD n, DD d) {
  const double big = n.hi > d.hi ? n.hi : d.hi;
  double k2 = 1.0;
  if (big > 0x1p990) {
    k2 = 0x1p-60;
  } else if (big < 0x1p-500) {
    k2 = 0x1p600;
  }
  n = {n.hi * k2, n.lo * k2};
  d = {d.hi * k2, d.lo * k2};
  const bool flip = n.hi > d.hi;
  if (flip) std::swap(n, d);
  const int k = static_cast<int>(8.0 * (n.hi / d.hi) + 0.5);
  const double c = k * 0.125;
  const DD num = k == 0 ? n : minus(n, times(c, d));
  const DD den = k == 0 ? d : plus(d, times(c, n));
  return flip ? add_atan(ATAN_INV_K[k], num, den, true) : add_atan(ATAN_K[k], num, den, false);
}

DD atan_ratio(double n, double d) { return atan_ratio(DD{n, 0.0}, DD{d, 0.0}); }

// sqrt(1 - x^2) for |x| <= 1 in double-double (x^2 taken exactly).
DD sqrt_one_minus_sq(double x) {
  const DD xx = two_prod(x, x);
  DD w = two_sum(1.0, -xx.hi);
  w = fast_two_sum(w.hi, w.lo - xx.lo);
  if (w.hi <= 0.0) return {0.0, 0.0};
  const double r = std::sqrt(w.hi);
  const DD rr = two_prod(r, r);
  return fast_two_sum(r, ((w.hi - rr.hi) - rr.lo + w.lo) / (2.0 * r));
}

// pi - a, for a in [0, pi/2].
double pi_minus(DD a) {
  const DD d = two_sum(PI_H, -a.hi);
  return d.hi + (d.lo + (PI_L - a.lo));
}

// ---- exp and log in double-double --------------------------------------------
// e^(hi + lo) for |hi| <= 746, lo tiny: x = k ln2 + r, |r| <= ln2 / 2, Taylor
// to r^13 (next term below 6e-18 relative).
double exp_dd(double hi, double lo) {
  const double k = nearest(hi * INV_LN2);
  const double r_hi = hi - k * LN2_HI;  // exact
  const double r_lo = lo - k * LN2_LO;
  const double r = r_hi + r_lo;
  const double c = (r_hi - r) + r_lo;
  const double p =
      1.0 / 2.0 +
      r * (1.0 / 6.0 +
           r * (1.0 / 24.0 +
                r * (1.0 / 120.0 +
                     r * (1.0 / 720.0 +
                          r * (1.0 / 5040.0 +
                               r * (1.0 / 40320.0 +
                                    r * (1.0 / 362880.0 +
                                         r * (1.0 / 3628800.0 +
                                              r * (1.0 / 39916800.0 +
                                                   r * (1.0 / 479001600.0 +
                                                        r * (1.0 / 6227020800.0)))))))))));
  const DD one_r = fast_two_sum(1.0, r);  // 1 + r, exactly
  const double e = one_r.hi + (one_r.lo + (r * r * p + c * (1.0 + r)));
  return scale2(e, static_cast<int>(k));
}

// log(1 + j/64), j = -16..32.
constexpr DD LOG_C[49] = {
    {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56},  // -16
    {-0x1.1178e8227e47cp-2, 0x1.0e63a5f01c691p-57},  // -15
    {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57},  // -14
    {-0x1.d1037f2655e7bp-3, -0x1.60629242471a2p-57},  // -13
    {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57},  // -12
    {-0x1.823c16551a3c2p-3, 0x1.1232ce70be781p-57},  // -11
    {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61},  // -10
    {-0x1.365fcb0159016p-3, -0x1.7d411a5b944adp-58},  // -9
    {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58},  // -8
    {-0x1.da727638446a2p-4, -0x1.401fa71733019p-58},  // -7
    {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58},  // -6
    {-0x1.4d3115d207eacp-4, -0x1.769f42c7842ccp-58},  // -5
    {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58},  // -4
    {-0x1.894aa149fb343p-5, -0x1.a8be97660a23dp-60},  // -3
    {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59},  // -2
    {-0x1.0205658935847p-6, -0x1.27c8e8416e71fp-60},  // -1
    {0x0.0p+0, 0x0.0p+0},  // 0
    {0x1.fc0a8b0fc03e4p-7, -0x1.83092c59642a1p-62},  // 1
    {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60},  // 2
    {0x1.77458f632dcfcp-5, 0x1.18d3ca87b9296p-59},  // 3
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59},  // 4
    {0x1.341d7961bd1d1p-4, -0x1.b599f227becbbp-58},  // 5
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58},  // 6
    {0x1.a926d3a4ad563p-4, 0x1.942f48aa70ea9p-58},  // 7
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60},  // 8
    {0x1.0d77e7cd08e59p-3, 0x1.9a5dc5e9030acp-57},  // 9
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57},  // 10
    {0x1.44d2b6ccb7d1ep-3, 0x1.9f4f6543e1f88p-57},  // 11
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58},  // 12
    {0x1.7ab890210d909p-3, 0x1.be36b2d6a0608p-59},  // 13
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57},  // 14
    {0x1.af3c94e80bff3p-3, -0x1.398cff3641985p-58},  // 15
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57},  // 16
    {0x1.e27076e2af2e6p-3, -0x1.61578001e0162p-59},  // 17
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57},  // 18
    {0x1.0a324e27390e3p-2, 0x1.7dcfde8061c03p-56},  // 19
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61},  // 20
    {0x1.22941fbcf7966p-2, -0x1.76f5eb09628afp-56},  // 21
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56},  // 22
    {0x1.3a64c556945eap-2, -0x1.c68651945f97cp-57},  // 23
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56},  // 24
    {0x1.51aad872df82dp-2, 0x1.3927ac19f55e3p-59},  // 25
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56},  // 26
    {0x1.686c81e9b14afp-2, -0x1.ddea0f7f58e3dp-57},  // 27
    {0x1.739d7f6bbd007p-2, -0x1.8c76ceb014b04p-56},  // 28
    {0x1.7eaf83b82afc3p-2, 0x1.92ce979ed2950p-56},  // 29
    {0x1.89a3386c1425bp-2, -0x1.29639dfbbf0fbp-56},  // 30
    {0x1.947941c2116fbp-2, -0x1.16cc8bae0bbe4p-56},  // 31
    {0x1.9f323ecbf984cp-2, -0x1.a92e513217f5cp-59},  // 32
};

// log(x) for finite x > 0: x = 2^e m, m in [0.75, 1.5), m = c (1 + f) with c
// the nearest 1 + j/64, and log(m / c) = 2 atanh(s), s = (m - c) / (m + c),
// |s| < 0.0053, Taylor to s^9 (next term below 1e-23 relative).
DD log_dd(double x) {
  int e = 0;
  if (x < 0x1p-1022) {
    x *= 0x1p54;
    e = -54;
  }
  const uint64_t u = bits_of(x);
  e += static_cast<int>(u >> 52) - 1023;
  double m = from_bits((u & FRAC) | 0x3ff0000000000000ull);
  if (m >= 1.5) {
    m *= 0.5;
    e += 1;
  }
  const int j = static_cast<int>(nearest((m - 1.0) * 64.0));
  const double c = 1.0 + j / 64.0;
  const double num = m - c;  // exact
  const DD den = two_sum(m, c);
  const double s = num / den.hi;
  const DD sd = two_prod(s, den.hi);
  const double s_lo = (((num - sd.hi) - sd.lo) - s * den.lo) / den.hi;
  const double z = s * s;
  const double tail =
      2.0 * s_lo + s * z * (2.0 / 3.0 + z * (2.0 / 5.0 + z * (2.0 / 7.0 + z * (2.0 / 9.0))));
  const DD& lc = LOG_C[j + 16];
  const DD a = two_sum(e * LN2_HI, lc.hi);
  const DD b = two_sum(a.hi, 2.0 * s);
  const double lo = a.lo + b.lo + (e * LN2_LO + lc.lo + tail);
  return fast_two_sum(b.hi, lo);
}

bool is_whole(double y) { return floor(y) == y; }
// A whole y that is odd (every double of 2^53 and more is even).
bool is_odd(double y) {
  if (abs(y) >= 0x1p53) return false;
  const double h = 0.5 * y;
  return floor(h) != h;
}

// sin on quadrant n of the reduced argument; cos is sin a quadrant on.
double sin_quadrant(const Reduced& r, int shift) {
  switch ((r.n + shift) & 3) {
    case 0: return sin_k(r.r).hi;
    case 1: return cos_k(r.r).hi;
    case 2: return -sin_k(r.r).hi;
    default: return -cos_k(r.r).hi;
  }
}

}  // namespace

double sin(double x) {
  if (is_nan(x) || is_inf(x)) return quiet_nan();
  if (abs(x) < 0x1p-26) return x;  // sin(x) rounds to x; keeps -0
  return sin_quadrant(reduce(x), 0);
}

double cos(double x) {
  if (is_nan(x) || is_inf(x)) return quiet_nan();
  return sin_quadrant(reduce(x), 1);
}

double tan(double x) {
  if (is_nan(x) || is_inf(x)) return quiet_nan();
  if (abs(x) < 0x1p-27) return x;  // tan(x) rounds to x; keeps -0
  const Reduced r = reduce(x);
  const DD s = sin_k(r.r), c = cos_k(r.r);
  if (r.n & 1) {
    const DD q = dd_div(c, s);
    return -q.hi;
  }
  return dd_div(s, c).hi;
}

double atan2(double y, double x) {
  if (is_nan(x) || is_nan(y)) return quiet_nan();
  const double ay = abs(y), ax = abs(x);
  const bool x_neg = (bits_of(x) & SIGN) != 0;
  double a;
  if (ay == 0.0) {
    a = x_neg ? PI_H : 0.0;
  } else if (ax == 0.0) {
    a = PIO2_H;
  } else if (is_inf(ay)) {
    a = is_inf(ax) ? (x_neg ? 3.0 * PI_H / 4.0 : PI_H / 4.0) : PIO2_H;
  } else if (is_inf(ax)) {
    a = x_neg ? PI_H : 0.0;
  } else {
    const DD t = atan_ratio(ay, ax);
    a = x_neg ? pi_minus(t) : t.hi;
  }
  return copy_sign(a, y);
}

double atan(double x) {
  if (is_nan(x)) return quiet_nan();
  if (is_inf(x)) return copy_sign(PIO2_H, x);
  if (abs(x) < 0x1p-27) return x;  // atan(x) rounds to x; keeps -0
  return copy_sign(atan_ratio(abs(x), 1.0).hi, x);
}

// asin(x) = atan(x / sqrt(1 - x^2)), acos(x) = atan(sqrt(1 - x^2) / x).
double asin(double x) {
  if (is_nan(x) || abs(x) > 1.0) return quiet_nan();
  if (abs(x) < 0x1p-27) return x;  // asin(x) rounds to x; keeps -0
  const DD c = sqrt_one_minus_sq(x);
  if (c.hi == 0.0) return copy_sign(PIO2_H, x);
  return copy_sign(atan_ratio(DD{abs(x), 0.0}, c).hi, x);
}

double acos(double x) {
  if (is_nan(x) || abs(x) > 1.0) return quiet_nan();
  if (x == 0.0) return PIO2_H;
  const DD t = atan_ratio(sqrt_one_minus_sq(x), DD{abs(x), 0.0});
  return x < 0.0 ? pi_minus(t) : t.hi;
}

double exp(double x) {
  if (is_nan(x)) return x + x;
  if (x > 709.8) return inf();
  if (x < -745.2) return 0.0;
  if (abs(x) < 0x1p-54) return 1.0 + x;
  return exp_dd(x, 0.0);
}

double log(double x) {
  if (is_nan(x)) return x + x;
  if (x == 0.0) return -inf();
  if (x < 0.0) return quiet_nan();
  if (is_inf(x)) return x;
  return log_dd(x).hi;
}

double pow(double b, double e) {
  if (e == 0.0 || b == 1.0) return 1.0;
  if (is_nan(b) || is_nan(e)) return quiet_nan();
  const bool e_whole = is_whole(e);
  const bool e_odd = e_whole && is_odd(e);
  if (b == 0.0) {
    if (e < 0.0) return e_odd ? copy_sign(inf(), b) : inf();
    return e_odd ? b : 0.0;
  }
  if (is_inf(e)) {
    const double ab = abs(b);
    if (ab == 1.0) return 1.0;
    return (ab > 1.0) == (e > 0.0) ? inf() : 0.0;
  }
  if (is_inf(b)) {
    const double mag = (e < 0.0) ? 0.0 : inf();
    return (b < 0.0 && e_odd) ? -mag : mag;
  }
  double sign = 1.0;
  if (b < 0.0) {
    if (!e_whole) return quiet_nan();
    if (e_odd) sign = -1.0;
    b = -b;
  }
  const DD l = log_dd(b);
  double y_hi, y_lo;
  if (abs(e) >= 0x1p64) {
    y_hi = e * l.hi;  // far out of range unless b is 1, handled above
    y_lo = 0.0;
  } else {
    const DD p = two_prod(e, l.hi);
    const DD y = fast_two_sum(p.hi, p.lo + e * l.lo);
    y_hi = y.hi;
    y_lo = y.lo;
  }
  if (y_hi > 710.0) return sign * inf();
  if (y_hi < -746.0) return sign * 0.0;
  return sign * exp_dd(y_hi, y_lo);
}

double sqrt(double x) { return std::sqrt(x); }

double floor(double x) {
  const uint64_t u = bits_of(x);
  const int ex = static_cast<int>((u >> 52) & 0x7ff) - 1023;
  if (ex >= 52) return x;  // whole, infinite or NaN
  if (ex < 0) {
    if (x == 0.0) return x;
    return (u & SIGN) ? -1.0 : 0.0;
  }
  const uint64_t mask = FRAC >> ex;
  if ((u & mask) == 0) return x;
  uint64_t v = u;
  if (u & SIGN) v += 1ull << (52 - ex);
  return from_bits(v & ~mask);
}

double ceil(double x) { return -floor(-x); }

double round(double x) {
  const double a = abs(x);
  if (!(a < 0x1p52)) return x;
  double t = floor(a);
  if (a - t >= 0.5) t += 1.0;
  return copy_sign(t, x);
}

// Exact remainder with the sign of a: the significands' long division, up to
// eleven bits at a time.
double fmod(double a, double b) {
  if (is_nan(a) || is_nan(b) || is_inf(a) || b == 0.0) return quiet_nan();
  if (is_inf(b)) return a;
  const double aa = abs(a), ab = abs(b);
  if (aa < ab) return a;
  if (aa == ab) return copy_sign(0.0, a);
  auto parts = [](double v, uint64_t& mant, int& ex) {
    const uint64_t u = bits_of(v);
    ex = static_cast<int>((u >> 52) & 0x7ff);
    mant = u & FRAC;
    if (ex == 0) {
      ex = 1;  // subnormal
    } else {
      mant |= 1ull << 52;
    }
    ex -= 1075;  // v = mant * 2^ex
  };
  uint64_t ma, mb;
  int ea, eb;
  parts(aa, ma, ea);
  parts(ab, mb, eb);
  uint64_t r = ma % mb;
  int gap = ea - eb;
  while (gap > 0) {
    const int step = gap < 11 ? gap : 11;
    r = (r << step) % mb;
    gap -= step;
  }
  return copy_sign(scale2(static_cast<double>(r), eb), a);
}

double abs(double x) { return from_bits(bits_of(x) & ~SIGN); }
float sqrtf(float x) { return std::sqrt(x); }

double fposmod(double a, double b) {
  if (b == 0.0) return 0.0;
  double r = fmod(a, b);
  if ((r < 0.0 && b > 0.0) || (r > 0.0 && b < 0.0)) r += b;
  return r;
}

int64_t posmod(int64_t a, int64_t b) {
  if (b == 0) return 0;
  int64_t r = a % b;
  if ((r < 0 && b > 0) || (r > 0 && b < 0)) r += b;
  return r;
}

double wrap_angle(double a) {
  double r = fposmod(a + PI, TAU) - PI;
  return r == -PI ? PI : r;
}

double angle_diff(double a, double b) { return wrap_angle(b - a); }

double move_toward(double from, double to, double delta) {
  if (abs(to - from) <= delta) return to;
  return from + (to > from ? delta : -delta);
}

bool is_finite(double x) { return (bits_of(x) & ~SIGN) < 0x7ff0000000000000ull; }

}  // namespace qv::m
