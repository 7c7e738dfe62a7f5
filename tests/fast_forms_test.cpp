// The fast forms of the orbit's operations against the exact forms they stand
// in for, grouped by the decisions the fast forms make: the Real6 root
// without iterating, Sgn times a root, the coprocessor build's fused new x
// and the Real6 operations on held doubles. Each group takes the inputs on
// both sides of its decision boundaries, then random ones in the millions.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "arith/coprocessor.h"
#include "arith/real6_held.h"
#include "arith/software.h"
#include "tests/fatal_catcher.h"
#include "tests/real6_testing.h"

namespace {

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
constexpr unsigned kCells = 1u << software::SquareRootCellBits;
constexpr unsigned kCellShift = 39 - software::SquareRootCellBits;

std::uint64_t Word(unsigned exponent, std::uint64_t fraction, bool negative = false) {
    return (negative ? Real6SignBit : 0) | ((fraction & kFractionMask) << 8) | exponent;
}

std::string WordHex(std::uint64_t w) {
    return Hex(Real6FromWord(w));
}

// The spare bits of the double root of a positive word.
unsigned RootSpare(std::uint64_t w) {
    return HeldSpare(Real6DoubleSqrt(Real6WordToDouble(w)));
}

// Counts disagreements of the fast root with the iteration, reporting the
// first few.
struct RootCheck {
    int mismatches = 0;
    void operator()(std::uint64_t w) {
        const std::uint64_t fast = software::SquareRootFastWord(w);
        const std::uint64_t exact = software::SquareRootWord(w);
        if (fast != exact && ++mismatches <= 10)
            ADD_FAILURE() << "root of " << WordHex(w) << ": fast " << WordHex(fast) << ", exact "
                          << WordHex(exact);
    }
};

// An exponent byte of the given parity, anywhere in the range.
unsigned ExponentOfParity(std::mt19937_64& rng, unsigned parity) {
    return static_cast<unsigned>(2 + 2 * (rng() % 126)) + parity; // 2..253 or 3..254
}

// ------------------------------------------------------------------ root

TEST(FastRoot, SpareBitsAtEachCellsLimitsForBothParities) {
    // Per cell, values whose double root has the spare bits just inside and
    // just outside the range the cell settles: 1 and 2 at the bottom, the
    // limit and one above at the top.
    std::mt19937_64 rng(1);
    RootCheck check;
    int wanted = 0, found = 0;
    for (unsigned parity = 0; parity < 2; ++parity) {
        for (unsigned cell = 0; cell < kCells; ++cell) {
            const unsigned count =
                software::SquareRootFastLimits.count[(parity << software::SquareRootCellBits) | cell];
            std::vector<unsigned> targets = {1, 2};
            if (count > 0) targets.insert(targets.end(), {count + 1, count + 2});
            for (const unsigned target : targets) {
                ++wanted;
                for (int attempt = 0; attempt < 40000; ++attempt) {
                    const std::uint64_t fraction = (std::uint64_t{cell} << kCellShift) |
                                                   (rng() & ((std::uint64_t{1} << kCellShift) - 1));
                    const std::uint64_t w = Word(ExponentOfParity(rng, parity), fraction);
                    if (RootSpare(w) != target) continue;
                    check(w);
                    ++found;
                    break;
                }
            }
        }
    }
    EXPECT_GT(found, wanted * 9 / 10) << "too few values found at the limits";
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, CellStartsAllOnesAndTheRangeEnds) {
    RootCheck check;
    for (const unsigned exponent : {1u, 2u, 3u, 127u, 128u, 129u, 130u, 253u, 254u, 255u}) {
        for (unsigned cell = 0; cell <= kCells; ++cell) {
            const std::uint64_t start = std::uint64_t{cell} << kCellShift;
            for (int d = -3; d <= 3; ++d)
                check(Word(exponent, start + static_cast<std::uint64_t>(d)));
        }
        check(Word(exponent, kFractionMask)); // all ones
        check(Word(exponent, kFractionMask - 1));
    }
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, ExactSquaresAndTheirNeighbours) {
    std::mt19937_64 rng(2);
    RootCheck check;
    for (int i = 0; i < 20000; ++i) {
        // n^2 for n of 20 bits, brought to 40 bits (doubled if need be): a
        // square with one of the two exponent parities.
        const std::uint64_t n = (std::uint64_t{1} << 19) | (rng() & ((1u << 19) - 1));
        std::uint64_t square = n * n;
        if ((square >> 39) == 0) square <<= 1;
        const unsigned exponent = 2 + 2 * static_cast<unsigned>(rng() % 126);
        for (int d = -3; d <= 3; ++d) {
            const std::uint64_t m = square + static_cast<std::uint64_t>(d);
            if ((m >> 39) != 1) continue;
            check(Word(exponent, m));
            check(Word(exponent + 1, m));
        }
    }
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, FloorPlusOneAndDoubleRootsRoundedOntoTheNextValue) {
    // Results one above the truncated double root, and double roots whose
    // spare bits are 0 because they rounded up onto a 40-bit value.
    std::mt19937_64 rng(3);
    RootCheck check;
    int floorPlusOne = 0, roundedUp = 0;
    for (int i = 0; i < 2000000 && (floorPlusOne < 300 || roundedUp < 100); ++i) {
        const std::uint64_t w = Word(1 + static_cast<unsigned>(rng() % 255), rng());
        const double v = Real6WordToDouble(w);
        const double root = Real6DoubleSqrt(v);
        const std::uint64_t truncated = Real6WordOfDoubleBits(std::bit_cast<std::uint64_t>(root));
        if (truncated != software::SquareRootWord(w) && floorPlusOne < 300) {
            ++floorPlusOne;
            check(w);
        }
        if (HeldSpare(root) == 0 && std::fma(root, root, -v) > 0 && roundedUp < 100) {
            ++roundedUp;
            check(w);
        }
    }
    EXPECT_EQ(floorPlusOne, 300);
    EXPECT_EQ(roundedUp, 100);
    EXPECT_EQ(check.mismatches, 0);
}

// Heron's iteration with the public operations, counting its steps.
int HeronSteps(std::uint64_t w) {
    const Real6 v = Real6FromWord(w);
    const int e0 = 128 + static_cast<int>(std::floor((v.bytes[0] - 128) / 2.0));
    Real6 y = v;
    y.bytes[0] = static_cast<std::uint8_t>(e0);
    for (int steps = 1;; ++steps) {
        Real6 s = Real6Add(Real6Div(v, y), y);
        --s.bytes[0];
        const Real6 d = Real6Sub(s, y);
        y = s;
        if (d.bytes[0] < e0 - 20) return steps;
    }
}

TEST(FastRoot, WhereTheNumberOfStepsChanges) {
    // The fractions at which one more or one less step is taken, found by
    // bisection between samples, and their neighbours.
    RootCheck check;
    int changes = 0;
    for (const unsigned exponent : {128u, 129u}) {
        constexpr int kSamples = 1 << 12;
        std::uint64_t previous = 0;
        int previousSteps = HeronSteps(Word(exponent, 0));
        for (int i = 1; i <= kSamples; ++i) {
            const std::uint64_t fraction =
                i == kSamples ? kFractionMask : (std::uint64_t{1} << 39) / kSamples * static_cast<unsigned>(i);
            const int steps = HeronSteps(Word(exponent, fraction));
            if (steps != previousSteps) {
                std::uint64_t lo = previous, hi = fraction;
                while (hi - lo > 1) {
                    const std::uint64_t mid = lo + (hi - lo) / 2;
                    (HeronSteps(Word(exponent, mid)) == previousSteps ? lo : hi) = mid;
                }
                ++changes;
                for (std::uint64_t f = hi > 8 ? hi - 8 : 0; f <= hi + 8 && f <= kFractionMask; ++f)
                    check(Word(exponent, f));
            }
            previous = fraction;
            previousSteps = steps;
        }
    }
    EXPECT_GE(changes, 4);
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, RandomValuesOverTheWholeRange) {
    std::mt19937_64 rng(4);
    RootCheck check;
    for (int i = 0; i < 3000000 && check.mismatches == 0; ++i)
        check(Word(static_cast<unsigned>(rng() % 256), rng()));
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, HeldRootOfZeroAndOfTheRangeEnds) {
    EXPECT_EQ(software::HeldSquareRoot(Held{0}).value, 0.0);
    for (const std::uint64_t w : {Word(1, 0), Word(255, kFractionMask), Word(2, 1)})
        EXPECT_EQ(WordHex(HeldWord(software::HeldSquareRoot(Held{Real6WordToDouble(w)}))),
                  WordHex(software::SquareRootWord(w)));
}

// ------------------------------------------------------------ signed root

TEST(FastSignedRoot, IsTheProductWithTheSign) {
    const Real6 roots[] = {Real6Zero, R6(0x01, 0, 0, 0, 0, 0), R6(0x81, 0xF9, 0x33, 0xF3, 0x04, 0x35),
                           R6(0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F), R6(0x00, 1, 2, 3, 4, 5)};
    for (const std::int16_t sign : {std::int16_t{-1}, std::int16_t{0}, std::int16_t{1}})
        for (const Real6 root : roots)
            EXPECT_EQ(Hex(software::SignedRoot(sign, root)),
                      Hex(Real6Mul(Real6FromInt32(sign), root)))
                << sign << " " << Hex(root);
}

// --------------------------------------------------------- fused new x

// The fused new x against the expression: the same Real6 or the same fault.
struct NewXCheck {
    int mismatches = 0;
    void operator()(Real6 y, std::int16_t sign, Real6 radicand) {
        Real6 fast{}, exact{};
        const int fastFault =
            FaultOf([&] { fast = coprocessor::SignedRootDifference(y, sign, radicand); });
        const int exactFault =
            FaultOf([&] { exact = coprocessor::SignedRootDifferenceExact(y, sign, radicand); });
        if ((fastFault != exactFault || fast != exact) && ++mismatches <= 10)
            ADD_FAILURE() << Hex(y) << " - " << sign << " * sqrt|" << Hex(radicand) << "|: fast "
                          << Hex(fast) << " (" << fastFault << "), exact " << Hex(exact) << " ("
                          << exactFault << ")";
    }
};

const std::int16_t kSigns[] = {-1, 0, 1};

// The root as ToReal6 stores it, with the sign.
std::uint64_t StoredRootWord(Real6 radicand, std::int16_t sign) {
    const Real6 root = ToReal6(coprocessor::SquareRoot(coprocessor::Abs(radicand)));
    const std::uint64_t w = Real6Word(root);
    return sign < 0 && w != 0 ? w ^ Real6SignBit : w;
}

TEST(FastNewX, DifferencesAroundAMidpoint) {
    // Inputs whose double difference lies within 24 units of a midpoint
    // between Real6 values, where the fast form must hand over or be right.
    std::mt19937_64 rng(5);
    NewXCheck check;
    int found = 0;
    for (int i = 0; found < 20000; ++i) {
        const Real6 y = RandomReal6(rng, RandomExponent(rng, 100, 160));
        const Real6 radicand = RandomReal6(rng, RandomExponent(rng, 100, 180));
        const std::int16_t sign = (rng() & 1) ? 1 : -1;
        const double root = Real6DoubleSqrt(std::fabs(ToDouble(radicand)));
        const double difference = ToDouble(y) - sign * root;
        const unsigned spare = HeldSpare(difference);
        if (spare + 24 - 0x1000 > 48) continue;
        ++found;
        check(y, sign, radicand);
    }
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastNewX, CancellationZerosAndPowersOfTwo) {
    std::mt19937_64 rng(6);
    NewXCheck check;
    for (int i = 0; i < 4000; ++i) {
        const Real6 radicand = RandomReal6(rng, RandomExponent(rng, 1, 255));
        for (const std::int16_t sign : kSigns) {
            // |y| near the root: y - sign * root cancels to a few units.
            const std::uint64_t root = StoredRootWord(radicand, sign == 0 ? 1 : sign);
            for (int d = -4; d <= 4; ++d)
                check(Real6FromWord(root + (static_cast<std::uint64_t>(d) << 8)), sign, radicand);
            // y = 0, root 0 (a zero radicand) and both.
            check(Real6Zero, sign, radicand);
            const Real6 y = RandomReal6(rng, RandomExponent(rng, 1, 255));
            check(y, sign, Real6Zero);
            check(Real6Zero, sign, Real6Zero);
            // Results near a power of two: y = 2^j + sign * root, a few units off.
            const Real6 rootValue = ToReal6(coprocessor::SquareRoot(coprocessor::Abs(radicand)));
            const Real6 power = R6(static_cast<std::uint8_t>(RandomExponent(rng, 1, 255)), 0, 0, 0,
                                   0, 0);
            const Real6 target = sign < 0 ? Real6Sub(power, rootValue) : Real6Add(power, rootValue);
            for (int d = -3; d <= 3; ++d)
                check(Real6FromWord(Real6Word(target) + (static_cast<std::uint64_t>(d) << 8)), sign,
                      radicand);
        }
    }
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastNewX, CancellationOfEveryDepthAtTheEdgesOfItsWindow) {
    // With the difference k binades below the root, the fast form hands over
    // within 8 * 2^(k-2) of a midpoint; inputs within that window and just
    // outside it, for every k it takes (up to 10) and beyond.
    std::mt19937_64 rng(12);
    NewXCheck check;
    for (int k = 0; k <= 12; ++k) {
        const unsigned window = 8u << (k > 2 ? k - 2 : 0);
        int found = 0;
        for (int attempt = 0; attempt < 3000000 && found < 2000; ++attempt) {
            const Real6 radicand = RandomReal6(rng, RandomExponent(rng, 60, 200));
            const std::int16_t sign = (rng() & 1) ? 1 : -1;
            const std::uint64_t root = StoredRootWord(radicand, sign);
            // y = the signed root plus about 2^-k of it.
            const std::uint64_t offset = (std::uint64_t{1} << (39 - k)) + (rng() & ((std::uint64_t{1} << (39 - k)) - 1));
            const Real6 y = Real6FromWord((rng() & 1) ? root + (offset << 8) : root - (offset << 8));
            const double root64 = Real6DoubleSqrt(std::fabs(ToDouble(radicand)));
            const unsigned spare = HeldSpare(ToDouble(y) - sign * root64);
            const unsigned distance = spare > 0x1000 ? spare - 0x1000 : 0x1000 - spare;
            // Beyond 10 binades every input is handed over: take any.
            if (k <= 10 && distance > window + 3) continue;
            ++found;
            check(y, sign, radicand);
        }
        EXPECT_GT(found, 200) << k;
    }
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastNewX, TheRangeEnds) {
    NewXCheck check;
    const Real6 ends[] = {R6(0x01, 0, 0, 0, 0, 0),          R6(0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F),
                          R6(0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F), R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F),
                          R6(0xFF, 0, 0, 0, 0, 0x80),          R6(0x81, 0, 0, 0, 0, 0)};
    for (const Real6 y : ends)
        for (const Real6 radicand : ends)
            for (const std::int16_t sign : kSigns)
                check(y, sign, radicand);
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastNewX, RandomValues) {
    std::mt19937_64 rng(7);
    NewXCheck check;
    for (int i = 0; i < 1500000 && check.mismatches == 0; ++i) {
        const bool orbit = (i & 1) != 0;
        const Real6 y = RandomReal6(rng, orbit ? RandomExponent(rng, 109, 141) : RandomExponent(rng, 1, 255));
        const Real6 radicand =
            RandomReal6(rng, orbit ? RandomExponent(rng, 100, 150) : RandomExponent(rng, 1, 255));
        check(y, kSigns[rng() % 3], radicand);
    }
    EXPECT_EQ(check.mismatches, 0);
}

