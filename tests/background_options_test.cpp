// The background programs' command line, and the clocks their monitors'
// pictures are seeded from.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/adapters.h"
#include "tools/background_options.h"

namespace {

// Every case parses into a fresh BackgroundOptions, so a field its arguments leave out shows the
// default: 12 passes, no pace, no adapter, not the same picture. One dash or two introduce an
// option alike, and with -pace given twice, 20000 then 300, the 300 stays.
TEST(BackgroundOptions, TakeEachOptionTheLastOneCounting) {
    const struct {
        std::vector<std::string_view> args;
        bool same;
        std::int16_t passes;
        std::optional<std::uint32_t> pace;
        bool adapter;
    } cases[] = {
        {{}, false, 12, std::nullopt, false},
        {{"-same"}, true, 12, std::nullopt, false},
        {{"--same", "--passes", "40"}, true, 40, std::nullopt, false},
        {{"-pace", "20000", "-pace", "300"}, false, 12, 300, false},
        {{"-adapter", "ega", "-passes", "1"}, false, 1, std::nullopt, true},
    };
    for (const auto& c : cases) {
        BackgroundOptions options;
        // An empty string means the arguments were accepted. A refusal stops the test here, before
        // the fields are compared.
        ASSERT_EQ(ParseBackgroundOptions(c.args, options), "") << c.args.size();
        EXPECT_EQ(options.same, c.same);
        EXPECT_EQ(options.passes, c.passes);
        EXPECT_EQ(options.pace, c.pace);
        EXPECT_EQ(options.adapter.has_value(), c.adapter);
    }
    BackgroundOptions options;
    ASSERT_EQ(ParseBackgroundOptions(std::vector<std::string_view>{"-adapter", "herc"}, options),
              "");
    // The next line dereferences the optional, so an unset adapter must end the test first. The
    // option holds an index into AdapterTable, not the name typed.
    ASSERT_TRUE(options.adapter);
    EXPECT_EQ(AdapterTable[*options.adapter].name, std::string_view("herc"));
}

// -help and -version end the reading wherever they come, even after an
// option that lacks its value would have been refused.
TEST(BackgroundOptions, HelpAndVersionEndTheReading) {
    const struct {
        std::vector<std::string_view> args;
        AboutWord about;
    } cases[] = {
        {{"--help"}, AboutWord::Help},
        {{"-version"}, AboutWord::Version},
        {{"-same", "-pace", "5", "--version", "-bogus"}, AboutWord::Version},
        {{"-help", "-passes"}, AboutWord::Help},
        {{"-same"}, AboutWord::None},
    };
    for (const auto& c : cases) {
        BackgroundOptions options;
        // No reason may come back even where the rest is bad: in the third case --version is
        // reached before -bogus, and in the fourth -help before a -passes without its value.
        EXPECT_EQ(ParseBackgroundOptions(c.args, options), "");
        EXPECT_EQ(options.about, c.about);
    }
}

// A refused line yields its reason as text. An option given with two dashes is named with one, as
// --pace shows, and a number with anything after it, such as 5k, is refused whole. Control bytes
// in an argument are spelled out, so the byte 1B comes back as the four characters \x1B and cannot
// act on a terminal.
TEST(BackgroundOptions, SayWhatIsWrong) {
    const struct {
        std::vector<std::string_view> args;
        const char* reason;
    } cases[] = {
        {{"-root"}, "unknown option \"-root\""},
        {{"same"}, "unknown option \"same\""},
        {{"-passes"}, "-passes needs a value"},
        {{"--pace"}, "-pace needs a value"},
        {{"-passes", "0"}, "-passes needs a number from 1 to 32767, not \"0\""},
        {{"-pace", "5k"}, "-pace needs points per second from 1 to 100000000, not \"5k\""},
        {{"-adapter", "svga"}, "-adapter has no adapter \"svga\""},
        {{"-same", "-pace", "1", "\x1b[2J"}, "unknown option \"\\x1B[2J\""},
    };
    for (const auto& c : cases) {
        BackgroundOptions options;
        EXPECT_EQ(ParseBackgroundOptions(c.args, options), c.reason);
    }
    EXPECT_EQ(BackgroundUsage("scatter87-background"),
              "usage: scatter87-background [-same] [-passes N] [-pace N] [-adapter NAME] | "
              "-help | -version");
}

// The time of day is used unless the last clock equals it or is less than a minute (6000
// hundredths) ahead; then the last clock plus one is. The distance is taken round midnight: with 5
// as the last and Day - 10 as now, the last is 15 ahead, giving 6.
TEST(MonitorClocks, MonitorsStartedTogetherGetConsecutiveHundredths) {
    // Hundredths of a second in a day: 24 * 60 * 60 * 100. Clocks run from 0 to Day - 1.
    constexpr int Day = 8640000;
    const struct {
        const char* what;
        // Empty until a first monitor has been given its clock.
        std::optional<int> last;
        int now, clock;
    } cases[] = {
        {"the first monitor: the time of day", std::nullopt, 4950000, 4950000},
        {"the same hundredth as the last: the next", 4950000, 4950000, 4950001},
        {"behind the last (a fixed clock): after it", 4950003, 4950000, 4950004},
        {"just under a minute behind: after it", 4955999, 4950000, 4956000},
        {"a minute behind: the time of day", 4956000, 4950000, 4950000},
        {"later than the last: the time of day", 4950000, 4950001, 4950001},
        {"the last at midnight's last hundredth: the first of the day", Day - 1, Day - 1, 0},
        {"the time of day just past midnight, the last just before", Day - 2, 1, 1},
        {"just past midnight, the last ahead: after it", 5, Day - 10, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextMonitorClock(c.last, c.now), c.clock) << c.what;
}

// 4953025 hundredths are 49530.25 seconds, which is 13:45:30.25. A full day, 8640000, wraps to
// midnight.
TEST(MonitorClocks, ReadAsTheRenderersTakeThem) {
    for (const auto& [hundredths, text] :
         {std::pair{0, "00:00:00.00"}, std::pair{4953025, "13:45:30.25"},
          std::pair{8639999, "23:59:59.99"}, std::pair{8640000, "00:00:00.00"}}) {
        const TimeOfDay clock = ClockOfHundredths(hundredths);
        EXPECT_EQ(ClockText(clock), text);
        // The way back gives the hundredth within the day, so 8640000 returns as 0.
        EXPECT_EQ(HundredthsOf(clock), hundredths % 8640000);
    }
}

// Letters, digits, dashes, dots and underscores stay bare. An empty name, a space, a colon or a
// control byte brings quotes, and a newline is written as \n, so a label keeps to one line.
TEST(MonitorLabels, PlainNamesAsTheyAreOthersQuoted) {
    for (const auto& [name, label] :
         {std::pair{"HEADLESS-2", "HEADLESS-2"}, std::pair{"DP-1.2_x", "DP-1.2_x"},
          std::pair{"", "\"\""}, std::pair{"two words", "\"two words\""},
          std::pair{"X: clock 00:00:00.00\nY", "\"X: clock 00:00:00.00\\nY\""},
          std::pair{"\x1b]0;t\x07", "\"\\x1B]0;t\\x07\""}})
        EXPECT_EQ(MonitorLabel(name), label) << name;
}

// A drawing that ended by itself at once is tried again after a wait that
// doubles up to a minute; one that lasted starts again at once.
TEST(MonitorRetries, WaitLongerEachTimeADrawingEndsAtOnce) {
    using std::chrono::milliseconds;
    const struct {
        // All in milliseconds; previous is the wait before this run, 0 when there was none. A
        // lifetime of 1000 already counts as lasting, 999 does not. The first wait is 2000, and
        // 32000 doubled would be 64000, so it is held at 60000.
        int lifetime, previous, wait;
    } cases[] = {
        {5000, 0, 0},     {1000, 8000, 0},    {999, 0, 2000},     {0, 0, 2000},
        {10, 2000, 4000}, {10, 32000, 60000}, {10, 60000, 60000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetryWait(milliseconds(c.lifetime), milliseconds(c.previous)),
                  milliseconds(c.wait))
            << c.lifetime << " " << c.previous;
}

} // namespace
