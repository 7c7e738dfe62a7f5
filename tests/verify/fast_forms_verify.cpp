// fast_forms_verify: the fast forms of the orbit's operations against their
// definitions, on more inputs than a test can take, on many threads.
//
//   fast_forms_verify CLASS [MILLIONS] [--threads N]
//       random and constructed inputs of one class (or "all"), MILLIONS
//       millions of them (20 by default); prints the inputs compared and the
//       mismatches (the same result or the same fatal error is a match).
//   fast_forms_verify root [--checkpoint FILE] [--threads N] [--seconds S] [--chunks N]
//       every input of the Real6 root: both exponent parities with every
//       fraction (2 x 2^39), in chunks taken in an order that covers every
//       cell of the root's table evenly; resumes from FILE, writes it as it
//       goes and when stopped (Ctrl-C, SIGTERM, after S seconds or N more
//       chunks).
//   fast_forms_verify root-margins [MILLIONS]
//       searches each cell of the root's table for inputs that the
//       definition settles away from the truncated double root, just past
//       the cell's settled range, and prints them as a table for the test.
//   fast_forms_verify root-slack [--threads N] [--seconds S]
//       every input whose double root lies exactly one past its cell's
//       settled range: whether the table's bounds could be one higher.
//   fast_forms_verify root-sample [--chunks N] [--seed S] [--threads N]
//       N chunks of the root enumeration drawn at random (4 by default;
//       the seed is printed, and taken from SCATTER_ROOT_SEED when set),
//       and the first and last fractions of every cell of the table.
//   fast_forms_verify root-digest
//       the digests of the root's table and code that a checkpoint records.
//
// Threads: one per core the process may run on (its affinity mask, as
// taskset sets it), unless --threads says otherwise.
//
// The exit code is 1 when there is a mismatch or a construction built fewer
// inputs than it must, 2 on a usage error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "root_code_digest.h"
#include "tests/fast_forms_cases.h"
#include "tests/fatal_catcher.h"

using namespace fast_forms;

namespace {

using Clock = std::chrono::steady_clock;

// Prints the usage and the classes; exit code 2.
[[noreturn]] void Usage();

// A result or a fault, comparable.
struct Outcome {
    std::uint64_t word = 0;
    int fault = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class F> Outcome Run(F&& f) {
    Outcome outcome;
    outcome.fault = FaultOf([&] { outcome.word = f(); });
    if (outcome.fault != 0) outcome.word = 0;
    return outcome;
}

// How often a class asked one of its constructions for an input and how
// often it got one; where it got none, the class compares a random input
// instead.
struct Tally {
    std::atomic<std::uint64_t> asked{0}, built{0};
};

struct Counts {
    std::atomic<std::uint64_t> compared{0}, mismatches{0};
    // Every construction of the class, made before the threads start.
    std::map<std::string, Tally> constructions;
    // Counts one request of construction `name`, which built an input or
    // not; returns `built`.
    bool Made(const std::string& name, bool built) {
        Tally& tally = constructions.at(name);
        ++tally.asked;
        if (built) ++tally.built;
        return built;
    }
};

std::mutex printing;

void Mismatch(Counts& counts, const char* what, std::uint64_t a, std::uint64_t b, std::uint64_t c,
              std::uint64_t d, Outcome fast, Outcome definition) {
    if (counts.mismatches.fetch_add(1) >= 10) return;
    const std::lock_guard<std::mutex> lock(printing);
    std::printf("mismatch %s: %012llX %012llX %012llX %012llX: fast %012llX (%d), definition "
                "%012llX (%d)\n",
                what, static_cast<unsigned long long>(a), static_cast<unsigned long long>(b),
                static_cast<unsigned long long>(c), static_cast<unsigned long long>(d),
                static_cast<unsigned long long>(fast.word), fast.fault,
                static_cast<unsigned long long>(definition.word), definition.fault);
    std::fflush(stdout);
}

// Random words: an exponent byte in lo..hi, the tests' fractions (which
// favour all ones, all zeros and single bits), a random sign.
struct Source {
    std::mt19937_64 rng;
    std::uint64_t Word(unsigned lo, unsigned hi, bool sign = true) {
        const auto exponent = static_cast<unsigned>(lo + rng() % (hi - lo + 1));
        return fast_forms::Word(exponent, RandomFraction(rng), sign && (rng() & 1) != 0);
    }
    // Orbit sizes for a quarter, the whole range otherwise.
    std::uint64_t Any() { return (rng() & 3) == 0 ? Word(100, 150) : Word(1, 255); }
};

// Runs body(source, count) on every thread, the inputs shared out.
void OnThreads(unsigned threads, std::uint64_t seed, std::uint64_t total,
               const std::function<void(Source&, std::uint64_t)>& body) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            Source source{std::mt19937_64(seed * 1000 + t)};
            body(source, total / threads + (t < total % threads ? 1 : 0));
        });
    for (std::thread& thread : pool)
        thread.join();
}

// ------------------------------------------------------- the random classes

void CompareRoot(Counts& counts, std::uint64_t w) {
    const Outcome fast{RootFast(w), 0}, definition{RootDefinition(w), 0};
    if (!(fast == definition)) Mismatch(counts, "root", w, 0, 0, 0, fast, definition);
}

