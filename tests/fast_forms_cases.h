// What the fast forms' test and their verifier share: the definitions each
// fast form is compared with (written from the number model's operations,
// sharing no code with the fast forms), and the constructed inputs that sit
// on the margins the fast forms rely on.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "arith/coprocessor.h"
#include "arith/real6.h"
#include "arith/real6_held.h"
#include "arith/software.h"
#include "tests/real6_testing.h"
#include "viewer/formulas.h"

namespace fast_forms {

// An orbit step's inputs: the new x is y - Sgn(x) * sqrt(|b*x - c|).
struct NewXInput {
    Real6 x, y, b, c;
};

// ------------------------------------------------------------ definitions

// The root's definition on a word.
inline std::uint64_t RootDefinition(std::uint64_t w) {
    return Real6Word(Real6SquareRoot(Real6FromWord(w)));
}

// The fast root on a word: the production form the picture loop runs.
inline std::uint64_t RootFast(std::uint64_t w) {
    return software::SquareRootFastWord(w);
}

// The software build's new x by its definition: Real6 operations and Heron's
// iteration, each as the number model gives it.
inline Real6 SoftwareNewXDefinition(const NewXInput& in) {
    const Real6 root = Real6SquareRoot(Real6Abs(Real6Sub(Real6Mul(in.b, in.x), in.c)));
    return Real6Sub(in.y, Real6Mul(Real6FromInt32(Sgn(in.x)), root));
}

// The coprocessor build's new x by its definition: the viewer's formula on
// Real6 values (Real6 product and difference, then the extended root, the
// extended difference and ToReal6).
inline Real6 CoprocessorNewXDefinition(const NewXInput& in) {
    return coprocessor_formulas::NewX(in.x, in.y, in.b, in.c);
}

// The fast forms the picture loop runs.
inline Real6 SoftwareNewXFast(const NewXInput& in) {
    return Real6OfHeld(
        software_formulas::NewX(HeldOf(in.x), HeldOf(in.y), HeldOf(in.b), HeldOf(in.c)));
}
inline Real6 CoprocessorNewXFast(const NewXInput& in) {
    return Real6OfHeld(
        coprocessor_formulas::NewX(HeldOf(in.x), HeldOf(in.y), HeldOf(in.b), HeldOf(in.c)));
}

// ------------------------------------------------------------------ words

constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 39) - 1;

inline std::uint64_t Word(unsigned exponent, std::uint64_t fraction, bool negative = false) {
    return (negative ? Real6SignBit : 0) | ((fraction & FractionMask) << 8) | exponent;
}

// A word made by arithmetic on words, as a value the operations can give:
// six bytes, and a zero's all zero.
inline std::uint64_t Canonical(std::uint64_t w) {
    w &= (std::uint64_t{1} << 48) - 1;
    return Real6WordExponent(w) == 0 ? 0 : w;
}

inline std::uint64_t DoubleBits(double d) {
    return BitCast<std::uint64_t>(d);
}

// -------------------------------------------------------------- the root

constexpr unsigned Cells = 1u << software::SquareRootCellBits;
constexpr unsigned CellShift = 39 - software::SquareRootCellBits;

// How many spare values from SquareRootLowestSpare up the cell of `parity`
// and `cell` settles.
inline unsigned CellCount(unsigned parity, unsigned cell) {
    return software::SquareRootFastLimits.count[(parity << software::SquareRootCellBits) | cell];
}

// The spare bits of the double root of a positive word.
inline unsigned RootSpare(std::uint64_t w) {
    return HeldSpare(DoubleSqrt(Real6WordToDouble(w)));
}

// Whether the definition's root differs from the truncated double root: the
// inputs that the table must leave to the definition.
inline bool RootDeparts(std::uint64_t w) {
    return RootDefinition(w) != Real6WordOfDoubleBits(DoubleBits(DoubleSqrt(Real6WordToDouble(w))));
}

// -------------------------------------------------------- the fused new x

// Where a new x's double difference lies: `depth` binades below the double
// root (negative: above it), and its spare bits.
struct DifferenceShape {
    int depth;
    unsigned spare;
};