// ------------------------------------------------------------ held values

// A held operation against its word operation: the same word or the same fault.
struct HeldCheck {
    const char* name;
    std::function<Held(Held, Held)> held;
    std::function<std::uint64_t(std::uint64_t, std::uint64_t)> word;
    int mismatches = 0;
    void operator()(std::uint64_t a, std::uint64_t b) {
        Held fast{};
        std::uint64_t exact = 0;
        const int fastFault = FaultOf(
            [&] { fast = held(Held{Real6WordToDouble(a)}, Held{Real6WordToDouble(b)}); });
        const int exactFault = FaultOf([&] { exact = word(a, b); });
        const std::uint64_t got = fastFault == 0 ? HeldWord(fast) : 0;
        if ((fastFault != exactFault || got != (exactFault == 0 ? exact : 0)) && ++mismatches <= 10)
            ADD_FAILURE() << name << " " << WordHex(a) << ", " << WordHex(b) << ": held "
                          << WordHex(got) << " (" << fastFault << "), words " << WordHex(exact)
                          << " (" << exactFault << ")";
    }
};

std::uint64_t SubWords(std::uint64_t a, std::uint64_t b) {
    return Real6AddWords(a, b ^ Real6SignBit);
}

HeldCheck MulCheck() {
    return {"*", HeldMul, Real6MulWords};
}
HeldCheck AddCheck() {
    return {"+", HeldAdd, Real6AddWords};
}
HeldCheck SubCheck() {
    return {"-", HeldSub, SubWords};
}
// |a - b|, the radicand's form in the orbit.
HeldCheck SubMagnitudeCheck() {
    return {"|-|", HeldSubMagnitude,
            [](std::uint64_t a, std::uint64_t b) { return SubWords(a, b) & ~Real6SignBit; }};
}

