/*
 * Computes reference pixels for an orbit twice, once entirely in Real6 and once with selected
 * steps in Extended. In each variant the mean and zoom come from the three parameters, and the
 * caller passes a zoom on to the orbit function. Both orbits follow the same recurrence from the
 * origin, so they differ only through rounding.
 */
#include "tests/orbit_reference.h"

#include "arith/coprocessor.h"
#include "arith/extended.h"
#include "arith/software.h"
#include "tests/extended_testing.h"

namespace {

// Adds unsigned, where overflow is defined, and keeps the low 16 bits: 40000 + 320 = 40320 becomes
// -25216. A negative centre still subtracts, modulo 2^32.
std::int16_t Wrap(std::int32_t offset, std::int16_t centre) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(offset) +
                                     static_cast<std::uint32_t>(centre));
}

} // namespace

MeanAndZoom SoftwareMeanAndZoom(Real6 a, Real6 b, Real6 c) {
    const Real6 sum = Real6Add(Real6Add(Real6Abs(a), Real6Abs(b)), Real6Abs(c));
    const Real6 mean = Real6Div(sum, Real6FromInt32(3));
    return {mean, Real6Sub(Real6FromInt32(6), Real6Abs(Real6Div(mean, Real6FromInt32(10))))};
}

MeanAndZoom CoprocessorMeanAndZoom(Real6 a, Real6 b, Real6 c) {
    unsigned flags = 0;
    const Extended sum =
        ExtendedAdd(ExtendedAdd(ExtendedAbs(ToExtended(b)), ExtendedAbs(ToExtended(a)), flags),
                    ExtendedAbs(ToExtended(c)), flags);
    // The mean is rounded to Real6 before the zoom is derived from it; dividing the unrounded
    // quotient could change the zoom's last bits.
    const Real6 mean = ToReal6(ExtendedDiv(sum, ExtendedFromInt32(3), flags));
    const Extended tenth = ExtendedAbs(ExtendedDiv(ToExtended(mean), ExtendedFromInt32(10), flags));
    return {mean, ToReal6(ExtendedSub(ExtendedFromInt32(6), tenth, flags))};
}

std::vector<OrbitPixel> SoftwareOrbit(Real6 a, Real6 b, Real6 c, Real6 zoom, std::int16_t centreX,
                                      std::int16_t centreY, int count) {
    std::vector<OrbitPixel> pixels;
    Real6 x = Real6Zero, y = Real6Zero;
    for (int i = 0; i < count; ++i) {
        const std::int32_t column = software::NearestInt32(Real6Mul(x, zoom));
        const std::int32_t row = software::NearestInt32(Real6Mul(y, zoom));
        // The point is stored before the step, so the first pixel is the centre; a count of zero
        // or less gives none.
        pixels.push_back({Wrap(column, centreX), Wrap(row, centreY)});
        const Real6 root = Real6SquareRoot(Real6Abs(Real6Sub(Real6Mul(b, x), c)));
        const int sign = Real6Compare(x, Real6Zero);
        // At x = 0 the sign is 0 and the root drops out: with a = 1 the points run (0, 0), (0, 1),
        // (1, 1).
        const Real6 newX = Real6Sub(y, Real6Mul(Real6FromInt32(sign), root));
        // Needs the old x, hence newX.
        y = Real6Sub(a, x);
        x = newX;
    }
    return pixels;
}

std::vector<OrbitPixel> CoprocessorOrbit(Real6 a, Real6 b, Real6 c, Real6 zoom,
                                         std::int16_t centreX, std::int16_t centreY, int count) {
    std::vector<OrbitPixel> pixels;
    Real6 x = Real6Zero, y = Real6Zero;
    unsigned flags = 0;
    for (int i = 0; i < count; ++i) {
        const std::int32_t column = ExtendedToInt32(ToExtended(Real6Mul(x, zoom)), flags);
        const std::int32_t row = ExtendedToInt32(ToExtended(Real6Mul(y, zoom)), flags);
        pixels.push_back({Wrap(column, centreX), Wrap(row, centreY)});
        // Rounded to Real6 here; the root, product and final subtraction then stay Extended until
        // newX is rounded once.
        const Real6 difference = Real6Sub(Real6Mul(b, x), c);
        const Extended root = ExtendedSqrt(ExtendedAbs(ToExtended(difference)), flags);
        const int sign = ExtendedCompareZero(ToExtended(x));
        const Extended product = ExtendedMul(ExtendedFromInt32(sign), root, flags);
        const Real6 newX = ToReal6(ExtendedSub(ToExtended(y), product, flags));
        y = Real6Sub(a, x);
        x = newX;
    }
    return pixels;
}
