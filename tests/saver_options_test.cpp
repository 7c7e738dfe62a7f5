// The savers' command line and environment, and the window each must use.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/adapters.h"
#include "platform/quoted.h"
#include "tools/saver_options.h"

namespace {

// Hands argument lists and a daemon window string to ParseSaverOptions, then checks both the
// SaverOptions it fills in and the text it returns, where an empty string means success. Accepted
// inputs are compared with the display target and window they must lead to. Refused inputs must
// give a non-empty error that stays on one line. Two parameter tables carry most cases, so a new
// one usually needs just a row. The remaining tests cover the defaults, the escaping of values in
// messages, and the usage text.
struct TargetCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* daemonWindow; // XSCREENSAVER_WINDOW, or null when not set
    SaverTarget target;
    unsigned long window;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of TargetCase. Without it a failure would show the raw bytes of the struct in
// place of the case's name.
void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

class SaverWindow : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SaverWindow, IsTheOneTheCommandLineAndEnvironmentName) {
    const TargetCase& c = GetParam();
    SaverOptions options;
    // These are EXPECTs, so after a refused input the test still reports which target and window
    // were left in the options.
    EXPECT_EQ(ParseSaverOptions(c.args, c.daemonWindow, options), "");
    EXPECT_EQ(options.display.target, c.target);
    EXPECT_EQ(options.display.window, c.window);
}

// The rows fix an order of precedence: an explicit window id wins over the daemon's window, which
// wins over -root, and with none of them the saver is a preview. An empty variable counts as one
// that is not set. The expected window is 0 unless the target is Window. The case name becomes
// part of the test's name, so it must be unique and contain no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Saver, SaverWindow,
    ::testing::Values(
        TargetCase{"NothingGivenPreview", {}, nullptr, SaverTarget::Preview, 0},
        TargetCase{"EmptyVariablePreview", {}, "", SaverTarget::Preview, 0},
        TargetCase{"DaemonWindowDecimal", {}, "4194311", SaverTarget::Window, 4194311},
        TargetCase{"DaemonWindowHex", {}, "0x400007", SaverTarget::Window, 0x400007},
        // Blanks around an id (spaces, tabs, a line end) are not part of it.
        TargetCase{"DaemonWindowBlanksAround", {}, " \t0X400007\n", SaverTarget::Window, 0x400007},
        TargetCase{"WindowIdBlanksAround",
                   {"-window-id", "\t0x1e00003 "},
                   nullptr,
                   SaverTarget::Window,
                   0x1e00003},
        TargetCase{"Root", {"-root"}, nullptr, SaverTarget::Root, 0},
        TargetCase{"RootTwoDashes", {"--root"}, nullptr, SaverTarget::Root, 0},
        // The daemon's window is the root it means.
        TargetCase{"RootWithDaemonWindow", {"-root"}, "0x400007", SaverTarget::Window, 0x400007},
        TargetCase{
            "WindowId", {"-window-id", "0x1e00003"}, nullptr, SaverTarget::Window, 0x1e00003},
        TargetCase{"WindowIdTwoDashes",
                   {"--window-id", "31457283"},
                   nullptr,
                   SaverTarget::Window,
                   31457283},
        TargetCase{"WindowIdBeatsDaemonWindow",
                   {"-window-id", "0x1e00003"},
                   "0x400007",
                   SaverTarget::Window,
                   0x1e00003},
        TargetCase{"WindowIdAndRoot",
                   {"-root", "-window-id", "0x1e00003"},
                   nullptr,
                   SaverTarget::Window,
                   0x1e00003},
        TargetCase{"LastWindowIdCounts",
                   {"-window-id", "5", "-window-id", "6"},
                   nullptr,
                   SaverTarget::Window,
                   6},
        TargetCase{
            "HighestId", {"-window-id", "0xFFFFFFFF"}, nullptr, SaverTarget::Window, 0xFFFFFFFFul}),
    [](const auto& test) { return std::string(test.param.name); });

// Both parses write to the same object: the first shows the defaults, the second that given values
// replace them. -passes appears twice, so 32767 rather than 40 also shows that the last value
// counts.
TEST(SaverOptions, PassesPaceAndAdapter) {
    SaverOptions options;
    const std::vector<std::string_view> none;
    ASSERT_EQ(ParseSaverOptions(none, nullptr, options), "");
    EXPECT_EQ(options.passes, 12);
    // Pace and adapter are optionals that stay empty when not given, so "not given" remains
    // distinct from every real value.
    EXPECT_FALSE(options.display.pace.has_value());
    EXPECT_FALSE(options.display.adapter.has_value());
    const std::vector<std::string_view> args = {"-passes", "40",    "--pace",  "20000", "-adapter",
                                                "ega",     "-root", "-passes", "32767"};
    ASSERT_EQ(ParseSaverOptions(args, nullptr, options), "");
    EXPECT_EQ(options.passes, 32767);
    // An empty optional never equals a plain value, so this also proves that a pace was stored.
    EXPECT_EQ(options.display.pace, 20000u);
    EXPECT_EQ(options.display.adapter, FindAdapter("ega"));
    EXPECT_EQ(options.display.target, SaverTarget::Root);
}

