// The command line: what each option does and which mistakes are refused.
#include "app/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// One call carries all the options together, so a parser that dropped an option or let one take
// its neighbour's value would fail on the fields checked below.
TEST(CommandLine, ReadsEveryOption) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseCommandLine({"--headless",
                                       "--data-dir",
                                       "/tmp/d",
                                       "--size",
                                       "1080x2340",
                                       "--script",
                                       "s.txt",
                                       "--set",
                                       "hasSeenTutorial=1",
                                       "--set",
                                       "starNum=-1",
                                       "--set",
                                       "totalScore=2147483647",
                                       "--map",
                                       "9",
                                       "--level",
                                       "19",
                                       "--analytics",
                                       "fail",
                                       "--assets",
                                       "/a"},
                                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 2340);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.assetDir, "/a");
    // The pairs are compared as a vector, so repeated --set options must all be kept, in
    // command-line order. The value -1 shows that a leading minus is read as a number, and
    // 2147483647 is the largest int32_t; one more is refused further down.
    const std::vector<std::pair<std::string, int32_t>> sets = {
        {"hasSeenTutorial", 1}, {"starNum", -1}, {"totalScore", 2147483647}};
    EXPECT_EQ(o.sets, sets);
    EXPECT_EQ(o.map, 9);
    EXPECT_EQ(o.level, 19);
    EXPECT_EQ(o.analytics, engine::LocalAnalytics::Mode::Fail);
}

// With neither --map nor --level the map stays at -1, which is outside the 0 to 9 that --map
// accepts and so cannot be mistaken for a chosen map. Giving either one fills in the other as 0.
TEST(CommandLine, DefaultsAndHalfAPair) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseCommandLine({}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.map, -1);
    EXPECT_EQ(o.analytics, engine::LocalAnalytics::Mode::Ready);

    // Each parse gets its own Options, because the parser writes into the struct it is handed and
    // a map left from an earlier call would hide a missing default.
    app::Options m;
    ASSERT_TRUE(app::ParseCommandLine({"--map", "4"}, m, error)) << error;
    EXPECT_EQ(m.map, 4);
    EXPECT_EQ(m.level, 0);
    app::Options l;
    ASSERT_TRUE(app::ParseCommandLine({"--level", "7"}, l, error)) << error;
    EXPECT_EQ(l.map, 0);
    EXPECT_EQ(l.level, 7);
}

TEST(CommandLine, RefusesMistakesWithAReason) {
    struct Case {
        Args args;
        const char* reason;
    };
    // Numeric cases sit just past a limit: 10 for a map range ending at 9, 2147483648 for a 32-bit
    // value. "=1" has an empty key and "k=" an empty value, and each gets its own reason.
    const Case cases[] = {
        {{"--headless"}, "--headless needs --script"},
        {{"--script"}, "--script needs a value"},
        {{"--size", "540"}, "--size wants WxH"},
        {{"--size", "10x10"}, "--size wants WxH"},
        {{"--size", "540x960x2"}, "--size wants WxH"},
        {{"--set", "novalue"}, "--set wants KEY=VALUE"},
        {{"--set", "bad key=1"}, "is not a key"},
        {{"--set", "=1"}, "is not a key"},
        {{"--set", "k=2147483648"}, "is not a 32-bit integer"},
        {{"--set", "k=1.5"}, "is not a 32-bit integer"},
        {{"--set", "k="}, "is not a 32-bit integer"},
        {{"--map", "10"}, "--map wants a number from 0 to 9"},
        {{"--level", "-1"}, "--level wants a number from 0 to 19"},
        {{"--analytics", "maybe"}, "--analytics wants ready, fail or never"},
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        // Odd bytes come back spelled out, never raw to the terminal.
        {{"--set", "a\x1b[31mred=1"}, "\"a\\x1b[31mred\" is not a key"},
        {{"--set", "line\nbreak=1"}, "\"line\\x0abreak\" is not a key"},
        {{"--map", "\x07"}, "not \"\\x07\""},
        {{"--\x1b]0;title\x07"}, "unknown option \"--\\x1b]0;title\\x07\""},
    };
    for (const Case& c : cases) {
        app::Options o;
        std::string error;
        EXPECT_FALSE(app::ParseCommandLine(c.args, o, error)) << c.args[0];
        // The reason is searched for as a substring, so a message may carry more text around it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The cast matters where char is signed: a byte from 0x80 up would be negative and fail as
        // if it were a control byte.
        for (char ch : error)
            EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "raw control byte in: " << error;
    }
}

}  // namespace
