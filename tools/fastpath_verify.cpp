// fastpath_verify: compares the fast forms of the orbit's operations with the
// exact forms they stand in for, on random inputs by the billion, on every
// core. Not part of the tests (it runs for minutes); run it after changing a
// fast form:
//   fastpath_verify [MILLIONS]   inputs per class, 1000 (a billion) by default
// Prints, per class, the inputs compared and the mismatches (the same result,
// or the same fatal error, is a match); the exit code is 1 when any class has
// a mismatch.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "arith/coprocessor.h"
#include "arith/fatal.h"
#include "arith/real6_held.h"
#include "arith/software.h"
#include "tests/real6_testing.h"
#include "viewer/formulas.h"

// The arithmetic's fatal errors become exceptions here, so that both forms
// of an operation can be run and their faults compared.
struct Fault {
    std::uint8_t number;
};
void RunError(std::uint8_t number, const void*) {
    throw Fault{number};
}

namespace {

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

// A result or a fault, comparable.
struct Outcome {
    std::uint64_t word = 0;
    int fault = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class F> Outcome Run(F&& f) {
    try {
        return Outcome{f(), 0};
    } catch (const Fault& fault) {
        return Outcome{0, fault.number};
    }
}

// Random words: an exponent byte in lo..hi, fractions that favour all ones,
// all zeros and single bits besides uniform ones (as the tests draw them), a
// random sign.
struct Source {
    std::mt19937_64 rng;
    std::uint64_t Fraction() {
        return RandomFraction(rng);
    }
    std::uint64_t Word(unsigned lo, unsigned hi, bool sign = true) {
        const auto exponent = static_cast<unsigned>(lo + rng() % (hi - lo + 1));
        const std::uint64_t negative = sign && (rng() & 1) ? Real6SignBit : 0;
        return negative | (Fraction() << 8) | exponent;
    }
    // Orbit sizes for a quarter, the whole range otherwise.
    std::uint64_t Any() {
        return (rng() & 3) == 0 ? Word(100, 150) : Word(1, 255);
    }
};

struct Counts {
    std::atomic<std::uint64_t> compared{0}, mismatches{0};
};

void Report(const char* name, const Counts& counts) {
    std::printf("%-26s %12llu compared %6llu mismatches\n", name,
                static_cast<unsigned long long>(counts.compared.load()),
                static_cast<unsigned long long>(counts.mismatches.load()));
    std::fflush(stdout);
}

void Mismatch(Counts& counts, const char* what, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    if (counts.mismatches.fetch_add(1) < 5)
        std::printf("mismatch %s: %012llX %012llX %012llX\n", what, static_cast<unsigned long long>(a),
                    static_cast<unsigned long long>(b), static_cast<unsigned long long>(c));
}

// Each class runs `perThread` inputs on every thread.
template <class Body> void OnEveryCore(unsigned threads, std::uint64_t seed, Body body) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([=] {
            Source source{std::mt19937_64(seed * 1000 + t)};
            body(source);
        });
    for (std::thread& thread : pool)
        thread.join();
}

Held HeldOfWord(std::uint64_t w) {
    return Held{Real6WordToDouble(w)};
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t millions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    const unsigned threads = std::thread::hardware_concurrency();
    const std::uint64_t total = millions * 1000000;
    const std::uint64_t perThread = total / threads;
    std::printf("%u threads, %llu inputs per class\n", threads,
                static_cast<unsigned long long>(perThread * threads));
    bool failed = false;

    Counts roots;
    OnEveryCore(threads, 1, [&](Source& s) {
        for (std::uint64_t i = 0; i < perThread; ++i) {
            std::uint64_t w = s.Word(1, 255, false);
            if ((i & 15) == 0) { // exact squares and their neighbours
                const std::uint64_t n = (std::uint64_t{1} << 19) | (s.rng() & ((1u << 19) - 1));
                std::uint64_t square = n * n;
                if ((square >> 39) == 0) square <<= 1;
                square += s.rng() % 7 - 3;
                w = ((square & kFractionMask) << 8) | (w & 0xFF);
            }
            const std::uint64_t fast = software::SquareRootFastWord(w);
            const std::uint64_t exact = software::SquareRootWord(w);
            if (fast != exact) Mismatch(roots, "root", w, fast, exact);
        }
        roots.compared += perThread;
    });
    Report("software root", roots);

    Counts fusedNewX;
    OnEveryCore(threads, 2, [&](Source& s) {
        for (std::uint64_t i = 0; i < perThread; ++i) {
            Real6 y = Real6FromWord(s.Any());
            const Real6 radicand = Real6FromWord(s.Any());
            const auto sign = static_cast<std::int16_t>(static_cast<int>(s.rng() % 3) - 1);
            if ((i & 3) == 0) {
                // y near the signed root: cancellation to every depth.
                const std::uint64_t root =
                    Real6Word(ToReal6(coprocessor::SquareRoot(coprocessor::Abs(radicand))));
                const std::uint64_t offset = (s.rng() & ((std::uint64_t{1} << (s.rng() % 40)) - 1))
                                             << 8;
                const std::uint64_t near = (s.rng() & 1) ? root + offset : root - offset;
                y = Real6FromWord(sign < 0 ? near ^ Real6SignBit : near);
            }
            const Outcome fast =
                Run([&] { return Real6Word(coprocessor::SignedRootDifference(y, sign, radicand)); });
            const Outcome exact = Run(
                [&] { return Real6Word(coprocessor::SignedRootDifferenceExact(y, sign, radicand)); });
            if (!(fast == exact)) Mismatch(fusedNewX, "new x", Real6Word(y), Real6Word(radicand),
                                               static_cast<std::uint16_t>(sign));
        }
        fusedNewX.compared += perThread;
    });
    Report("coprocessor new x", fusedNewX);

    Counts mul, add;
    OnEveryCore(threads, 3, [&](Source& s) {
        for (std::uint64_t i = 0; i < perThread; ++i) {
            const std::uint64_t a = s.Any();
            // Near-equal operands for cancellation, every distance up to 60.
            const auto e = static_cast<unsigned>(a & 0xFF);
            const auto apart = static_cast<unsigned>(s.rng() % 61);
            const unsigned eb = e > apart ? e - apart : 1;
            const std::uint64_t b = (i & 7) == 0   ? a + ((s.rng() % 9) << 8) - (4u << 8)
                                    : (i & 7) == 1 ? s.Word(eb, eb)
                                                   : s.Any();
            const Outcome fastProduct = Run([&] { return HeldWord(HeldMul(HeldOfWord(a), HeldOfWord(b))); });
            const Outcome exactProduct = Run([&] { return Real6MulWords(a, b); });
            if (!(fastProduct == exactProduct)) Mismatch(mul, "product", a, b, 0);
            const Outcome fastSum = Run([&] { return HeldWord(HeldAdd(HeldOfWord(a), HeldOfWord(b))); });
            const Outcome exactSum = Run([&] { return Real6AddWords(a, b); });
            const Outcome fastDifference =
                Run([&] { return HeldWord(HeldSub(HeldOfWord(a), HeldOfWord(b))); });
            const Outcome exactDifference = Run([&] { return Real6AddWords(a, b ^ Real6SignBit); });
            const Outcome fastMagnitude =
                Run([&] { return HeldWord(HeldSubMagnitude(HeldOfWord(a), HeldOfWord(b))); });
            const Outcome exactMagnitude =
                Run([&] { return Real6AddWords(a, b ^ Real6SignBit) & ~Real6SignBit; });
            if (!(fastSum == exactSum) || !(fastDifference == exactDifference) ||
                !(fastMagnitude == exactMagnitude))
                Mismatch(add, "sum/difference", a, b, 0);
        }
        mul.compared += perThread;
        add.compared += perThread;
    });
    Report("held product", mul);
    Report("held sum and difference", add);

    // Orbit steps: the held forms the picture loop runs against the Real6
    // formulas, from the origin with random parameters, a fresh orbit every
    // 100000 steps or after a fault.
    Counts orbit, orbit87;
    OnEveryCore(threads, 4, [&](Source& s) {
        const auto run = [&](Counts& counts, auto newX, auto heldNewX, auto newY, auto heldNewY) {
            std::uint64_t done = 0;
            while (done < perThread) {
                const Real6 a = Real6FromWord(s.Word(115, 135)), b = Real6FromWord(s.Word(115, 135)),
                            c = Real6FromWord(s.Word(115, 135));
                const Held ha = HeldOf(a), hb = HeldOf(b), hc = HeldOf(c);
                Real6 x = Real6Zero, y = Real6Zero;
                Held hx{0}, hy{0};
                for (int step = 0; step < 100000 && done < perThread; ++step, ++done) {
                    const Outcome exact = Run([&] { return Real6Word(newX(x, y, b, c)); });
                    const Outcome fast = Run([&] { return HeldWord(heldNewX(hx, hy, hb, hc)); });
                    if (!(exact == fast)) Mismatch(counts, "orbit", Real6Word(x), Real6Word(y),
                                 static_cast<std::uint64_t>(step));
                    if (exact.fault != 0) break;
                    const Real6 nextY = newY(a, x);
                    const Held nextHy = heldNewY(ha, hx);
                    if (HeldWord(nextHy) != Real6Word(nextY))
                        Mismatch(counts, "orbit y", Real6Word(x), Real6Word(a),
                                 static_cast<std::uint64_t>(step));
                    x = Real6FromWord(exact.word);
                    hx = HeldOfWord(fast.word);
                    y = nextY;
                    hy = nextHy;
                }
            }
            counts.compared += done;
        };
        run(orbit, [](Real6 x, Real6 y, Real6 b, Real6 c) { return software_formulas::NewX(x, y, b, c); },
            [](Held x, Held y, Held b, Held c) { return software_formulas::NewX(x, y, b, c); },
            [](Real6 a, Real6 x) { return software_formulas::NewY(a, x); },
            [](Held a, Held x) { return software_formulas::NewY(a, x); });
        run(orbit87,
            [](Real6 x, Real6 y, Real6 b, Real6 c) { return coprocessor_formulas::NewX(x, y, b, c); },
            [](Held x, Held y, Held b, Held c) { return coprocessor_formulas::NewX(x, y, b, c); },
            [](Real6 a, Real6 x) { return coprocessor_formulas::NewY(a, x); },
            [](Held a, Held x) { return coprocessor_formulas::NewY(a, x); });
    });
    Report("scatter orbit steps", orbit);
    Report("scatter87 orbit steps", orbit87);

    for (const Counts* counts : {&roots, &fusedNewX, &mul, &add, &orbit, &orbit87})
        failed = failed || counts->mismatches.load() != 0;
    return failed ? 1 : 0;
}