// The pair is the argument list and the daemon's window, null when the variable is not set.
class BadSaverOptions
    : public ::testing::TestWithParam<std::pair<std::vector<std::string_view>, const char*>> {};

// A bad option or value, or a bad daemon window, is an error naming it.
TEST_P(BadSaverOptions, AreRefusedWithTheReason) {
    const auto& [args, daemonWindow] = GetParam();
    SaverOptions options;
    const std::string error = ParseSaverOptions(args, daemonWindow, options);
    EXPECT_FALSE(error.empty());
    // Callers can print the error as a single line, so it must contain no line end, not even a
    // final one.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Many rows sit just outside an accepted range: 0x100000000 is one above the highest id
// 0xFFFFFFFF, and 0 and 32768 lie on either side of the passes 1 to 32767. Blanks are accepted
// around an id but not inside it, and blanks alone are no id. The row with -root and "0x" shows
// that a malformed daemon window is an error even when -root is given.
INSTANTIATE_TEST_SUITE_P(
    Saver, BadSaverOptions,
    ::testing::Values(std::pair{std::vector<std::string_view>{"-window-id"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "0"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "zz"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "0x"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "0x100000000"},
                                nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "-5"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "017x"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", "0x 17"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-window-id", " "}, nullptr},
                      std::pair{std::vector<std::string_view>{}, "window"},
                      std::pair{std::vector<std::string_view>{"-root"}, "0x"},
                      std::pair{std::vector<std::string_view>{"-passes", "0"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-passes", "32768"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-passes", "+5"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-pace", "max"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-pace", "0"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-adapter", "svga"}, nullptr},
                      std::pair{std::vector<std::string_view>{"-fps"}, nullptr},
                      std::pair{std::vector<std::string_view>{"root"}, nullptr},
                      std::pair{std::vector<std::string_view>{"---root"}, nullptr}));

// A value from outside is shown in a message escaped, as every message of the
// programs shows one: nothing in it reaches the terminal as a control.
TEST(SaverOptions, MessagesShowHostileValuesEscaped) {
    // Holds ESC, BEL and a line end, then the two UTF-8 bytes of U+009B, a control character
    // outside ASCII that a check of single low bytes would miss.
    const std::string hostile = "\x1B]0;owned\x07\n\xC2\x9B";
    // The spelled-out form is asserted first because the loop below searches for `shown`; if
    // Quoted were wrong, those searches would prove nothing.
    const std::string shown = Quoted(hostile);
    ASSERT_EQ(shown, "\"\\x1B]0;owned\\x07\\n\\u009B\"");
    // One row for each way a value gets in: as an unknown option, as the value of each of the four
    // options that take one, and as the daemon's window. The rows only point into `hostile`, which
    // must outlive them.
    const struct {
        std::vector<std::string_view> args;
        const char* daemonWindow;
    } cases[] = {
        {{hostile}, nullptr},
        {{"-window-id", hostile}, nullptr},
        {{"-passes", hostile}, nullptr},
        {{"-pace", hostile}, nullptr},
        {{"-adapter", hostile}, nullptr},
        {{}, hostile.c_str()},
    };
    for (const auto& c : cases) {
        SaverOptions options;
        const std::string error = ParseSaverOptions(c.args, c.daemonWindow, options);
        EXPECT_NE(error.find(shown), std::string::npos) << error;
        EXPECT_EQ(error.find_first_of("\x1B\x07\n"), std::string::npos) << error;
        // U+009B is searched for as a byte pair, since find_first_of would match either byte
        // alone, even inside another character.
        EXPECT_EQ(error.find("\xC2\x9B"), std::string::npos) << error;
    }
}

// The program name is passed in, and the text carries no line end of its own.
TEST(SaverOptions, UsageIsOneLine) {
    EXPECT_EQ(SaverUsage("scatter-saver"),
              "usage: scatter-saver [-root] [-window-id ID] [-passes N] [-pace N] [-adapter NAME] "
              "| -help | -version");
}

} // namespace
