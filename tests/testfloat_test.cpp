// The extended type against the reference vector files: every line's result
// and flags from the raw operations, and the fatal error the checked forms
// report where a line raises an exception the control word enables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arith/coprocessor.h"
#include "arith/extended.h"
#include "tests/extended_testing.h"
#include "tests/fatal_catcher.h"

namespace {

using Fields = std::vector<std::string>;

// Every line of one vector file split into fields; the test fails when the
// file cannot be read or is empty.
std::vector<Fields> ReadVectors(const std::string& name) {
    const std::string path = std::string(SCATTER_TESTFLOAT_DIR) + "/" + name;
    std::ifstream in(path);
    std::vector<Fields> lines;
    // Both failures in this function are non-fatal because ASSERT macros only work in functions
    // that return void. The empty list makes a caller's loop run zero times, so the failure
    // recorded here is what keeps a missing file from passing.
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return lines;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Fields fields;
        std::string word;
        // Extraction splits on any run of whitespace, so the fields carry no spaces or line ends,
        // and a blank line yields no fields and is dropped below.
        while (words >> word)
            fields.push_back(word);
        if (!fields.empty()) lines.push_back(fields);
    }
    if (lines.empty()) ADD_FAILURE() << path << " has no lines";
    return lines;
}

// A bad value marks the test failed but does not stop it: the caller goes on with whatever
// ParseExtended left in v, so a mismatch on the same line may follow from it.
Extended ParseValue(const std::string& text) {
    Extended v{};
    EXPECT_TRUE(ParseExtended(text, v)) << "bad value " << text;
    return v;
}

// strtoul takes the digits with or without a 0x prefix. Text with no hex digits gives 0 without an
// error, which a flags field would then read as no exceptions.
unsigned ParseHex(const std::string& text) {
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 16));
}

// Counts mismatches of one file and reports the first few of them.
struct Mismatches {
    std::string file;
    int count = 0;
    void Report(const Fields& line, const std::string& got) {
        // Each call counts, but only the first ten print. A line that fails both the raw and the
        // checked comparison counts twice, so ten reports may cover as few as five lines.
        if (++count <= 10) {
            std::string text;
            for (const std::string& f : line)
                text += f + " ";
            ADD_FAILURE() << file << ": " << text << "got " << got;
        }
    }
    // Runs when the object leaves scope, also when an ASSERT returns early, and gives the full
    // count including what Report left unprinted. Declare one object per file, inside the loop
    // over files, or the counts run together.
    ~Mismatches() { EXPECT_EQ(count, 0) << file << " mismatching lines"; }
};

// Plain function pointers suffice because the lambdas in the table capture nothing; they wrap the
// operators so that these can be called like the raw functions.
struct BinaryFile {
    const char* name;
    Extended (*raw)(Extended, Extended, unsigned&);
    Extended (*checked)(Extended, Extended);
};

TEST(TestFloatVectors, AddSubMulDiv) {
    const BinaryFile files[] = {
        {"extF80_add.txt", ExtendedAdd, [](Extended a, Extended b) { return a + b; }},
        {"extF80_sub.txt", ExtendedSub, [](Extended a, Extended b) { return a - b; }},
        {"extF80_mul.txt", ExtendedMul, [](Extended a, Extended b) { return a * b; }},
        {"extF80_div.txt", ExtendedDiv, [](Extended a, Extended b) { return a / b; }},
    };
    for (const BinaryFile& file : files) {
        Mismatches bad{file.name};
        for (const Fields& line : ReadVectors(file.name)) {
            // Two operands, the result and the flags. A line of another length ends the whole
            // test, so the files after this one are not read.
            ASSERT_EQ(line.size(), 4u) << file.name;
            const Extended a = ParseValue(line[0]);
            const Extended b = ParseValue(line[1]);
            const Extended expected = ParseValue(line[2]);
            const unsigned expectedFlags = ParseHex(line[3]);
            // Starts at zero for every line, so that nothing raised by an earlier line can reach
            // the comparison.
            unsigned flags = 0;
            const Extended r = file.raw(a, b, flags);
            if (!(r == expected) || flags != expectedFlags)
                bad.Report(line, Hex(r) + " " + FlagsHex(flags));
            // Gives the report below a defined value to print when the operation faults before
            // assigning.
            Extended checked = X(0, 0);
            const int fault = FaultOf([&] { checked = file.checked(a, b); });
            const int expectedFault = FaultOfFlags(expectedFlags);
            // The value counts only when the operation returned. If the expected fault came, the
            // line matches whatever checked holds.
            if (fault != expectedFault || (fault == 0 && !(checked == expected)))
                bad.Report(line, "checked: fault " + std::to_string(fault) + " " + Hex(checked));
        }
    }
}

