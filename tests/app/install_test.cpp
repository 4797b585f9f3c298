// `cmake --install`: the desktop layout, and an installed program that takes its assets
// from beside itself rather than from the source tree it was built from.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_test_util.h"

namespace {

namespace fs = std::filesystem;

std::string RunShell(const std::string& cmd, int& code) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string ReadAll(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Install, LaysOutTheDesktopGameAndItsAssets) {
    const fs::path root = apptest::FreshFolder("prefix");
    const fs::path prefix = root / "usr";
    int code = -1;
    std::string out = RunShell(
        "cmake --install \"" TESSADOT_BINARY_DIR "\" --prefix \"" + prefix.string() + "\"", code);
    ASSERT_EQ(code, 0) << out;

    for (const char* f :
         {"bin/tessadot", "share/tessadot/assets/fonts/Quicksand-Bold.ttf",
          "share/tessadot/assets/fonts/Quicksand-LICENSE.txt",
          "share/applications/tessadot.desktop", "share/icons/hicolor/256x256/apps/tessadot.png",
          "share/icons/hicolor/48x48/apps/tessadot.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
    const std::string entry = ReadAll(prefix / "share/applications/tessadot.desktop");
    for (const char* line :
         {"[Desktop Entry]", "Type=Application", "Name=Tessadot", "Exec=tessadot", "Icon=tessadot"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;

    // Without its bold font, the installed program must say so: proof that it reads the
    // installed assets even though the source tree's are still there.
    fs::path script = root / "script.txt";
    std::ofstream(script) << "wait 1\ndump\nquit\n";
    const std::string run = "cd \"" + root.string() + "\" && \"" +
                            (prefix / "bin/tessadot").string() + "\" --headless --data-dir \"" +
                            (root / "data").string() + "\" --script \"" + script.string() + "\"";
    out = RunShell(run, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("cannot open font"), std::string::npos) << out;
    const fs::path bold = prefix / "share/tessadot/assets/fonts/Quicksand-Bold.ttf";
    fs::remove(bold);
    out = RunShell(run, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("cannot open font " + bold.string()), std::string::npos) << out;
    fs::remove_all(root);
}

}  // namespace