void RootClass(Source& s, std::uint64_t n, Counts& counts) {
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint64_t w = s.Word(1, 255, false);
        if ((i & 3) == 0) {
            // Exact squares of 20-bit numbers and their neighbours.
            counts.Made("exact squares", true);
            const std::uint64_t k = (std::uint64_t{1} << 19) | (s.rng() & ((1u << 19) - 1));
            std::uint64_t square = k * k;
            if ((square >> 39) == 0) square <<= 1;
            w = Word(Real6WordExponent(w), square + s.rng() % 7 - 3);
        } else if ((i & 3) == 1) {
            // Within a few units of a cell's start or end.
            counts.Made("cell edges", true);
            const std::uint64_t cell = s.rng() % (Cells + 1);
            w = Word(Real6WordExponent(w), (cell << CellShift) + s.rng() % 9 - 4);
        }
        CompareRoot(counts, w);
    }
    counts.compared += n;
}

void CompareNewX(Counts& counts, const NewXInput& in, bool coprocessor) {
    const Outcome fast = Run(
        [&] { return Real6Word(coprocessor ? CoprocessorNewXFast(in) : SoftwareNewXFast(in)); });
    const Outcome definition = Run([&] {
        return Real6Word(coprocessor ? CoprocessorNewXDefinition(in) : SoftwareNewXDefinition(in));
    });
    if (!(fast == definition))
        Mismatch(counts, coprocessor ? "scatter87 new x" : "scatter new x", Real6Word(in.x),
                 Real6Word(in.y), Real6Word(in.b), Real6Word(in.c), fast, definition);
}

// Inputs of a new x: random ones of any size or of the orbit's; y near the
// signed root for cancellation of every depth; and constructed ones whose
// double difference lies exactly at a midpoint, or a few units from it, at
// each depth.
NewXInput RandomNewX(Source& s, std::uint64_t i, Counts& counts) {
    NewXInput in{Real6FromWord(s.Any()), Real6FromWord(s.Any()), Real6FromWord(s.Any()),
                 Real6FromWord(s.Any())};
    if ((i & 15) == 0) in.x = Real6Zero;
    if ((i & 3) == 1) {
        Real6 magnitude{};
        if (!counts.Made("y near the root", FaultOf([&] {
                                                magnitude =
                                                    Real6Abs(Real6Sub(Real6Mul(in.b, in.x), in.c));
                                            }) == 0))
            return in;
        const std::uint64_t root = Real6Word(Real6SquareRoot(magnitude));
        const std::uint64_t offset = (s.rng() & ((std::uint64_t{1} << (s.rng() % 40)) - 1)) << 8;
        const std::uint64_t near = (s.rng() & 1) ? root + offset : root - offset;
        in.y = Real6FromWord(Canonical(Sgn(in.x) < 0 ? near ^ Real6SignBit : near));
    }
    return in;
}

std::string MidpointConstruction(int depth) {
    return "difference at a midpoint, depth " + std::to_string(depth);
}

void NewXClass(Source& s, std::uint64_t n, Counts& counts, bool coprocessor) {
    for (std::uint64_t i = 0; i < n; ++i) {
        bool made = false;
        if ((i & 255) == 3) {
            // The midpoint or 1 or 2 steps either side, of the steps the
            // depth's spare bits can take (multiples of 2^depth, none left
            // from 13 binades down), only values that exist.
            const int depth = static_cast<int>(s.rng() % 18) - 2;
            const int unit = depth > 0 ? 1 << std::min(depth, 13) : 1;
            const int steps = static_cast<int>(s.rng() % 5) - 2;
            const int spare = std::clamp(static_cast<int>(Real6HalfUnit) + steps * unit, 0,
                                         static_cast<int>(Real6SpareBits) + 1 - unit);
            const std::optional<NewXInput> in =
                NewXAtSpare(s.rng, depth, static_cast<unsigned>(spare), 20000);
            if (counts.Made(MidpointConstruction(depth), in.has_value())) {
                CompareNewX(counts, *in, coprocessor);
                made = true;
            }
        }
        if (!coprocessor && (i & 255) == 5) {
            // The software new x's sum with the root's field taken from the
            // radicand: y at each distance of exponent from the root.
            const auto exponent = static_cast<unsigned>(s.rng() % 255 + 1);
            const std::uint64_t fraction = (s.rng() & 1) ? s.rng() & FractionMask : FractionMask;
            const int apart = static_cast<int>(s.rng() % (2 * HeldFarApart + 7)) - HeldFarApart - 3;
            const int x = static_cast<int>(s.rng() % 3) - 1;
            const auto in = NewXAtRootDistance(s.rng, exponent, fraction, apart, x);
            if (counts.Made("y at each distance from the root", in.has_value())) {
                CompareNewX(counts, *in, coprocessor);
                made = true;
            }
        }
        if (!made) CompareNewX(counts, RandomNewX(s, i, counts), coprocessor);
    }
    counts.compared += n;
}