// One-operand files: `raw` against result and flags, `checked` against the
// fatal error the flags call for (or against no error at all when
// `everythingMasked`) and, where it returns, against the result.
void CheckOneOperandFile(const char* name, Extended (*raw)(Extended, unsigned&),
                         Extended (*checked)(Extended), bool everythingMasked) {
    Mismatches bad{name};
    for (const Fields& line : ReadVectors(name)) {
        // This returns from the helper only, so the calling test still goes on to its next file.
        ASSERT_EQ(line.size(), 3u) << name;
        const Extended a = ParseValue(line[0]);
        const Extended expected = ParseValue(line[1]);
        const unsigned expectedFlags = ParseHex(line[2]);
        unsigned flags = 0;
        const Extended r = raw(a, flags);
        if (!(r == expected) || flags != expectedFlags)
            bad.Report(line, Hex(r) + " " + FlagsHex(flags));
        Extended c = X(0, 0);
        const int fault = FaultOf([&] { c = checked(a); });
        // Masking changes only what the checked form should do; the raw flags above must still
        // match the file.
        const int expectedFault = everythingMasked ? 0 : FaultOfFlags(expectedFlags);
        if (fault != expectedFault || (fault == 0 && !(c == expected)))
            bad.Report(line, "checked: fault " + std::to_string(fault) + " " + Hex(c));
    }
}

TEST(TestFloatVectors, SquareRoot) {
    for (const char* name : {"extF80_sqrt.txt", "extF80_sqrt_level2.txt"})
        CheckOneOperandFile(name, ExtendedSqrt, coprocessor::SquareRoot, false);
}

TEST(TestFloatVectors, RoundToIntegralTowardZero) {
    // WholePart masks every exception: the same value, never a fault.
    for (const char* name : {"extF80_roundToInt.txt", "extF80_roundToInt_level2.txt"})
        CheckOneOperandFile(name, ExtendedRoundToIntTowardZero, coprocessor::WholePart, true);
}

TEST(TestFloatVectors, ToInt32) {
    for (const char* name : {"extF80_to_i32.txt", "extF80_to_i32_level2.txt"}) {
        Mismatches bad{name};
        for (const Fields& line : ReadVectors(name)) {
            ASSERT_EQ(line.size(), 3u) << name;
            const Extended a = ParseValue(line[0]);
            // The field is the 32-bit pattern in hex, so it is read unsigned and then
            // reinterpreted: FFFFFFFE becomes 4294967294 and then -2. Parsing it directly as a
            // signed 32-bit number would put every negative result out of range.
            const auto expected = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(std::strtoul(line[1].c_str(), nullptr, 16)));
            const unsigned expectedFlags = ParseHex(line[2]);
            unsigned flags = 0;
            const std::int32_t r = ExtendedToInt32(a, flags);
            if (r != expected || flags != expectedFlags)
                bad.Report(line, std::to_string(r) + " " + FlagsHex(flags));
            std::int32_t checked = 0;
            const int fault = FaultOf([&] { checked = coprocessor::NearestInt32(a); });
            if (fault != FaultOfFlags(expectedFlags) || (fault == 0 && checked != expected))
                bad.Report(line, "checked: fault " + std::to_string(fault) + " " +
                                     std::to_string(checked));
        }
    }
}

// Only the raw comparisons are tested here, on result and flags; no checked form is run.
TEST(TestFloatVectors, Comparisons) {
    const struct {
        const char* name;
        bool (*compare)(Extended, Extended, unsigned&);
    } files[] = {{"extF80_lt.txt", ExtendedLess}, {"extF80_eq.txt", ExtendedEqual}};
    for (const auto& file : files) {
        Mismatches bad{file.name};
        for (const Fields& line : ReadVectors(file.name)) {
            ASSERT_EQ(line.size(), 4u) << file.name;
            const Extended a = ParseValue(line[0]);
            const Extended b = ParseValue(line[1]);
            // Any text other than exactly 1 reads as false.
            const bool expected = line[2] == "1";
            const unsigned expectedFlags = ParseHex(line[3]);
            unsigned flags = 0;
            const bool r = file.compare(a, b, flags);
            if (r != expected || flags != expectedFlags)
                bad.Report(line, std::to_string(r) + " " + FlagsHex(flags));
        }
    }
}

} // namespace
