// The pass limit from the command line: splitting, conversion and wrap.
#include <string>
#include <vector>

#include "tests/platform_support.h"
#include "viewer/viewer.h"

namespace {

// PassLimit after the program was started with these arguments.
std::int16_t PassLimitFor(std::vector<std::string> arguments) {
    std::vector<char*> argv{const_cast<char*>("scatter")};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    PlatformStart(static_cast<int>(argv.size()), argv.data());
    ReadPassLimit();
    return PassLimit;
}

struct LimitCase {
    const char* argument;
    std::int16_t limit;
};

class CommandLineTest : public PlatformTest {};

TEST_F(CommandLineTest, FirstArgumentGivesThePassLimit) {
    const LimitCase cases[] = {
        {"5", 5},
        {"+5", 5},
        {"005", 5},
        {"-7", 7},
        {"-12", 12},
        {"65548", 12},
        {"0", 0},
        {"-0", 0},
        {"32767", 32767},
        {"32768", -32768},
        {"-32768", -32768},
        {"$8000", -32768},
        {"40000", 25536},
        {"-40000", 25536},
        {"65536", 0},
        {"$10000", 0},
        {"99999", 31073},
        {"100000", 31072},
        {"2147483647", 1},
        {"-1", 1},
        {"$FFFF", 1},
        {"$FFFFFFFF", 1},
        {"2147483648", 0},
        {"-2147483648", 0},
        {"$100000000", 0},
        {"$1F", 31},
        {"$1f", 31},
        {"-$1F", 31},
        {"abc", 0},
        {"12x", 0},
        {"1.5", 0},
        {"1e3", 0},
        {"/5", 0},
        {"$", 0},
        {"+", 0},
        {"-", 0},
        {"+-5", 0},
        {"$-5", 0},
        // Leading zeros cost nothing in hexadecimal; a decimal value that
        // would wrap past 2^32 fails; a byte above 0x20 belongs to the argument.
        {"$00000000FFFFFFFF", 1},
        {"4294967301", 0},
        {"$g", 0},
        {"5\xA0", 0}};
    for (const LimitCase& c : cases)
        EXPECT_EQ(PassLimitFor({c.argument}), c.limit) << "argument \"" << c.argument << '"';
}

TEST_F(CommandLineTest, NoArgumentGivesTwelve) {
    EXPECT_EQ(PassLimitFor({}), 12);
    EXPECT_EQ(PassLimitFor({"   "}), 12);
    EXPECT_EQ(PassLimitFor({"\t", ""}), 12);
}

TEST_F(CommandLineTest, OnlyTheFirstArgumentCountsAndBlanksSeparate) {
    EXPECT_EQ(PassLimitFor({"5", "7"}), 5);
    EXPECT_EQ(PassLimitFor({"5 7"}), 5);
    EXPECT_EQ(PassLimitFor({"   8"}), 8);
    EXPECT_EQ(PassLimitFor({"\t9\t3"}), 9);
    EXPECT_EQ(PassLimitFor({"\x01"
                            "4\x1f"
                            "2"}),
              4);                           // control codes separate too
    EXPECT_EQ(PassLimitFor({"", "6"}), 6);  // the rebuilt line is " 6"
    EXPECT_EQ(PassLimitFor({"x", "6"}), 0); // a failed first argument is not skipped
}

} // namespace