// The held sums, differences and magnitudes of differences, and the
// products, against the word operations: operands of any size, near-equal
// ones, and pairs at every distance of exponent up to 60 with the smaller's
// bits all ones.
void SumClass(Source& s, std::uint64_t n, Counts& counts) {
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint64_t a = s.Any(), b;
        switch (i & 3) {
        case 0:
            b = a + ((s.rng() % 9) << 8) - (4u << 8);
            break;
        case 1:
            std::tie(a, b) =
                SumOperandsApart(s.rng, static_cast<unsigned>(s.rng() % 61), (s.rng() & 1) != 0);
            if (s.rng() & 1) std::swap(a, b);
            break;
        default:
            b = s.Any();
        }
        const Held ha{Real6WordToDouble(a)}, hb{Real6WordToDouble(b)};
        const struct {
            const char* name;
            Outcome fast, definition;
        } checks[] = {
            {"sum", Run([&] { return HeldWord(HeldAdd(ha, hb)); }),
             Run([&] { return Real6AddWords(a, b); })},
            {"difference", Run([&] { return HeldWord(HeldSub(ha, hb)); }),
             Run([&] { return Real6AddWords(a, b ^ Real6SignBit); })},
            {"|difference|", Run([&] { return HeldWord(HeldSubMagnitude(ha, hb)); }),
             Run([&] { return Real6AddWords(a, b ^ Real6SignBit) & ~Real6SignBit; })},
            {"product", Run([&] { return HeldWord(HeldMul(ha, hb)); }),
             Run([&] { return Real6MulWords(a, b); })},
            {"sum near", Run([&] { return HeldWord(HeldAddNear(ha, hb)); }),
             Run([&] { return Real6AddWords(a, b); })},
            {"|difference| near", Run([&] { return HeldWord(HeldSubMagnitudeNear(ha, hb)); }),
             Run([&] { return Real6AddWords(a, b ^ Real6SignBit) & ~Real6SignBit; })},
        };
        for (const auto& check : checks)
            if (!(check.fast == check.definition))
                Mismatch(counts, check.name, a, b, 0, 0, check.fast, check.definition);
    }
    counts.compared += n;
}

// |b*x - c| as the orbit takes it: the double product goes into the held
// difference untruncated. c near the product, at every distance of exponent
// from it up to 45 either side, or anywhere.
void RadicandClass(Source& s, std::uint64_t n, Counts& counts) {
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t b = (i & 1) ? s.Word(100, 150) : s.Word(1, 255);
        const std::uint64_t x = (i & 1) ? s.Word(100, 150) : s.Word(1, 255);
        const Outcome product = Run([&] { return Real6MulWords(b, x); });
        const int e = static_cast<int>(product.word & 0xFF) + static_cast<int>(s.rng() % 91) - 45;
        const std::uint64_t c = (i & 6) == 0   ? product.word + ((s.rng() % 9) << 8) - (4u << 8)
                                : (i & 6) == 2 ? s.Any()
                                               : Word(static_cast<unsigned>(std::clamp(e, 1, 255)),
                                                      RandomFraction(s.rng), (s.rng() & 1) != 0);
        const auto held = [&] {
            return Held{
                HeldProductUntruncated(Held{Real6WordToDouble(b)}, Held{Real6WordToDouble(x)})};
        };
        const Outcome fast =
            Run([&] { return HeldWord(HeldSubMagnitude(held(), Held{Real6WordToDouble(c)})); });
        const Outcome fastNear =
            Run([&] { return HeldWord(HeldSubMagnitudeNear(held(), Held{Real6WordToDouble(c)})); });
        const Outcome definition = Run(
            [&] { return Real6AddWords(Real6MulWords(b, x), c ^ Real6SignBit) & ~Real6SignBit; });
        if (!(fast == definition)) Mismatch(counts, "|b*x - c|", b, x, c, 0, fast, definition);
        if (!(fastNear == definition))
            Mismatch(counts, "|b*x - c| near", b, x, c, 0, fastNear, definition);
    }
    counts.compared += n;
}

// Orbits from the origin with random parameters, the held steps of each
// build against its definition, a fresh orbit every 100000 steps or after a
// fault.
void OrbitClass(Source& s, std::uint64_t n, Counts& counts, bool coprocessor) {
    std::uint64_t done = 0;
    while (done < n) {
        const Real6 a = Real6FromWord(s.Word(115, 135)), b = Real6FromWord(s.Word(115, 135)),
                    c = Real6FromWord(s.Word(115, 135));
        Real6 x = Real6Zero, y = Real6Zero;
        for (int step = 0; step < 100000 && done < n; ++step, ++done) {
            const NewXInput in{x, y, b, c};
            const Outcome fast = Run([&] {
                return Real6Word(coprocessor ? CoprocessorNewXFast(in) : SoftwareNewXFast(in));
            });
            const Outcome definition = Run([&] {
                return Real6Word(coprocessor ? CoprocessorNewXDefinition(in)
                                             : SoftwareNewXDefinition(in));
            });
            if (!(fast == definition))
                Mismatch(counts, "orbit new x", Real6Word(x), Real6Word(y), Real6Word(b),
                         Real6Word(c), fast, definition);
            const Outcome fastY = Run([&] { return HeldWord(HeldSub(HeldOf(a), HeldOf(x))); });
            const Outcome definitionY = Run([&] { return Real6Word(Real6Sub(a, x)); });
            if (!(fastY == definitionY))
                Mismatch(counts, "orbit new y", Real6Word(a), Real6Word(x), 0, 0, fastY,
                         definitionY);
            if (definition.fault != 0 || definitionY.fault != 0) break;
            x = Real6FromWord(definition.word);
            y = Real6FromWord(definitionY.word);
        }
    }
    counts.compared += n;
}

