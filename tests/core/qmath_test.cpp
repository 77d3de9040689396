// The battles' own math: within 1 ulp of the system library over many
// arguments, the special values C and IEEE give, exact rounding functions, and
// golden bits that every build must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/qmath.hpp"
#include "core/rng.hpp"

namespace {

// The raw pattern of a double, copied with memcpy because reading it through a cast pointer would
// break the aliasing rules. Comparing patterns tells -0.0 from 0.0, which == does not.
uint64_t bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// The inverse of bits, used to build a double from chosen sign, exponent and fraction fields.
double from_bits(uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// Distance in units in the last place; same NaNs are 0 apart.
double ulps(double a, double b) {
  // If only one side is NaN the distance is a huge number, so it fails each limit used here
  // instead of slipping through a comparison with NaN, which is false.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0.0 : 1e30;
  // Also covers equal infinities and zeros of opposite sign, so a wrong sign of zero is not seen
  // here; the bit comparisons below catch that.
  if (a == b) return 0.0;
  // Doubles in order as integers: negative ones mirrored below zero.
  auto ord = [](double x) {
    // For one sign, patterns grow with magnitude. Clearing the sign bit and negating puts both
    // zeros at 0 and the smallest negative subnormal at -1, next to its positive twin at 1, so
    // those two are 2 apart.
    const uint64_t u = bits(x);
    return u >> 63 ? -static_cast<int64_t>(u & ~(1ull << 63)) : static_cast<int64_t>(u);
  };
  const int64_t d = ord(a) - ord(b);
  return static_cast<double>(d < 0 ? -d : d);
}

// A double with a full random significand, |x| in [2^lo, 2^hi), either sign
// when `both`.
struct Draw {
  // The seed is fixed, so a failing argument turns up again on the next run.
  qv::Rng rng{12345};
  uint64_t u64() { return (uint64_t{rng.randi()} << 32) | rng.randi(); }
  // lo >= -1022, hi <= 1024.
  double mag(int lo, int hi, bool both = true) {
    // Picks the exponent evenly from lo to hi - 1, so tiny and huge magnitudes are equally likely.
    // With mag(-40, 0) it runs from -40 to -1 and the size stays below 1. hi must be above lo, or
    // the remainder has a zero divisor.
    const int e = lo + static_cast<int>(rng.randi() % static_cast<uint32_t>(hi - lo));
    // The draw for the sign is taken only when both signs are wanted.
    const uint64_t sign = both && (rng.randi() & 1) ? 1ull << 63 : 0;
    // The exponent is stored with 1023 added, and the shift leaves 52 random bits for the
    // fraction. The limits on lo and hi keep the stored field between 1 and 2046, clear of the
    // subnormals at 0 and of infinity and NaN at 2047.
    return from_bits(sign | (static_cast<uint64_t>(e + 1023) << 52) | (u64() >> 12));
  }
  // With the sign and exponent fields zero, the 52 bits give a value that is not negative and lies
  // below 2^-1022.
  double subnormal() { return from_bits(u64() >> 12); }
  double in(double lo, double hi) {
    // Keeps 53 bits, as many as a double holds exactly, and scales them by 2^-53 to a fraction
    // from 0 up to but not including 1.
    return lo + (hi - lo) * static_cast<double>(u64() >> 11) * 0x1p-53;
  }
};

using Fn = double (*)(double);

TEST(PortableMath, OneArgumentFunctionsStayWithinOneUlpOfTheSystemLibrary) {
  struct Case {
    const char* name;
    Fn ours;
    Fn system;
    // Captures nothing, so a plain lambda converts to this pointer; the generator comes in as the
    // argument.
    double (*arg)(Draw&);
  };
  // Several functions have more than one row, since an even spread over -20 to 20 would hardly
  // touch tiny or huge arguments. The exp row runs from results near the smallest subnormal to
  // just short of overflow. The row near 1 subtracts a magnitude from 2^-50 up to one half, which
  // crowds the arguments against 1 from below.
  const Case cases[] = {
      {"sin small", qv::m::sin, ::sin, [](Draw& d) { return d.in(-20.0, 20.0); }},
      {"sin wide", qv::m::sin, ::sin, [](Draw& d) { return d.mag(-40, 30); }},
      {"sin huge", qv::m::sin, ::sin, [](Draw& d) { return d.mag(20, 1024); }},
      {"cos small", qv::m::cos, ::cos, [](Draw& d) { return d.in(-20.0, 20.0); }},
      {"cos huge", qv::m::cos, ::cos, [](Draw& d) { return d.mag(-30, 1024); }},
      {"tan", qv::m::tan, ::tan, [](Draw& d) { return d.in(-20.0, 20.0); }},
      {"tan wide", qv::m::tan, ::tan, [](Draw& d) { return d.mag(-40, 1024); }},
      {"atan", qv::m::atan, ::atan, [](Draw& d) { return d.mag(-40, 40); }},
      {"asin", qv::m::asin, ::asin, [](Draw& d) { return d.in(-1.0, 1.0); }},
      {"asin small", qv::m::asin, ::asin, [](Draw& d) { return d.mag(-40, 0); }},
      {"acos", qv::m::acos, ::acos, [](Draw& d) { return d.in(-1.0, 1.0); }},
      {"acos near 1", qv::m::acos, ::acos, [](Draw& d) { return 1.0 - d.mag(-50, -1, false); }},
      {"exp", qv::m::exp, ::exp, [](Draw& d) { return d.in(-745.0, 709.7); }},
      {"exp small", qv::m::exp, ::exp, [](Draw& d) { return d.mag(-60, 3); }},
      {"log", qv::m::log, ::log, [](Draw& d) { return d.mag(-1022, 1024, false); }},
      {"log subnormal", qv::m::log, ::log, [](Draw& d) { return d.subnormal(); }},
      {"log near 1", qv::m::log, ::log, [](Draw& d) { return d.in(0.5, 2.0); }},
  };
  for (const Case& c : cases) {
    // A new generator for each row, so adding or moving a row does not change the arguments the
    // others get.
    Draw d;
    double worst = 0.0, at = 0.0;
    for (int i = 0; i < 100000; ++i) {
      const double x = c.arg(d);
      const double u = ulps(c.ours(x), c.system(x));
      // Only the worst argument is kept, so a bad function gives one message and not thousands.
      if (u > worst) worst = u, at = x;
    }
    // The argument is printed in hexadecimal form, which shows it exactly and can be pasted back
    // as a literal.
    EXPECT_LE(worst, 1.0) << c.name << " at " << std::hexfloat << at;
  }
}

TEST(PortableMath, TwoArgumentFunctionsStayWithinOneUlpOfTheSystemLibrary) {
  Draw d;
  double worst_atan2 = 0.0, worst_pow = 0.0;
  for (int i = 0; i < 200000; ++i) {
    // The remainders by 2 and by 3 are independent, so even and magnitude-spread arguments meet in
    // all four pairings; both are spread by magnitude when i divides by 6.
    const double y = i % 2 ? d.in(-100.0, 100.0) : d.mag(-60, 60);
    const double x = i % 3 ? d.in(-100.0, 100.0) : d.mag(-60, 60);
    worst_atan2 = std::max(worst_atan2, ulps(qv::m::atan2(y, x), ::atan2(y, x)));
    // Bases and exponents over the whole range of finite results.
    double b = i % 2 ? d.in(0.0, 10.0) : d.mag(-30, 30, false);
    double e = i % 3 ? d.in(-30.0, 30.0) : d.in(-300.0, 300.0);
    // A negative base has a real result only for a whole power, so without the rounding nearly all
    // of these rows would just compare NaN with NaN.
    if (i % 5 == 0) b = -b, e = std::round(e);  // negative bases, whole powers
    // Where both sides overflow to the same infinity or underflow to zero, the distance is 0.
    worst_pow = std::max(worst_pow, ulps(qv::m::pow(b, e), ::pow(b, e)));
  }
  EXPECT_LE(worst_atan2, 1.0);
  EXPECT_LE(worst_pow, 1.0);
}

TEST(PortableMath, RoundingAndRemaindersAreExact) {
  Draw d;
  for (int i = 0; i < 100000; ++i) {
    const double x = i % 2 ? d.in(-8.0, 8.0) : d.mag(-60, 60);
    // Compared as bits so that the sign of a zero counts: ceil of -0.3 has to be -0.0. ASSERT
    // stops at the first bad argument.
    ASSERT_EQ(bits(qv::m::floor(x)), bits(std::floor(x))) << x;
    ASSERT_EQ(bits(qv::m::ceil(x)), bits(std::ceil(x))) << x;
    ASSERT_EQ(bits(qv::m::round(x)), bits(std::round(x))) << x;
    // Every third divisor is subnormal, which makes the quotient enormous; the remainder must
    // still come out exact, not as x minus a rounded product.
    const double y = i % 3 ? d.mag(-20, 20) : d.subnormal();
    ASSERT_EQ(bits(qv::m::fmod(x, y)), bits(std::fmod(x, y))) << x << " " << y;
  }
  // Values where adding one half and taking the floor goes wrong. 0.49999999999999994 is the
  // largest double below one half, and the sum rounds up to 1. 2^52 + 1 is already whole, but its
  // sum with one half is a tie that rounds to the next even number.
  const double ties[] = {0.5, -0.5, 1.5, -2.5, 0x1p52 + 1.0, 0.49999999999999994, -0.0};
  for (double x : ties) EXPECT_EQ(bits(qv::m::round(x)), bits(std::round(x))) << x;
  // The quotient is far beyond any integer type, so a remainder found through an integer cast
  // could not pass.
  EXPECT_EQ(qv::m::fmod(1e300, 3.0), std::fmod(1e300, 3.0));
}

TEST(PortableMath, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The largest finite double and the smallest positive subnormal.
  const double huge = 0x1.fffffffffffffp1023, tiny = 0x1p-1074;
  struct Case {
    std::string what;
    double got, want;
  };
  // The signs of zeros matter: atan2 of 0.0 gives pi for x = -0.0, and a negative zero base keeps
  // its sign only for odd powers. pow gives 1 for a power of 0 or a base of 1 even when the other
  // argument is NaN. One third is not whole as a double, so -8 to that power is NaN and not -2.
  // 1e300 is an even whole number, so -2 raised to it overflows to plus infinity.
  const Case cases[] = {
      {"sin -0", qv::m::sin(-0.0), -0.0},
      {"sin inf", qv::m::sin(inf), nan},
      {"sin nan", qv::m::sin(nan), nan},
      {"sin tiny", qv::m::sin(tiny), tiny},
      {"cos -inf", qv::m::cos(-inf), nan},
      {"cos 0", qv::m::cos(0.0), 1.0},
      {"tan -0", qv::m::tan(-0.0), -0.0},
      {"atan -0", qv::m::atan(-0.0), -0.0},
      {"atan inf", qv::m::atan(inf), qv::m::PI / 2},
      {"atan -huge", qv::m::atan(-huge), -qv::m::PI / 2},
      {"atan2 +0 -0", qv::m::atan2(0.0, -0.0), qv::m::PI},
      {"atan2 -0 -0", qv::m::atan2(-0.0, -0.0), -qv::m::PI},
      {"atan2 -0 +0", qv::m::atan2(-0.0, 0.0), -0.0},
      {"atan2 1 0", qv::m::atan2(1.0, 0.0), qv::m::PI / 2},
      {"atan2 -inf -inf", qv::m::atan2(-inf, -inf), -3.0 * qv::m::PI / 4},
      {"atan2 inf inf", qv::m::atan2(inf, inf), qv::m::PI / 4},
      {"atan2 1 -inf", qv::m::atan2(1.0, -inf), qv::m::PI},
      {"atan2 -1 inf", qv::m::atan2(-1.0, inf), -0.0},
      {"atan2 nan", qv::m::atan2(nan, 1.0), nan},
      {"asin 1", qv::m::asin(1.0), qv::m::PI / 2},
      {"asin -0", qv::m::asin(-0.0), -0.0},
      {"asin 1.5", qv::m::asin(1.5), nan},
      {"acos -1", qv::m::acos(-1.0), qv::m::PI},
      {"acos 1", qv::m::acos(1.0), 0.0},
      {"acos -2", qv::m::acos(-2.0), nan},
      {"exp -inf", qv::m::exp(-inf), 0.0},
      {"exp inf", qv::m::exp(inf), inf},
      {"exp 710", qv::m::exp(710.0), inf},
      {"exp -746", qv::m::exp(-746.0), 0.0},
      {"exp -0", qv::m::exp(-0.0), 1.0},
      {"exp nan", qv::m::exp(nan), nan},
      {"log 0", qv::m::log(0.0), -inf},
      {"log -0", qv::m::log(-0.0), -inf},
      {"log -1", qv::m::log(-1.0), nan},
      {"log inf", qv::m::log(inf), inf},
      {"log 1", qv::m::log(1.0), 0.0},
      {"pow nan 0", qv::m::pow(nan, 0.0), 1.0},
      {"pow 1 nan", qv::m::pow(1.0, nan), 1.0},
      {"pow 2 nan", qv::m::pow(2.0, nan), nan},
      {"pow -0 -3", qv::m::pow(-0.0, -3.0), -inf},
      {"pow -0 -2", qv::m::pow(-0.0, -2.0), inf},
      {"pow -0 3", qv::m::pow(-0.0, 3.0), -0.0},
      {"pow -0 0.5", qv::m::pow(-0.0, 0.5), 0.0},
      {"pow -1 inf", qv::m::pow(-1.0, inf), 1.0},
      {"pow 0.5 -inf", qv::m::pow(0.5, -inf), inf},
      {"pow 2 -inf", qv::m::pow(2.0, -inf), 0.0},
      {"pow -inf -3", qv::m::pow(-inf, -3.0), -0.0},
      {"pow -inf 3", qv::m::pow(-inf, 3.0), -inf},
      {"pow -inf 2", qv::m::pow(-inf, 2.0), inf},
      {"pow -8 1/3", qv::m::pow(-8.0, 1.0 / 3.0), nan},
      {"pow -2 5", qv::m::pow(-2.0, 5.0), -32.0},
      {"pow 2 -1074", qv::m::pow(2.0, -1074.0), tiny},
      {"pow 2 1024", qv::m::pow(2.0, 1024.0), inf},
      {"pow -2 1e300", qv::m::pow(-2.0, 1e300), inf},
      {"floor -0.5", qv::m::floor(-0.5), -1.0},
      {"floor -0", qv::m::floor(-0.0), -0.0},
      {"ceil -0.5", qv::m::ceil(-0.5), -0.0},
      {"round -0.5", qv::m::round(-0.5), -1.0},
      {"round inf", qv::m::round(-inf), -inf},
      {"fmod -7 3", qv::m::fmod(-7.0, 3.0), -1.0},
      {"fmod 5 inf", qv::m::fmod(5.0, inf), 5.0},
      {"fmod 5 0", qv::m::fmod(5.0, 0.0), nan},
      {"fmod inf 2", qv::m::fmod(inf, 2.0), nan},
      {"fmod -6 3", qv::m::fmod(-6.0, 3.0), -0.0},
      {"abs -0", qv::m::abs(-0.0), 0.0},
  };
  // Edges where only the system library knows the answer: within 1 ulp.
  const Case near[] = {
      {"sin huge", qv::m::sin(huge), ::sin(huge)},
      {"cos huge", qv::m::cos(huge), ::cos(huge)},
      {"tan huge", qv::m::tan(huge), ::tan(huge)},
      {"atan2 huge huge", qv::m::atan2(huge, huge * 0.75), ::atan2(huge, huge * 0.75)},
      {"atan2 tiny tiny", qv::m::atan2(tiny, 3 * tiny), ::atan2(tiny, 3 * tiny)},
      {"exp -745", qv::m::exp(-745.0), ::exp(-745.0)},
      {"exp 709.78", qv::m::exp(709.78), ::exp(709.78)},
      {"log tiny", qv::m::log(tiny), ::log(tiny)},
      {"pow 1+ulp 2^60", qv::m::pow(1.0 + 0x1p-52, 0x1p60), ::pow(1.0 + 0x1p-52, 0x1p60)},
      {"pow 10 -5", qv::m::pow(10.0, -5.0), ::pow(10.0, -5.0)},
  };
  for (const Case& c : near) EXPECT_LE(ulps(c.got, c.want), 1.0) << c.what;
  for (const Case& c : cases) {
    // A NaN may carry any sign and payload, so any NaN is accepted where one is wanted.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(c.got)) << c.what;
    } else {
      // Equality of doubles would let 0.0 pass for -0.0, so the patterns are compared.
      EXPECT_EQ(bits(c.got), bits(c.want)) << c.what << ": " << c.got << " != " << c.want;
    }
  }
  EXPECT_FALSE(qv::m::is_finite(nan));
  EXPECT_FALSE(qv::m::is_finite(-inf));
  EXPECT_TRUE(qv::m::is_finite(huge));
}

// Bits every build must give: a battle replays only if these hold everywhere.
TEST(PortableMath, GoldenBits) {
  // The wanted value is a bit pattern, which leaves no room for a tolerance or for the rounding of
  // a decimal literal.
  struct Case {
    const char* what;
    double got;
    uint64_t want;
  };
  // Some rows can be checked by hand: 7.5 mod 2 is 1.5, and 2.5 rounds away from zero to 3.
  // exp(-740) is subnormal, 0x55 or 85 steps of the smallest double. The cosine at
  // 1.5707963267948966 is about 6e-17 and not 0, because that double lies just below half of pi; a
  // reduction that loses low bits shows up there.
  const Case cases[] = {
      {"sin(0.5)", qv::m::sin(0.5), 0x3fdeaee8744b05f0ull},
      {"sin(2.0)", qv::m::sin(2.0), 0x3fed18f6ead1b446ull},
      {"sin(-3.75)", qv::m::sin(-3.75), 0x3fe24a3af6750621ull},
      {"sin(100.0)", qv::m::sin(100.0), 0xbfe03425b78c4db8ull},
      {"sin(1e6)", qv::m::sin(1e6), 0xbfd6664b2568d867ull},
      {"sin(1e22)", qv::m::sin(1e22), 0xbfeb453ab76bf397ull},
      {"cos(0.5)", qv::m::cos(0.5), 0x3fec1528065b7d50ull},
      {"cos(1.5707963267948966)", qv::m::cos(1.5707963267948966), 0x3c91a62633145c07ull},
      {"cos(-7.25)", qv::m::cos(-7.25), 0x3fe22c6f50dc3fbeull},
      {"cos(1e300)", qv::m::cos(1e300), 0xbfe2699022adc4c1ull},
      {"tan(0.7853981633974483)", qv::m::tan(0.7853981633974483), 0x3ff0000000000000ull},
      {"tan(1.4)", qv::m::tan(1.4), 0x401731086dc00a35ull},
      {"tan(-2.2)", qv::m::tan(-2.2), 0x3ff5fb2de2b500ebull},
      {"atan(0.3)", qv::m::atan(0.3), 0x3fd2a73a661eaf06ull},
      {"atan(-7.5)", qv::m::atan(-7.5), 0xbff7030cf9403197ull},
      {"atan2(0.6, -0.8)", qv::m::atan2(0.6, -0.8), 0x4003fc176b7a8560ull},
      {"atan2(-3.0, 4.0)", qv::m::atan2(-3.0, 4.0), 0xbfe4978fa3269ee1ull},
      {"atan2(1e-5, 2.0)", qv::m::atan2(1e-5, 2.0), 0x3ed4f8b588e2a8caull},
      {"asin(0.5)", qv::m::asin(0.5), 0x3fe0c152382d7366ull},
      {"asin(-0.999)", qv::m::asin(-0.999), 0xbff86ac9ad18f803ull},
      {"acos(0.1)", qv::m::acos(0.1), 0x3ff787b22ce3f590ull},
      {"acos(-0.75)", qv::m::acos(-0.75), 0x400359d26f93b6c3ull},
      {"exp(1.0)", qv::m::exp(1.0), 0x4005bf0a8b145769ull},
      {"exp(-2.5)", qv::m::exp(-2.5), 0x3fb50385c094f425ull},
      {"exp(0.07)", qv::m::exp(0.07), 0x3ff128fe56b2de6aull},
      {"exp(700.0)", qv::m::exp(700.0), 0x7f0d945df4f8ec8eull},
      {"exp(-740.0)", qv::m::exp(-740.0), 0x0000000000000055ull},
      {"log(2.0)", qv::m::log(2.0), 0x3fe62e42fefa39efull},
      {"log(0.001)", qv::m::log(0.001), 0xc01ba18a998fffa0ull},
      {"log(1.0000001)", qv::m::log(1.0000001), 0x3e7ad7f2847b6492ull},
      {"log(123456.789)", qv::m::log(123456.789), 0x40277281cad8a844ull},
      {"pow(2.0, 0.5)", qv::m::pow(2.0, 0.5), 0x3ff6a09e667f3bcdull},
      {"pow(1.06, 12.0)", qv::m::pow(1.06, 12.0), 0x400018fa76bd4840ull},
      {"pow(0.9, 37.5)", qv::m::pow(0.9, 37.5), 0x3f93b25caf9cb59full},
      {"pow(10.0, -3.0)", qv::m::pow(10.0, -3.0), 0x3f50624dd2f1a9fcull},
      {"pow(1.15, 8.0)", qv::m::pow(1.15, 8.0), 0x400878e0fa829293ull},
      {"fmod(7.5, 2.0)", qv::m::fmod(7.5, 2.0), 0x3ff8000000000000ull},
      {"fmod(-1e10, 6.283185307179586)", qv::m::fmod(-1e10, 6.283185307179586), 0xc01718878fa8f2f0ull},
      {"round(2.5)", qv::m::round(2.5), 0x4008000000000000ull},
      {"floor(-3.5)", qv::m::floor(-3.5), 0xc010000000000000ull},
  };
  for (const Case& c : cases) {
    // Prints the result in the form the table uses, so the two patterns can be compared digit by
    // digit.
    EXPECT_EQ(bits(c.got), c.want) << c.what << std::hex << " gave 0x" << bits(c.got);
  }
}

}  // namespace