TEST(HeldValues, ProductsWithAllSpareBitsZero) {
    // Exact products (few significant bits) and products that round up onto
    // a 40-bit value, found by search.
    std::mt19937_64 rng(8);
    HeldCheck check = MulCheck();
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = Word(RandomExponent(rng, 64, 192), rng() & ~((1ull << 25) - 1));
        const std::uint64_t b = Word(RandomExponent(rng, 64, 192), rng() & ~((1ull << 25) - 1),
                                     (rng() & 1) != 0);
        check(a, b);
    }
    int roundedUp = 0;
    for (int i = 0; i < 4000000 && roundedUp < 300; ++i) {
        const std::uint64_t a = Word(RandomExponent(rng, 100, 160), rng(), (rng() & 1) != 0);
        const std::uint64_t b = Word(RandomExponent(rng, 100, 160), rng());
        const double p = Real6WordToDouble(a) * Real6WordToDouble(b);
        if (HeldSpare(p) != 0 || std::fma(Real6WordToDouble(a), Real6WordToDouble(b), -p) == 0)
            continue;
        ++roundedUp;
        check(a, b);
    }
    EXPECT_EQ(roundedUp, 300);
    EXPECT_EQ(check.mismatches, 0);
}

TEST(HeldValues, SumsAndDifferencesByDistanceAndCancellation) {
    // Every distance between the exponents from 0 to 60 (the truncation of
    // the smaller operand changes form at 40 and 51), both signs, with
    // near-equal magnitudes for cancellation, zeros and the range ends.
    std::mt19937_64 rng(9);
    HeldCheck add = AddCheck(), sub = SubCheck(), magnitude = SubMagnitudeCheck();
    for (unsigned apart = 0; apart <= 60; ++apart) {
        for (int i = 0; i < 400; ++i) {
            const unsigned e = RandomExponent(rng, 62, 250);
            const std::uint64_t a = Word(e, RandomFraction(rng), (rng() & 1) != 0);
            const std::uint64_t b =
                Word(e > apart ? e - apart : 1, RandomFraction(rng), (rng() & 1) != 0);
            add(a, b);
            add(b, a);
            sub(a, b);
            sub(b, a);
            magnitude(a, b);
            magnitude(b, a);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = Word(RandomExponent(rng, 1, 255), rng(), (rng() & 1) != 0);
        const std::uint64_t near = a + (static_cast<std::uint64_t>(rng() % 9) << 8) - (4u << 8);
        sub(a, near);
        magnitude(a, near);
        add(a, near ^ Real6SignBit);
        add(a, 0);
        add(0, a);
        sub(0, a);
    }
    sub(0, 0);
    const std::uint64_t largest = Word(255, kFractionMask), smallest = Word(1, 0);
    add(largest, largest);
    sub(largest, largest ^ Real6SignBit);
    sub(smallest, Word(1, 1));
    add(smallest, Word(2, 0, true));
    magnitude(smallest, Word(1, 1));
    magnitude(largest ^ Real6SignBit, largest);
    EXPECT_EQ(add.mismatches + sub.mismatches + magnitude.mismatches, 0);
}

// A random operand of either sign: of an orbit's sizes, or with an exponent
// byte from `lowest` to 255.
std::uint64_t RandomOperand(std::mt19937_64& rng, bool orbit, int lowest) {
    return Word(orbit ? RandomExponent(rng, 100, 150) : RandomExponent(rng, lowest, 255),
                RandomFraction(rng), (rng() & 1) != 0);
}

TEST(HeldValues, RandomOperands) {
    std::mt19937_64 rng(10);
    HeldCheck mul = MulCheck(), add = AddCheck(), sub = SubCheck(), magnitude = SubMagnitudeCheck();
    for (int i = 0; i < 1000000; ++i) {
        const bool orbit = (i & 1) != 0;
        const std::uint64_t a = RandomOperand(rng, orbit, 0), b = RandomOperand(rng, orbit, 0);
        mul(a, b);
        add(a, b);
        sub(a, b);
        magnitude(a, b);
    }
    EXPECT_EQ(mul.mismatches + add.mismatches + sub.mismatches + magnitude.mismatches, 0);
}

TEST(HeldValues, DifferencesOfUntruncatedProducts) {
    // |b*x - c| as the orbit steps take it, the double product going into
    // the difference untruncated: c at every distance of exponent from the
    // product's up to 45 on either side, near-equal to it, or anywhere.
    std::mt19937_64 rng(12);
    std::uint64_t c = 0;
    HeldCheck check{"|*-|",
                    [&](Held b, Held x) {
                        return HeldSubMagnitude(Held{HeldProductUntruncated(b, x)},
                                                Held{Real6WordToDouble(c)});
                    },
                    [&](std::uint64_t b, std::uint64_t x) {
                        return SubWords(Real6MulWords(b, x), c) & ~Real6SignBit;
                    }};
    for (int i = 0; i < 300000; ++i) {
        const bool orbit = (i & 1) != 0;
        const std::uint64_t b = RandomOperand(rng, orbit, 1), x = RandomOperand(rng, orbit, 1);
        std::uint64_t product = 0;
        if (FaultOf([&] { product = Real6MulWords(b, x); }) != 0) continue;
        const auto e = static_cast<int>(product & 0xFF) + static_cast<int>(rng() % 91) - 45;
        c = (i & 6) == 0   ? product + (static_cast<std::uint64_t>(rng() % 9) << 8) - (4u << 8)
            : (i & 6) == 2 ? RandomOperand(rng, orbit, 1)
                           : Word(static_cast<unsigned>(std::clamp(e, 1, 255)), RandomFraction(rng),
                                  (rng() & 1) != 0);
        check(b, x);
    }
    EXPECT_EQ(check.mismatches, 0);
}

TEST(HeldValues, NearestIntegersOfBothBuilds) {
    std::mt19937_64 rng(11);
    int mismatches = 0;
    const auto check = [&](Real6 v) {
        std::int32_t fast = 0, exact = 0;
        const Held h = HeldOf(v);
        const int f1 = FaultOf([&] { fast = software::HeldNearestInt32(h); });
        const int e1 = FaultOf([&] { exact = software::NearestInt32(v); });
        if ((f1 != e1 || fast != exact) && ++mismatches <= 10)
            ADD_FAILURE() << "software " << Hex(v) << ": " << fast << ", " << exact;
        const int f2 = FaultOf([&] { fast = coprocessor::HeldNearestInt32(h); });
        const int e2 = FaultOf([&] { exact = coprocessor::NearestInt32(v); });
        if ((f2 != e2 || fast != exact) && ++mismatches <= 10)
            ADD_FAILURE() << "coprocessor " << Hex(v) << ": " << fast << ", " << exact;
    };
    // Halves and their neighbours, zero, and both sides of 2^30 and 2^31.
    for (std::int32_t n = -40; n <= 40; ++n)
        for (int d = -2; d <= 2; ++d) {
            const Real6 half = Real6Add(Real6FromInt32(n), R6(0x80, 0, 0, 0, 0, static_cast<std::uint8_t>(n < 0 ? 0x80 : 0)));
            check(Real6FromWord(Real6Word(half) + (static_cast<std::uint64_t>(d) << 8)));
        }
    check(Real6Zero);
    for (const unsigned exponent : {159u, 160u, 161u})
        for (const std::uint64_t fraction : {std::uint64_t{0}, kFractionMask, std::uint64_t{1} << 8})
            for (const bool negative : {false, true})
                check(Real6FromWord(Word(exponent, fraction, negative)));
    for (int i = 0; i < 300000; ++i)
        check(RandomReal6(rng, RandomExponent(rng, 100, 162)));
    EXPECT_EQ(mismatches, 0);
}

} // namespace