// The pixel conversion, NearestInt32 of a held value, in both builds
// against their word forms: whole numbers and halves between them, and a
// few units of the last place either side, of every size up to 2^32 (with
// the edges where the held form gives way to the word form, 2^30, and where
// the conversion fails, 2^31, a quarter of the time), of both signs, and
// random values of the pictures' sizes and beyond.
void PixelClass(Source& s, std::uint64_t n, Counts& counts) {
    constexpr std::uint64_t Edges[] = {0,
                                       1,
                                       (std::uint64_t{1} << 30) - 1,
                                       std::uint64_t{1} << 30,
                                       (std::uint64_t{1} << 31) - 1,
                                       std::uint64_t{1} << 31,
                                       (std::uint64_t{1} << 31) + 1};
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t sign = (s.rng() & 1) ? Real6SignBit : 0;
        std::uint64_t w;
        if ((i & 3) != 3) {
            // n or n + 1/2 as (2n + half) / 2, scaled to 40 bits, moved by
            // d units of its last place.
            const bool half = (i & 3) != 0;
            counts.Made(half ? "halves" : "whole numbers", true);
            std::uint64_t whole;
            if ((s.rng() & 3) == 0) {
                whole = Edges[s.rng() % std::size(Edges)];
            } else {
                const unsigned bits = static_cast<unsigned>(s.rng() % 32) + 1;
                whole = (std::uint64_t{1} << (bits - 1)) |
                        (s.rng() & ((std::uint64_t{1} << (bits - 1)) - 1));
            }
            const std::uint64_t twice = 2 * whole + (half ? 1 : 0);
            const auto d = static_cast<std::int64_t>(s.rng() % 9) - 4;
            if (twice == 0) {
                w = d <= 0 ? 0 : s.Word(1, 128, false) | sign; // zero, or far below 1
            } else {
                const unsigned shift = 40 - static_cast<unsigned>(std::bit_width(twice));
                std::uint64_t magnitude = (twice << shift) + static_cast<std::uint64_t>(d);
                if ((magnitude >> 40) != 0)
                    magnitude = (twice << shift) - static_cast<std::uint64_t>(d);
                w = Real6NormalisedWord(sign, magnitude, shift + 1);
            }
        } else {
            w = s.Word(100, 165);
        }
        const Real6 v = Real6FromWord(w);
        const Held held = HeldOf(v);
        const auto word = [](std::int32_t value) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
        };
        const Outcome software[] = {Run([&] { return word(software::HeldNearestInt32(held)); }),
                                    Run([&] { return word(software::NearestInt32(v)); })};
        const Outcome coprocessor[] = {
            Run([&] { return word(coprocessor::HeldNearestInt32(held)); }),
            Run([&] { return word(coprocessor::NearestInt32(v)); })};
        if (!(software[0] == software[1]))
            Mismatch(counts, "scatter pixel", w, 0, 0, 0, software[0], software[1]);
        if (!(coprocessor[0] == coprocessor[1]))
            Mismatch(counts, "scatter87 pixel", w, 0, 0, 0, coprocessor[0], coprocessor[1]);
    }
    counts.compared += n;
}

// A construction and the share of the inputs asked of it that it must
// build: the shares it builds are in docs/verification.md, and a class
// whose construction builds less fails.
struct Built {
    std::string name;
    double share;
};

std::vector<Built> NewXConstructions(bool coprocessor) {
    std::vector<Built> list = {{"y near the root", 0.8}};
    for (int depth = -2; depth <= 15; ++depth)
        list.push_back({MidpointConstruction(depth), 0.7});
    if (!coprocessor) list.push_back({"y at each distance from the root", 0.95});
    return list;
}

struct RandomClass {
    const char* name;
    const char* what;
    std::function<void(Source&, std::uint64_t, Counts&)> run;
    std::vector<Built> constructions;
};

const RandomClass Classes[] = {
    {"root-random",
     "the Real6 root on random and constructed inputs",
     RootClass,
     {{"exact squares", 1}, {"cell edges", 1}}},
    {"newx", "the software build's new x",
     [](Source& s, std::uint64_t n, Counts& c) { NewXClass(s, n, c, false); },
     NewXConstructions(false)},
    {"newx87", "the coprocessor build's fused new x",
     [](Source& s, std::uint64_t n, Counts& c) { NewXClass(s, n, c, true); },
     NewXConstructions(true)},
    {"sum", "held sums, differences and products", SumClass, {}},
    {"radicand", "|b*x - c| with the untruncated product", RadicandClass, {}},
    {"orbit",
     "software orbit steps from the origin",
     [](Source& s, std::uint64_t n, Counts& c) { OrbitClass(s, n, c, false); },
     {}},
    {"orbit87",
     "coprocessor orbit steps from the origin",
     [](Source& s, std::uint64_t n, Counts& c) { OrbitClass(s, n, c, true); },
     {}},
    {"pixel", "both builds' pixel conversion", PixelClass, {{"halves", 1}, {"whole numbers", 1}}},
};

