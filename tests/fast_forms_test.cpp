// The fast forms of the orbit's operations (arith/real6_held.h, the fast
// root, the coprocessor build's fused new x) against their definitions
// (Real6SquareRoot, the word operations, the viewer's formula), on
// constructed inputs at each margin a fast form relies on, then on random
// ones and whole orbits. Inputs by the billion, and every input of the
// root, are ./go verify's (tests/verify/fast_forms_verify.cpp), which shares
// the constructions of tests/fast_forms_cases.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "tests/fast_forms_cases.h"
#include "tests/fatal_catcher.h"
#include "tests/real6_testing.h"

using namespace fast_forms;

namespace {

std::string WordHex(std::uint64_t w) {
    return Hex(Real6FromWord(w));
}

// ------------------------------------------------------------------ root

// Counts disagreements of the fast root with the definition, reporting the
// first few.
struct RootCheck {
    int mismatches = 0;
    void operator()(std::uint64_t w) {
        const std::uint64_t fast = RootFast(w), definition = RootDefinition(w);
        if (fast != definition && ++mismatches <= 10)
            ADD_FAILURE() << "root of " << WordHex(w) << ": fast " << WordHex(fast)
                          << ", definition " << WordHex(definition);
    }
};

// An exponent byte of the given parity, anywhere in the range.
unsigned ExponentOfParity(std::mt19937_64& rng, unsigned parity) {
    return static_cast<unsigned>(2 + 2 * (rng() % 126)) + parity; // 2..253 or 3..254
}

// Inputs the definition settles away from the truncated double root, with
// the double root's spare bits 2 or 3 past the top of their cell's settled
// range (`past`): where a table bound raised by 2 or 3 goes wrong. One or
// two per cell that has them near its start, found by `./go verify
// root-margins`. None lies just 1 past: of the 134,210,367 inputs whose
// double root is 1 past its cell's settled range, not one departs (`./go
// verify root-slack` goes through every input), so that unit of the bounds
// is slack that no test can see.
const struct {
    std::uint64_t word;
    unsigned past;
} RootDepartures[] = {
#include "tests/fast_forms_root_departures.inc"
};

TEST(FastRoot, DeparturesJustPastTheSettledRanges) {
    RootCheck check;
    for (const auto& row : RootDepartures) {
        const std::uint64_t w = row.word;
        // Inputs the table must leave to the definition, whatever the table.
        EXPECT_TRUE(RootDeparts(w)) << WordHex(w);
        check(w);
        // The same input at other exponents of its parity: the root scales.
        const unsigned parity = Real6WordExponent(w) & 1;
        for (const unsigned exponent : {2u + parity, 64u + parity, 254u + parity})
            check(Word(exponent, w >> 8));
    }
    EXPECT_GE(std::size(RootDepartures), 100u);
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, SpareBitsNearBothEndsInEachCellForBothParities) {
    // Per cell, values whose double root has its spare bits at each value
    // where the truncated double root can be wrong: 0 to 3 at the bottom (a
    // double root that rounded up onto a 40-bit value, or lies just above
    // one), and at the top each of the last 8 values and from there down
    // at doubling distances past where any cell's settled range ends (the
    // root lies just below the next 40-bit value, which the iteration can
    // reach). The spare values come from the number format, not the table.
    std::vector<unsigned> targets = {0, 1, 2, 3};
    for (unsigned below = 0; below < 8; ++below)
        targets.push_back(static_cast<unsigned>(Real6SpareBits) - below);
    for (unsigned below = 16; below <= 2048; below *= 2)
        targets.push_back(static_cast<unsigned>(Real6SpareBits) - below);
    std::mt19937_64 rng(1);
    RootCheck check;
    int wanted = 0, found = 0;
    for (unsigned parity = 0; parity < 2; ++parity) {
        for (unsigned cell = 0; cell < Cells; ++cell) {
            for (const unsigned target : targets) {
                ++wanted;
                for (int attempt = 0; attempt < 60000; ++attempt) {
                    const std::uint64_t fraction = (std::uint64_t{cell} << CellShift) |
                                                   (rng() & ((std::uint64_t{1} << CellShift) - 1));
                    const std::uint64_t w = Word(ExponentOfParity(rng, parity), fraction);
                    if (RootSpare(w) != target) continue;
                    check(w);
                    ++found;
                    break;
                }
            }
        }
    }
    EXPECT_GE(found, wanted - wanted / 100) << "too few values found at the ends";
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, CellEdgesAllOnesAndTheRangeEnds) {
    RootCheck check;
    for (const unsigned exponent :
         {1u, 2u, 3u, 4u, 127u, 128u, 129u, 130u, 252u, 253u, 254u, 255u}) {
        for (unsigned cell = 0; cell <= Cells; ++cell) {
            const std::uint64_t start = std::uint64_t{cell} << CellShift;
            for (int d = -3; d <= 3; ++d)
                check(Word(exponent, start + static_cast<std::uint64_t>(d)));
        }
        check(Word(exponent, FractionMask)); // all ones
        check(Word(exponent, FractionMask - 1));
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

TEST(FastRoot, DeparturesAndDoubleRootsRoundedOntoTheNextValue) {
    // Inputs where the definition departs from the truncated double root,
    // and double roots whose spare bits are 0 because they rounded up onto
    // a 40-bit value.
    std::mt19937_64 rng(3);
    RootCheck check;
    int departures = 0, roundedUp = 0;
    for (int i = 0; i < 2000000 && (departures < 300 || roundedUp < 100); ++i) {
        const std::uint64_t w = Word(1 + static_cast<unsigned>(rng() % 255), rng());
        const double v = Real6WordToDouble(w);
        const double root = DoubleSqrt(v);
        const bool high = HeldSpare(root) > 8000;
        if (high && departures < 300 && RootDeparts(w)) {
            ++departures;
            check(w);
        }
        if (HeldSpare(root) == 0 && std::fma(root, root, -v) > 0 && roundedUp < 100) {
            ++roundedUp;
            check(w);
        }
    }
    EXPECT_EQ(departures, 300);
    EXPECT_EQ(roundedUp, 100);
    EXPECT_EQ(check.mismatches, 0);
}

// The steps Heron's iteration takes, counted on the definition's own terms.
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
        constexpr int Samples = 1 << 12;
        std::uint64_t previous = 0;
        int previousSteps = HeronSteps(Word(exponent, 0));
        for (int i = 1; i <= Samples; ++i) {
            const std::uint64_t fraction =
                i == Samples ? FractionMask
                             : (std::uint64_t{1} << 39) / Samples * static_cast<unsigned>(i);
            const int steps = HeronSteps(Word(exponent, fraction));
            if (steps != previousSteps) {
                std::uint64_t lo = previous, hi = fraction;
                while (hi - lo > 1) {
                    const std::uint64_t mid = lo + (hi - lo) / 2;
                    (HeronSteps(Word(exponent, mid)) == previousSteps ? lo : hi) = mid;
                }
                ++changes;
                for (std::uint64_t f = hi > 8 ? hi - 8 : 0; f <= hi + 8 && f <= FractionMask; ++f)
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
    for (int i = 0; i < 1000000 && check.mismatches == 0; ++i)
        check(Word(static_cast<unsigned>(rng() % 256), rng()));
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FastRoot, HeldRootOfZeroAndNegativeValues) {
    EXPECT_EQ(software::HeldSquareRoot(Held{0}).value, 0.0);
    for (const Real6 v : {Real6FromInt32(-1), R6(0x01, 0, 0, 0, 0, 0x80)})
        EXPECT_EQ(FaultOf([&] { (void)software::SquareRoot(v); }), InvalidOperationError) << Hex(v);
}

// --------------------------------------------------------- fused new x

// A build's new x against its definition: the same Real6 or the same fault.
template <Real6 (*Fast)(const NewXInput&), Real6 (*Definition)(const NewXInput&)>
struct NewXAgainstDefinition {
    int mismatches = 0, compared = 0;
    void operator()(const NewXInput& in) {
        Real6 fast{}, definition{};
        const int fastFault = FaultOf([&] { fast = Fast(in); });
        const int definitionFault = FaultOf([&] { definition = Definition(in); });
        ++compared;
        if ((fastFault != definitionFault || (fastFault == 0 && fast != definition)) &&
            ++mismatches <= 10)
            ADD_FAILURE() << "x " << Hex(in.x) << " y " << Hex(in.y) << " b " << Hex(in.b) << " c "
                          << Hex(in.c) << ": fast " << Hex(fast) << " (" << fastFault
                          << "), definition " << Hex(definition) << " (" << definitionFault << ")";
    }
};

// The fused new x against the viewer's formula.
using NewXCheck = NewXAgainstDefinition<CoprocessorNewXFast, CoprocessorNewXDefinition>;

TEST(FusedNewX, DifferencesAtAndNearAMidpointAtEachDepth) {
    // The double difference exactly at a midpoint between Real6 values, and
    // 1, 2, 3, 5, 8, 16, ... steps of its spare bits either side (with
    // cancellation the double difference is exact, its spare bits multiples
    // of 2^depth; without, any value), out to the next Real6 values: at each
    // depth from 2 binades above the root to 12 below, the deepest at which
    // the difference still has spare bits.
    std::mt19937_64 rng(5);
    NewXCheck check;
    int missing = 0;
    const unsigned half = Real6HalfUnit;
    for (int depth = -2; depth <= 12; ++depth) {
        const unsigned step = depth > 0 ? 1u << depth : 1u;
        std::vector<unsigned> spares;
        for (const unsigned steps : {0u, 1u, 2u, 3u, 5u, 8u, 16u, 64u, 256u, 1024u, 4095u, 4096u}) {
            const unsigned distance = steps * step;
            if (distance > half) continue;
            spares.push_back(half - distance);
            if (distance > 0 && distance < half) spares.push_back(half + distance);
        }
        for (const unsigned spare : spares) {
            for (int n = 0; n < 3; ++n) {
                const std::optional<NewXInput> in = NewXAtSpare(rng, depth, spare, 200000);
                if (!in) {
                    ++missing;
                    ADD_FAILURE() << "no input at depth " << depth << " with spare bits " << spare;
                    break;
                }
                check(*in);
            }
        }
    }
    EXPECT_EQ(missing, 0) << "inputs not found";
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FusedNewX, CancellationDeeperThanSettled) {
    // From 13 binades of cancellation down the double difference keeps 40
    // bits or fewer (its spare bits are 0), too few to settle the result:
    // inputs where rounding it gives another Real6 than the formula, which
    // the fused form must hand over (and from 14 on, any input), down to
    // where the difference keeps one bit, past the depths (30 and 34) at
    // which a window doubling with each binade would wrap or shift past
    // the word.
    std::mt19937_64 rng(6);
    NewXCheck check;
    int departures = 0;
    for (int depth = 13; depth <= 38; ++depth) {
        int found = 0;
        for (int attempt = 0; attempt < 300000 && found < 20; ++attempt) {
            const std::optional<NewXInput> in = NewXAtSpare(rng, depth, 0, 1);
            if (!in) continue;
            const double difference =
                ToDouble(in->y) - Sgn(in->x) * DoubleSqrt(std::fabs(ToDouble(in->c)));
            const bool departs = Real6WordOfDoubleBits(DoubleBits(HeldRoundHalfAway(difference))) !=
                                 Real6Word(CoprocessorNewXDefinition(*in));
            if (!departs && depth < 14) continue;
            check(*in);
            ++found;
            departures += departs ? 1 : 0;
        }
        EXPECT_GT(found, 0) << depth;
    }
    EXPECT_GT(departures, 100);
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FusedNewX, ZerosAndTheRangeEnds) {
    NewXCheck check;
    const Real6 values[] = {Real6Zero,
                            R6(0x01, 0, 0, 0, 0, 0),
                            R6(0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F),
                            R6(0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F),
                            R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F),
                            R6(0xFF, 0, 0, 0, 0, 0x80),
                            Real6FromInt32(1),
                            Real6FromInt32(-1)};
    for (const Real6 x : values)
        for (const Real6 y : values)
            for (const Real6 c : values)
                for (const Real6 b : {Real6Zero, Real6FromInt32(1), R6(0xC0, 0, 0, 0, 0, 0x80)})
                    check({x, y, b, c});
    EXPECT_EQ(check.mismatches, 0);
}

TEST(FusedNewX, RandomValuesOfTheOrbitsSizesAndOfAnySize) {
    std::mt19937_64 rng(7);
    NewXCheck check;
    for (int i = 0; i < 400000 && check.mismatches == 0; ++i) {
        const bool orbit = (i & 1) != 0;
        const auto value = [&] {
            return RandomReal6(rng,
                               orbit ? RandomExponent(rng, 109, 141) : RandomExponent(rng, 1, 255));
        };
        check({(i % 16) == 0 ? Real6Zero : value(), value(), value(), value()});
    }
    EXPECT_EQ(check.mismatches, 0);
}

// ------------------------------------------------------ software new x

// The software build's new x against its definition.
using SoftwareNewXCheck = NewXAgainstDefinition<SoftwareNewXFast, SoftwareNewXDefinition>;

TEST(SoftwareNewX, RootFieldFromTheRadicandAtEachDistanceFromY) {
    // The sum y + root takes the root's exponent field from the radicand's:
    // radicands of both parities at the range's ends and in the middle, with
    // fractions of zero (an exact power of two), all ones (just below the
    // next power of two, the root closest to its next binade) and random
    // ones, and y at every distance of exponent from the root's within which
    // either operand keeps bits of the other, and the distances where one is
    // dropped whole; x of either sign, and zero.
    std::mt19937_64 rng(19);
    SoftwareNewXCheck check;
    for (const unsigned exponent : {2u, 3u, 60u, 61u, 140u, 141u, 254u, 255u})
        for (const std::uint64_t fraction :
             {std::uint64_t{0}, FractionMask, rng() & FractionMask, rng() & FractionMask})
            for (int apart = -HeldFarApart - 3; apart <= HeldFarApart + 3; ++apart)
                for (int n = 0; n < 2; ++n)
                    for (const int x : {1, -1, 0})
                        if (const auto in = NewXAtRootDistance(rng, exponent, fraction, apart, x))
                            check(*in);
    EXPECT_GT(check.compared, 4000);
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
        const int fastFault =
            FaultOf([&] { fast = held(Held{Real6WordToDouble(a)}, Held{Real6WordToDouble(b)}); });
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
    return {"+", HeldAdd<>, Real6AddWords};
}
HeldCheck SubCheck() {
    return {"-", HeldSub, SubWords};
}
// |a - b|, the radicand's form in the orbit.
HeldCheck SubMagnitudeCheck() {
    return {"|-|", HeldSubMagnitude,
            [](std::uint64_t a, std::uint64_t b) { return SubWords(a, b) & ~Real6SignBit; }};
}
// The forms for operands that are near, which the orbit's radicand takes:
// the word operation where they are not.
HeldCheck NearAddCheck() {
    return {"+ near", HeldAddNear<>, Real6AddWords};
}
HeldCheck NearSubMagnitudeCheck() {
    return {"|-| near", HeldSubMagnitudeNear,
            [](std::uint64_t a, std::uint64_t b) { return SubWords(a, b) & ~Real6SignBit; }};
}

TEST(HeldSums, AtEachDistanceThatChangesTheirForm) {
    // The smaller operand, all ones, at the distances where the sum's form
    // changes: equal exponents, the double's spare bits (13), the last one
    // whose top bit still reaches the larger's last place (39) and the first
    // one that drops it whole (40), and the double's mantissa (52, 53). Of
    // equal signs and of different ones, in both orders.
    // The near forms, too: from 40 on they hand over to the word operation.
    std::mt19937_64 rng(9);
    HeldCheck add = AddCheck(), sub = SubCheck(), magnitude = SubMagnitudeCheck();
    HeldCheck nearAdd = NearAddCheck(), nearMagnitude = NearSubMagnitudeCheck();
    for (const unsigned apart :
         {0u, 1u, 2u, 12u, 13u, 14u, 38u, 39u, 40u, 41u, 51u, 52u, 53u, 60u}) {
        for (int i = 0; i < 200; ++i) {
            const auto [a, b] = SumOperandsApart(rng, apart, (i & 1) != 0);
            add(a, b);
            add(b, a);
            sub(a, b ^ Real6SignBit);
            magnitude(b, a ^ Real6SignBit);
            nearAdd(a, b);
            nearAdd(b, a);
            nearMagnitude(a, b ^ Real6SignBit);
            nearMagnitude(b, a ^ Real6SignBit);
        }
    }
    EXPECT_EQ(add.mismatches + sub.mismatches + magnitude.mismatches, 0);
    EXPECT_EQ(nearAdd.mismatches + nearMagnitude.mismatches, 0);
}

TEST(HeldSums, CancellationZerosAndTheRangeEnds) {
    std::mt19937_64 rng(10);
    HeldCheck add = AddCheck(), sub = SubCheck(), magnitude = SubMagnitudeCheck();
    HeldCheck nearAdd = NearAddCheck(), nearMagnitude = NearSubMagnitudeCheck();
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = Word(RandomExponent(rng, 1, 255), rng(), (rng() & 1) != 0);
        const std::uint64_t near =
            Canonical(a + (static_cast<std::uint64_t>(rng() % 9) << 8) - (4u << 8));
        sub(a, near);
        magnitude(a, near);
        add(a, near ^ Real6SignBit);
        add(a, 0);
        add(0, a);
        sub(0, a);
        nearMagnitude(a, near);
        nearAdd(a, near ^ Real6SignBit);
        nearAdd(a, 0);
        nearMagnitude(0, a);
    }
    nearMagnitude(0, 0);
    nearAdd(Word(255, FractionMask), Word(255, FractionMask));
    nearMagnitude(Word(1, 0), Word(1, 1));
    EXPECT_EQ(nearAdd.mismatches + nearMagnitude.mismatches, 0);
    sub(0, 0);
    const std::uint64_t largest = Word(255, FractionMask), smallest = Word(1, 0);
    add(largest, largest);
    sub(largest, largest ^ Real6SignBit);
    sub(smallest, Word(1, 1));
    add(smallest, Word(2, 0, true));
    magnitude(smallest, Word(1, 1));
    magnitude(largest ^ Real6SignBit, largest);
    EXPECT_EQ(add.mismatches + sub.mismatches + magnitude.mismatches, 0);
}

TEST(HeldProducts, WithAllSpareBitsZero) {
    // Exact products (few significant bits) and products that round up onto
    // a 40-bit value, found by search.
    std::mt19937_64 rng(8);
    HeldCheck check = MulCheck();
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = Word(RandomExponent(rng, 64, 192), rng() & ~((1ull << 25) - 1));
        const std::uint64_t b =
            Word(RandomExponent(rng, 64, 192), rng() & ~((1ull << 25) - 1), (rng() & 1) != 0);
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
    // Products at the range's ends: overflow, underflow to zero, the last
    // exponent bytes either side.
    for (const unsigned ea : {1u, 64u, 128u, 192u, 255u})
        for (const unsigned eb : {1u, 63u, 64u, 65u, 128u, 191u, 192u, 255u})
            for (const std::uint64_t f : {std::uint64_t{0}, FractionMask})
                check(Word(ea, f), Word(eb, FractionMask - f, true));
    EXPECT_EQ(check.mismatches, 0);
}

// A random operand of either sign: of an orbit's sizes, or with an exponent
// byte from `lowest` to 255.
std::uint64_t RandomOperand(std::mt19937_64& rng, bool orbit, int lowest) {
    return Word(orbit ? RandomExponent(rng, 100, 150) : RandomExponent(rng, lowest, 255),
                RandomFraction(rng), (rng() & 1) != 0);
}

TEST(HeldValues, RandomOperands) {
    std::mt19937_64 rng(11);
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
    const auto definition = [&](std::uint64_t b, std::uint64_t x) {
        return SubWords(Real6MulWords(b, x), c) & ~Real6SignBit;
    };
    HeldCheck check{"|*-|",
                    [&](Held b, Held x) {
                        return HeldSubMagnitude(Held{HeldProductUntruncated(b, x)},
                                                Held{Real6WordToDouble(c)});
                    },
                    definition};
    HeldCheck near{"|*-| near",
                   [&](Held b, Held x) {
                       return HeldSubMagnitudeNear(Held{HeldProductUntruncated(b, x)},
                                                   Held{Real6WordToDouble(c)});
                   },
                   definition};
    for (int i = 0; i < 300000; ++i) {
        const bool orbit = (i & 1) != 0;
        const std::uint64_t b = RandomOperand(rng, orbit, 1), x = RandomOperand(rng, orbit, 1);
        std::uint64_t product = 0;
        if (FaultOf([&] { product = Real6MulWords(b, x); }) != 0) continue;
        const auto e = static_cast<int>(product & 0xFF) + static_cast<int>(rng() % 91) - 45;
        c = (i & 6) == 0
                ? Canonical(product + (static_cast<std::uint64_t>(rng() % 9) << 8) - (4u << 8))
            : (i & 6) == 2 ? RandomOperand(rng, orbit, 1)
                           : Word(static_cast<unsigned>(std::clamp(e, 1, 255)), RandomFraction(rng),
                                  (rng() & 1) != 0);
        check(b, x);
        near(b, x);
    }
    EXPECT_EQ(check.mismatches + near.mismatches, 0);
}

TEST(HeldValues, NearestIntegersOfBothBuilds) {
    std::mt19937_64 rng(13);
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
            const Real6 half =
                Real6Add(Real6FromInt32(n),
                         R6(0x80, 0, 0, 0, 0, static_cast<std::uint8_t>(n < 0 ? 0x80 : 0)));
            check(Real6FromWord(Real6Word(half) + (static_cast<std::uint64_t>(d) << 8)));
        }
    check(Real6Zero);
    for (const unsigned exponent : {158u, 159u, 160u, 161u})
        for (const std::uint64_t fraction : {std::uint64_t{0}, FractionMask, std::uint64_t{1} << 8})
            for (const bool negative : {false, true})
                check(Real6FromWord(Word(exponent, fraction, negative)));
    for (int i = 0; i < 300000; ++i)
        check(RandomReal6(rng, RandomExponent(rng, 100, 162)));
    EXPECT_EQ(mismatches, 0);
}

// ---------------------------------------------------------------- orbits

// Orbits from the origin: each build's held steps, as the picture loop runs
// them, against the definitions, step by step.
TEST(HeldOrbits, StepsOfBothBuildsFromTheOrigin) {
    std::mt19937_64 rng(14);
    for (const bool coprocessor : {false, true}) {
        for (int orbit = 0; orbit < 40; ++orbit) {
            const Real6 a = RandomReal6(rng, RandomExponent(rng, 115, 135));
            const Real6 b = RandomReal6(rng, RandomExponent(rng, 115, 135));
            const Real6 c = RandomReal6(rng, RandomExponent(rng, 115, 135));
            Real6 x = Real6Zero, y = Real6Zero;
            Held hx{0}, hy{0};
            for (int step = 0; step < 20000; ++step) {
                const NewXInput in{x, y, b, c};
                const Real6 nextX =
                    coprocessor ? CoprocessorNewXDefinition(in) : SoftwareNewXDefinition(in);
                const Held nextHx = coprocessor
                                        ? coprocessor_formulas::NewX(hx, hy, HeldOf(b), HeldOf(c))
                                        : software_formulas::NewX(hx, hy, HeldOf(b), HeldOf(c));
                const Real6 nextY = Real6Sub(a, x);
                hy = coprocessor ? coprocessor_formulas::NewY(HeldOf(a), hx)
                                 : software_formulas::NewY(HeldOf(a), hx);
                x = nextX;
                y = nextY;
                hx = nextHx;
                ASSERT_EQ(WordHex(HeldWord(hx)), Hex(x)) << (coprocessor ? "scatter87" : "scatter")
                                                         << " orbit " << orbit << " step " << step;
                ASSERT_EQ(WordHex(HeldWord(hy)), Hex(y)) << (coprocessor ? "scatter87" : "scatter")
                                                         << " orbit " << orbit << " step " << step;
            }
        }
    }
}

TEST(HeldOrbits, ScaledPointsAndPixels) {
    std::mt19937_64 rng(15);
    for (int i = 0; i < 200000; ++i) {
        const Real6 v = RandomReal6(rng, RandomExponent(rng, 109, 141));
        const Real6 zoom = R6(0x83, static_cast<std::uint8_t>(rng()), 0, 0, 0, 0x10);
        const Real6 offset = Real6Mul(v, zoom);
        ASSERT_EQ(WordHex(HeldWord(software_formulas::Scaled(HeldOf(v), HeldOf(zoom)))),
                  Hex(offset));
        ASSERT_EQ(software_formulas::Pixel(HeldOf(offset)), software::NearestInt32(offset))
            << Hex(offset);
        ASSERT_EQ(coprocessor_formulas::Pixel(HeldOf(offset)), coprocessor::NearestInt32(offset))
            << Hex(offset);
    }
}

} // namespace
