/*
 * Checks how engine::Settings reads a key=value file, when it falls back to defaults and what it
 * logs. A test writes a file into the temp folder, builds a Settings on it with a Log that feeds a
 * Recorder, then queries values and takes the log. TakeLog hands over the lines so far and empties
 * the recorder, which lets one test check two objects in turn.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "recorded.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of its statement, so the text is in the file before the
// path is returned.
fs::path WriteFile(const std::string& name, const std::string& text) {
    fs::path p = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

TEST(Settings, ReadsValuesAndFallsBackToDefaults) {
    enginetest::Recorder rec;
    engine::Log log(false, rec.LogSink());
    fs::path file = WriteFile("settings_good",
                              "# tessadot settings 1: key=value per line\n"
                              "moreGamesUrl = https://a.example/x?y=1\r\n"
                              "adLoadSeconds=2.5\n"
                              "adFill=often\n");
    engine::Settings s(file, log);
    EXPECT_EQ(s.GetString("moreGamesUrl", "d"), "https://a.example/x?y=1");
    EXPECT_EQ(s.GetString("missing", "d"), "d");
    EXPECT_DOUBLE_EQ(s.GetNumber("adLoadSeconds", 1), 2.5);
    EXPECT_DOUBLE_EQ(s.GetNumber("adFill", 0.25), 0.25);  // not a number: the default
    EXPECT_TRUE(rec.TakeLog().empty());
}

TEST(Settings, BadLinesAreCountedOnceAndNeverEchoed) {
    enginetest::Recorder rec;
    engine::Log log(false, rec.LogSink());
    // The literal is split after \x07 because a hex escape swallows the hex digits that follow:
    // \x07b would be the single character 0x7b.
    std::string text =
        "no equals sign \x1b[31m\nbad key!=1\nok=1\nctl=a\x07"
        "b\n";
    for (int i = 0; i < 10; ++i) text += "junk line\n";
    engine::Settings s(WriteFile("settings_bad", text), log);
    EXPECT_EQ(s.GetString("ok", ""), "1");
    EXPECT_EQ(s.GetString("ctl", "d"), "d");
    auto lines = rec.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("skipped 13 bad lines (line 1, 2, 4, 5, 6, ...)"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("junk"), std::string::npos);
    EXPECT_EQ(lines[0].find('\x1b'), std::string::npos);
}

TEST(Settings, MissingFileIsQuietAndAFolderIsReported) {
    enginetest::Recorder rec;
    engine::Log log(false, rec.LogSink());
    engine::Settings missing(fs::path(::testing::TempDir()) / "no_such_settings_file", log);
    engine::Settings folder(fs::path(::testing::TempDir()), log);  // a folder, not a file
    EXPECT_EQ(missing.GetString("k", "d"), "d");
    EXPECT_EQ(folder.GetString("k", "d"), "d");
    auto lines = rec.TakeLog();
    // Both objects share the log, so the one line is the folder's and the missing file added none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be read; using defaults"), std::string::npos);
}

TEST(Settings, ALinkIsNeverFollowedAndKeysGivenAgainAreReported) {
    enginetest::Recorder rec;
    engine::Log log(false, rec.LogSink());
    const fs::path outside =
        WriteFile("settings_outside", "moreGamesUrl=https://elsewhere.example/\n");
    const fs::path link = fs::path(::testing::TempDir()) / "settings_link";
    // A link left by an earlier run would make create_symlink throw, as its name has no process
    // id.
    fs::remove(link);
    fs::create_symlink(outside, link);
    engine::Settings linked(link, log);
    EXPECT_EQ(linked.GetString("moreGamesUrl", "d"), "d");
    auto lines = rec.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("symbolic link"), std::string::npos) << lines[0];
    fs::remove(link);

    engine::Settings twice(WriteFile("settings_twice", "a=1\nb=2\na=3\nb=4\na=5\n"), log);
    EXPECT_EQ(twice.GetString("a", ""), "5");
    lines = rec.TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    // Repeats are counted per line: three for the two keys a and b.
    EXPECT_NE(lines[0].find("3 keys are given again (line 3, 4, 5); the last value counts"),
              std::string::npos)
        << lines[0];
}

}  // namespace