int RunRandomClasses(const std::string& which, std::uint64_t total, unsigned threads) {
    bool any = false, failed = false;
    for (const RandomClass& c : Classes) {
        if (which != "all" && which != c.name) continue;
        any = true;
        Counts counts;
        for (const Built& construction : c.constructions)
            counts.constructions.try_emplace(construction.name);
        const auto start = Clock::now();
        OnThreads(threads, std::hash<std::string>{}(c.name), total,
                  [&](Source& s, std::uint64_t n) { c.run(s, n, counts); });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-9s %-52s %12llu compared %6llu mismatches  %.1f s\n", c.name, c.what,
                    static_cast<unsigned long long>(counts.compared.load()),
                    static_cast<unsigned long long>(counts.mismatches.load()), seconds);
        failed = failed || counts.mismatches.load() != 0;
        for (const Built& construction : c.constructions) {
            const Tally& tally = counts.constructions.at(construction.name);
            const std::uint64_t asked = tally.asked.load(), built = tally.built.load();
            const bool few =
                static_cast<double>(built) < construction.share * static_cast<double>(asked);
            std::printf(
                "          built %10llu of %10llu (%5.1f %%): %s%s\n",
                static_cast<unsigned long long>(built), static_cast<unsigned long long>(asked),
                asked == 0 ? 0.0 : 100.0 * static_cast<double>(built) / static_cast<double>(asked),
                construction.name.c_str(), few ? " (too few: the class fails)" : "");
            failed = failed || few;
        }
        std::fflush(stdout);
    }
    if (!any) Usage();
    return failed ? 1 : 0;
}

// ----------------------------------------------------- the root enumeration

// The space: chunk c holds 2^ChunkBits fractions of the exponent parity
// c & 1; its block of fractions is c >> 1 with its 15 bits reversed, so that
// the chunks done at any time are spread over every cell of the table.
constexpr unsigned ChunkBits = 24;
constexpr std::uint32_t Blocks = std::uint32_t{1} << (39 - ChunkBits);
constexpr std::uint32_t Chunks = 2 * Blocks;

std::uint64_t ChunkFirstFraction(std::uint32_t chunk) {
    std::uint32_t block = chunk >> 1, reversed = 0;
    for (unsigned bit = 0; bit < 39 - ChunkBits; ++bit, block >>= 1)
        reversed = (reversed << 1) | (block & 1);
    return std::uint64_t{reversed} << ChunkBits;
}

// The root's table as the fast root reads it, its cell bits and lowest
// spare value included: FNV-1a over them, as 16 hex digits.
std::string RootTableDigest() {
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto add = [&](unsigned value) {
        for (int byte = 0; byte < 2; ++byte, value >>= 8) {
            hash ^= value & 0xFF;
            hash *= 0x100000001B3u;
        }
    };
    add(software::SquareRootCellBits);
    add(software::SquareRootLowestSpare);
    for (const std::uint16_t count : software::SquareRootFastLimits.count)
        add(count);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

struct Checkpoint {
    std::vector<bool> done = std::vector<bool>(Chunks, false);
    std::uint64_t inputs = 0, mismatches = 0;
    double seconds = 0;
    std::vector<std::string> mismatchLines;
    // What the record was made by: the digests of the root's table and of
    // its code when the first chunk was compared.
    std::string table = RootTableDigest(), code = RootCodeDigest;

    std::uint32_t DoneCount() const {
        return static_cast<std::uint32_t>(std::count(done.begin(), done.end(), true));
    }
};

// The file: "key value" lines; `done` lists the finished chunks as ranges.
bool ReadCheckpoint(const std::string& path, Checkpoint& checkpoint) {
    std::ifstream in(path);
    if (!in) return false;
    checkpoint.table.clear();
    checkpoint.code.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "inputs")
            fields >> checkpoint.inputs;
        else if (key == "mismatches")
            fields >> checkpoint.mismatches;
        else if (key == "seconds")
            fields >> checkpoint.seconds;
        else if (key == "mismatch")
            checkpoint.mismatchLines.push_back(line);
        else if (key == "table")
            fields >> checkpoint.table;
        else if (key == "code")
            fields >> checkpoint.code;
        else if (key == "done") {
            std::string range;
            while (fields >> range) {
                unsigned long first = 0, last = 0;
                const std::size_t dash = range.find('-');
                first = std::stoul(range.substr(0, dash));
                last = dash == std::string::npos ? first : std::stoul(range.substr(dash + 1));
                for (unsigned long c = first; c <= last && c < Chunks; ++c)
                    checkpoint.done[c] = true;
            }
        }
    }
    return true;
}

void WriteCheckpoint(const std::string& path, const Checkpoint& checkpoint) {
    std::ostringstream out;
    const std::uint32_t done = checkpoint.DoneCount();
    out << "# The Real6 root compared with its definition on every input: both\n"
           "# exponent parities with every fraction, in "
        << Chunks << " chunks of 2^" << ChunkBits
        << " inputs.\n# Resumed by ./go verify root; written by fast_forms_verify. The\n"
           "# record holds for the root's table and code (the definitions that\n"
           "# tests/verify/root_code.txt names) whose digests are these, and is\n"
           "# started again for any others.\n";
    out << "table " << checkpoint.table << "\n";
    out << "code " << checkpoint.code << "\n";
    out << "chunks_done " << done << " of " << Chunks << (done == Chunks ? " complete" : "")
        << "\n";
    out << "inputs " << checkpoint.inputs << "\n";
    out << "mismatches " << checkpoint.mismatches << "\n";
    out << "seconds " << static_cast<std::uint64_t>(checkpoint.seconds) << "\n";
    for (const std::string& line : checkpoint.mismatchLines)
        out << line << "\n";
    out << "done";
    for (std::uint32_t c = 0; c < Chunks;) {
        if (!checkpoint.done[c]) {
            ++c;
            continue;
        }
        std::uint32_t last = c;
        while (last + 1 < Chunks && checkpoint.done[last + 1])
            ++last;
        out << ' ' << c;
        if (last != c) out << '-' << last;
        c = last + 1;
    }
    out << "\n";
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << out.str();
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return;
        }
    }
    std::rename(temporary.c_str(), path.c_str());
}

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void RequestStop(int) {
    stopRequested = 1;
}