inline DifferenceShape ShapeOf(const NewXInput& in) {
    const double magnitude = std::fabs(ToDouble(Real6Sub(Real6Mul(in.b, in.x), in.c)));
    const double root = DoubleSqrt(magnitude);
    const double difference = ToDouble(in.y) - Sgn(in.x) * root;
    return {static_cast<int>(DoubleField(DoubleBits(root))) -
                static_cast<int>(DoubleField(DoubleBits(difference))),
            HeldSpare(difference)};
}

// A new x whose double difference lies `depth` binades below the double
// root (0 and less: no cancellation) with its spare bits exactly `spare`, or
// nothing within `attempts` radicands. The radicand is |c| (b = 0); x is 1
// or -1; y is the signed root moved by 2^-depth of it, either way, and
// truncated to a Real6.
//
// With cancellation (depth 1 and more) y and the double root lie within a
// factor of 2, so the double difference is exact and its spare bits are
// those of the double root below the difference's 40 places, multiples of
// 2^depth: the radicands are tried until the root has the wanted pattern
// there.
inline std::optional<NewXInput> NewXAtSpare(std::mt19937_64& rng, int depth, unsigned spare,
                                            int attempts) {
    if (depth > 38) return std::nullopt;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const bool negative = (rng() & 1) != 0;
        const Real6 x = Real6FromInt32(negative ? -1 : 1);
        const Real6 c = RandomReal6(rng, RandomExponent(rng, 90, 170));
        const double root = DoubleSqrt(std::fabs(ToDouble(c)));
        const double move =
            std::ldexp(1 + static_cast<double>(rng() >> 11) * 0x1p-53, std::ilogb(root) - depth);
        const double y = (negative ? -root : root) + ((rng() & 1) ? move : -move);
        const NewXInput in{x, Real6FromWord(Real6WordOfDoubleBits(DoubleBits(y))), Real6Zero, c};
        const DifferenceShape shape = ShapeOf(in);
        if (shape.depth == depth && shape.spare == spare) return in;
    }
    return std::nullopt;
}

// A software new x whose y lies `apart` binades above the root (below it
// for a negative `apart`): the radicand is |c| (b = 0) of exponent byte
// `exponent` and fraction `fraction`, x is `x` (1, -1 or 0), y's fraction
// random or all ones and its sign random; nothing where y's exponent would
// leave the range. The software new x takes the root's exponent field from
// the radicand's, and the masks of the sum y + root from both fields.
inline std::optional<NewXInput> NewXAtRootDistance(std::mt19937_64& rng, unsigned exponent,
                                                   std::uint64_t fraction, int apart, int x) {
    const Real6 c = Real6FromWord(Word(exponent, fraction, (rng() & 1) != 0));
    const int e =
        static_cast<int>(Real6WordExponent(RootDefinition(Word(exponent, fraction)))) + apart;
    if (e < 1 || e > 255) return std::nullopt;
    const std::uint64_t yFraction = (rng() & 1) ? FractionMask : rng() & FractionMask;
    const Real6 y = Real6FromWord(Word(static_cast<unsigned>(e), yFraction, (rng() & 1) != 0));
    return NewXInput{Real6FromInt32(x), y, Real6Zero, c};
}

// -------------------------------------------------------------- the sums

// Operands of a held sum `apart` binades apart, the smaller with all its
// bits set, so that its top bits reach exactly down to the larger one's
// last place (apart 39) or just miss it (40).
inline std::pair<std::uint64_t, std::uint64_t> SumOperandsApart(std::mt19937_64& rng,
                                                                unsigned apart, bool differ) {
    const unsigned e = RandomExponent(rng, 60, 250);
    const std::uint64_t a = Word(e, RandomFraction(rng), (rng() & 1) != 0);
    const bool aNegative = (a & Real6SignBit) != 0;
    const std::uint64_t b = Word(e > apart ? e - apart : 1, FractionMask, aNegative != differ);
    return {a, b};
}

} // namespace fast_forms
