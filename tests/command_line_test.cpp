// The pass limit from the command line: splitting, conversion and wrap.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/pass_limit_table.h"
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

class CommandLineTest : public PlatformTest {};

TEST_F(CommandLineTest, FirstArgumentGivesThePassLimit) {
    for (const LimitCase& c : DocumentedPassLimits)
        EXPECT_EQ(PassLimitFor({c.argument}), c.limit) << "argument \"" << c.argument << '"';
    const LimitCase more[] = {
        // Leading zeros cost nothing in hexadecimal; a decimal value that
        // would wrap past 2^32 fails; a byte above 0x20 belongs to the argument.
        {"$00000000FFFFFFFF", 1},
        {"4294967301", 0},
        {"$g", 0},
        {"5\xA0", 0}};
    for (const LimitCase& c : more)
        EXPECT_EQ(PassLimitFor({c.argument}), c.limit) << "argument \"" << c.argument << '"';
}

// The conversion tells a failure from a zero: the page checks a pass limit
// with it before it starts a program.
TEST(ReadInt32Test, FailsApartFromZero) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"0", 0},
                 {"-0", 0},
                 {"$0", 0},
                 {"+$7FFFFFFF", 2147483647},
                 {"$80000000", INT32_MIN},
                 {"-2147483647", -2147483647},
                 {"", std::nullopt},
                 {"-", std::nullopt},
                 {"$", std::nullopt},
                 {"2147483648", std::nullopt},
                 {"$100000000", std::nullopt},
                 {"12x", std::nullopt},
                 {" 1", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadInt32(c.text), c.value) << '"' << c.text << '"';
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