// The inputs of one chunk: every fraction of its block at the exponent
// byte 128 + parity, and the block's first and last 64 fractions at the
// exponent extremes of that parity (the same results scaled: the check
// that the range's ends hold nothing else). Returns the mismatches.
std::uint64_t RunChunk(std::uint32_t chunk, std::uint64_t& compared,
                       std::vector<std::string>& lines) {
    const unsigned parity = chunk & 1;
    const std::uint64_t first = ChunkFirstFraction(chunk);
    const std::uint64_t count = std::uint64_t{1} << ChunkBits;
    std::uint64_t mismatches = 0;
    const auto compare = [&](std::uint64_t w) {
        const std::uint64_t fast = RootFast(w), definition = RootDefinition(w);
        if (fast != definition) {
            ++mismatches;
            char line[96];
            std::snprintf(line, sizeof line, "mismatch %012llX fast %012llX definition %012llX",
                          static_cast<unsigned long long>(w), static_cast<unsigned long long>(fast),
                          static_cast<unsigned long long>(definition));
            lines.push_back(line);
        }
    };
    const unsigned exponent = 128 + parity;
    for (std::uint64_t f = first; f < first + count; ++f)
        compare(Word(exponent, f));
    compared = count;
    for (const unsigned end : {2 + parity, 254 + parity}) {
        if (end > 255) continue;
        for (std::uint64_t i = 0; i < 64; ++i) {
            compare(Word(end, first + i));
            compare(Word(end, first + count - 1 - i));
        }
    }
    return mismatches;
}

int RunRootEnumeration(const std::string& path, unsigned threads, double limitSeconds,
                       std::uint32_t chunkLimit) {
    Checkpoint checkpoint;
    const bool read = ReadCheckpoint(path, checkpoint);
    if (read && (checkpoint.table != RootTableDigest() || checkpoint.code != RootCodeDigest)) {
        std::printf("%s is the record of another root (table %s, code %s; this build's %s, %s): "
                    "starting again\n",
                    path.c_str(), checkpoint.table.empty() ? "-" : checkpoint.table.c_str(),
                    checkpoint.code.empty() ? "-" : checkpoint.code.substr(0, 16).c_str(),
                    RootTableDigest().c_str(), std::string(RootCodeDigest).substr(0, 16).c_str());
        checkpoint = Checkpoint{};
    } else if (read)
        std::printf("resuming from %s: %u of %u chunks done, %llu inputs, %llu mismatches\n",
                    path.c_str(), checkpoint.DoneCount(), Chunks,
                    static_cast<unsigned long long>(checkpoint.inputs),
                    static_cast<unsigned long long>(checkpoint.mismatches));
    else
        std::printf("starting %s: %u chunks of 2^%u inputs\n", path.c_str(), Chunks, ChunkBits);
    std::fflush(stdout);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    std::mutex lock;
    std::uint32_t next = 0, taken = 0;
    const double earlier = checkpoint.seconds;
    const auto start = Clock::now();
    auto lastWrite = start, lastReport = start;
    std::uint64_t inputsAtStart = checkpoint.inputs;
    const auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto worker = [&] {
        for (;;) {
            std::uint32_t chunk;
            {
                const std::lock_guard<std::mutex> guard(lock);
                while (next < Chunks && checkpoint.done[next])
                    ++next;
                if (next >= Chunks || stopRequested ||
                    (limitSeconds > 0 && elapsed() > limitSeconds) ||
                    (chunkLimit > 0 && taken >= chunkLimit))
                    return;
                chunk = next++;
                ++taken;
            }
            std::uint64_t compared = 0;
            std::vector<std::string> lines;
            const std::uint64_t mismatches = RunChunk(chunk, compared, lines);
            const std::lock_guard<std::mutex> guard(lock);
            checkpoint.done[chunk] = true;
            checkpoint.inputs += compared;
            checkpoint.mismatches += mismatches;
            for (const std::string& line : lines) {
                std::printf("%s\n", line.c_str());
                if (checkpoint.mismatchLines.size() < 100) checkpoint.mismatchLines.push_back(line);
            }
            const auto now = Clock::now();
            checkpoint.seconds = earlier + elapsed();
            if (now - lastWrite > std::chrono::seconds(60)) {
                WriteCheckpoint(path, checkpoint);
                lastWrite = now;
            }
            if (now - lastReport > std::chrono::seconds(30)) {
                const double rate =
                    static_cast<double>(checkpoint.inputs - inputsAtStart) / elapsed();
                const std::uint32_t done = checkpoint.DoneCount();
                const double left = static_cast<double>(Chunks - done) * (1u << ChunkBits) / rate;
                std::printf("%u of %u chunks (%.3f %%), %llu inputs, %llu mismatches, %.1f M/s, "
                            "about %.1f h to go\n",
                            done, Chunks, 100.0 * done / Chunks,
                            static_cast<unsigned long long>(checkpoint.inputs),
                            static_cast<unsigned long long>(checkpoint.mismatches), rate / 1e6,
                            left / 3600);
                std::fflush(stdout);
                lastReport = now;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& thread : pool)
        thread.join();
    checkpoint.seconds = earlier + elapsed();
    WriteCheckpoint(path, checkpoint);
    const std::uint32_t done = checkpoint.DoneCount();
    std::printf("%s: %u of %u chunks, %llu inputs, %llu mismatches, %.0f s in all%s\n",
                path.c_str(), done, Chunks, static_cast<unsigned long long>(checkpoint.inputs),
                static_cast<unsigned long long>(checkpoint.mismatches), checkpoint.seconds,
                done == Chunks ? ": every input compared" : " (stopped; run again to go on)");
    return checkpoint.mismatches != 0 ? 1 : 0;
}

// Chunks of the enumeration drawn at random from `seed`, and the edges of
// every cell of the table: its first 2^15 and last 2^10 fractions of each
// parity, where the settled range's bound is tightest and where it changes.
// For the tests: a changed table or fast root shows here in seconds.
int RunRootSample(std::uint32_t chunkCount, std::uint64_t seed, unsigned threads) {
    std::mt19937_64 rng(seed);
    std::set<std::uint32_t> drawn;
    while (drawn.size() < std::min(chunkCount, Chunks))
        drawn.insert(static_cast<std::uint32_t>(rng() % Chunks));
    const std::vector<std::uint32_t> chunks(drawn.begin(), drawn.end());
    std::printf("root-sample: seed %llu (fast_forms_verify root-sample --chunks %u --seed %llu, "
                "or SCATTER_ROOT_SEED=%llu), chunks",
                static_cast<unsigned long long>(seed), chunkCount,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    for (const std::uint32_t chunk : chunks)
        std::printf(" %u", chunk);
    std::printf("\n");
    std::fflush(stdout);

    constexpr std::uint64_t First = 1u << 15, Last = 1u << 10;
    const std::size_t jobs = chunks.size() + 2 * Cells;
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> compared{0}, mismatches{0};
    std::vector<std::string> lines;
    const auto worker = [&] {
        for (std::size_t job; (job = next++) < jobs;) {
            std::uint64_t count = 0, found = 0;
            std::vector<std::string> mine;
            if (job < chunks.size()) {
                found = RunChunk(chunks[job], count, mine);
            } else {
                const auto index = static_cast<unsigned>(job - chunks.size());
                const unsigned parity = index / Cells, cell = index % Cells;
                const std::uint64_t start = std::uint64_t{cell} << CellShift;
                const std::uint64_t end = start + (std::uint64_t{1} << CellShift);
                for (const auto& [from, to] : {std::pair{start, start + First}, {end - Last, end}})
                    for (std::uint64_t f = from; f < to; ++f) {
                        const std::uint64_t w = Word(128 + parity, f);
                        ++count;
                        const std::uint64_t fast = RootFast(w), definition = RootDefinition(w);
                        if (fast == definition) continue;
                        ++found;
                        char line[96];
                        std::snprintf(line, sizeof line,
                                      "mismatch %012llX fast %012llX definition %012llX",
                                      static_cast<unsigned long long>(w),
                                      static_cast<unsigned long long>(fast),
                                      static_cast<unsigned long long>(definition));
                        mine.push_back(line);
                    }
            }
            compared += count;
            mismatches += found;
            const std::lock_guard<std::mutex> lock(printing);
            for (const std::string& line : mine)
                if (lines.size() < 10) lines.push_back(line);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& thread : pool)
        thread.join();
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    std::printf("root-sample: %zu chunks and the edges of %u cells, %llu inputs, %llu mismatches\n",
                chunks.size(), 2 * Cells, static_cast<unsigned long long>(compared.load()),
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() != 0 ? 1 : 0;
}

// ------------------------------------------------------- the root's margins

// For each cell, from its start on, `perCell` fractions at the cell's
// parity: those whose double root's spare bits lie 1 to 3 past the settled
// range and where the definition departs from the truncated double root.
// Prints the first such input per cell and distance.
int RunRootMargins(std::uint64_t perCell, unsigned threads) {
    std::vector<std::string> found(2 * Cells);
    std::atomic<unsigned> nextCell{0};
    const auto worker = [&] {
        for (unsigned index; (index = nextCell++) < 2 * Cells;) {
            const unsigned parity = index / Cells, cell = index % Cells;
            const unsigned settledTop =
                software::SquareRootLowestSpare + CellCount(parity, cell) - 1;
            bool seen[4] = {};
            std::string text;
            for (std::uint64_t i = 0; i < perCell; ++i) {
                const std::uint64_t w = Word(128 + parity, (std::uint64_t{cell} << CellShift) + i);
                const unsigned spare = RootSpare(w);
                if (spare <= settledTop || spare > settledTop + 3 || seen[spare - settledTop])
                    continue;
                if (!RootDeparts(w)) continue;
                seen[spare - settledTop] = true;
                char line[80];
                std::snprintf(line, sizeof line, "    {0x%012llXu, %u}, // cell %u, parity %u\n",
                              static_cast<unsigned long long>(w), spare - settledTop, cell, parity);
                text += line;
            }
            found[index] = text;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& thread : pool)
        thread.join();
    unsigned cells = 0;
    for (const std::string& text : found) {
        std::fputs(text.c_str(), stdout);
        cells += text.empty() ? 0u : 1u;
    }
    std::printf("// %u of %u cells have such an input within %llu fractions of their start\n",
                cells, 2 * Cells, static_cast<unsigned long long>(perCell));
    return 0;
}

// Every input whose double root's spare bits lie exactly one past the top
// of its cell's settled range, chunk by chunk as the root enumeration takes
// them: whether the definition departs from the truncated double root
// there, which a table bound raised by one would get wrong. Stops after
// `limitSeconds` (0: at the end).
int RunRootSlack(unsigned threads, double limitSeconds) {
    std::atomic<std::uint32_t> next{0};
    std::atomic<std::uint64_t> chunks{0}, onePast{0}, departures{0};
    const auto start = Clock::now();
    const auto worker = [&] {
        for (std::uint32_t chunk; (chunk = next++) < Chunks;) {
            if (stopRequested ||
                (limitSeconds > 0 &&
                 std::chrono::duration<double>(Clock::now() - start).count() > limitSeconds))
                return;
            const unsigned parity = chunk & 1;
            const std::uint64_t first = ChunkFirstFraction(chunk);
            const unsigned cell = static_cast<unsigned>(first >> CellShift);
            const unsigned past = software::SquareRootLowestSpare + CellCount(parity, cell);
            std::uint64_t found = 0, departed = 0;
            for (std::uint64_t f = first; f < first + (std::uint64_t{1} << ChunkBits); ++f) {
                const std::uint64_t w = Word(128 + parity, f);
                if (RootSpare(w) != past) continue;
                ++found;
                if (RootDeparts(w)) {
                    ++departed;
                    const std::lock_guard<std::mutex> lock(printing);
                    std::printf("departs one past: %012llX\n", static_cast<unsigned long long>(w));
                }
            }
            onePast += found;
            departures += departed;
            ++chunks;
        }
    };
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& thread : pool)
        thread.join();
    std::printf("%llu of %u chunks (%llu inputs): %llu one past the settled range, %llu of them "
                "departing, %.0f s\n",
                static_cast<unsigned long long>(chunks.load()), Chunks,
                static_cast<unsigned long long>(chunks.load() << ChunkBits),
                static_cast<unsigned long long>(onePast.load()),
                static_cast<unsigned long long>(departures.load()),
                std::chrono::duration<double>(Clock::now() - start).count());
    return departures.load() != 0 ? 1 : 0;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: fast_forms_verify CLASS|all [MILLIONS] [--threads N]\n"
                 "       fast_forms_verify root [--checkpoint FILE] [--threads N] [--seconds S] "
                 "[--chunks N]\n"
                 "       fast_forms_verify root-margins [MILLIONS] [--threads N]\n"
                 "       fast_forms_verify root-slack [--threads N] [--seconds S]\n"
                 "       fast_forms_verify root-sample [--chunks N] [--seed S] [--threads N]\n"
                 "       fast_forms_verify root-digest\n"
                 "classes:\n");
    for (const RandomClass& c : Classes)
        std::fprintf(stderr, "  %-9s %s\n", c.name, c.what);
    std::exit(2);
}

// The cores this process may run on: its affinity mask (taskset, a
// container's CPU set), not the machine's count.
unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t Number(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value == 0) Usage();
    return value;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) Usage();
    const std::string which = argv[1];
    unsigned threads = UsableCores();
    std::string checkpoint = "root.checkpoint";
    double seconds = 0;
    std::uint32_t chunks = 0;
    std::optional<std::uint64_t> seed;
    if (const char* text = std::getenv("SCATTER_ROOT_SEED"); text != nullptr && *text != '\0')
        seed = std::strtoull(text, nullptr, 10);
    std::uint64_t millions = 20;
    bool millionsGiven = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc)
            threads = static_cast<unsigned>(Number(argv[++i]));
        else if (arg == "--checkpoint" && i + 1 < argc)
            checkpoint = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = static_cast<double>(Number(argv[++i]));
        else if (arg == "--chunks" && i + 1 < argc)
            chunks = static_cast<std::uint32_t>(Number(argv[++i]));
        else if (arg == "--seed" && i + 1 < argc)
            seed = Number(argv[++i]);
        else if (!millionsGiven && !arg.empty() && arg[0] != '-') {
            millions = Number(argv[i]);
            millionsGiven = true;
        } else
            Usage();
    }
    if (which == "root") {
        if (millionsGiven) Usage();
        return RunRootEnumeration(checkpoint, threads, seconds, chunks);
    }
    if (which == "root-slack") return RunRootSlack(threads, seconds);
    if (which == "root-sample") {
        if (millionsGiven) Usage();
        return RunRootSample(chunks > 0 ? chunks : 4, seed ? *seed : std::random_device{}(),
                             threads);
    }
    if (which == "root-digest") {
        std::printf("table %s\ncode %s\n", RootTableDigest().c_str(), RootCodeDigest);
        return 0;
    }
    if (which == "root-margins")
        return RunRootMargins(millionsGiven ? millions * 1000000 : 1u << 22, threads);
    if (which != "all" && std::none_of(std::begin(Classes), std::end(Classes),
                                       [&](const RandomClass& c) { return which == c.name; })) {
        std::fprintf(stderr, "no class '%s'\n", which.c_str());
        Usage();
    }
    std::printf("%u threads, %llu million inputs per class\n", threads,
                static_cast<unsigned long long>(millions));
    return RunRandomClasses(which, millions * 1000000, threads);
}
