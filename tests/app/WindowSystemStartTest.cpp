#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CommandRun.h"

namespace {

// Starts the built editor with the given environment settings in front.
tervale::test::CliRun StartEditor(const std::string& environment)
{
    return tervale::test::RunCommandAsIs("env -u WAYLAND_DISPLAY " + environment + " '" TERVALE_APP "' 2>&1");
}

// A local display number no X server listens on.
std::string UnusedDisplay()
{
    for (int number = 4321;; ++number) {
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
            return ":" + std::to_string(number);
        }
    }
}

// Without a window system the editor cannot start; it says why and exits
// with status 1 instead of aborting (status 134, a core dump) in Qt.
TEST(WindowSystemStartTest, NoWindowSystemEndsWithAMessageNotAnAbort)
{
    const std::string display = UnusedDisplay();
    const struct {
        std::string environment;
        std::string says;
    } cases[] = {
        {"QT_QPA_PLATFORM=xcb DISPLAY=" + display, "DISPLAY=" + display},
        {"QT_QPA_PLATFORM=xcb DISPLAY=", "DISPLAY=<not set>"},
        {"QT_QPA_PLATFORM=no-such-platform DISPLAY=" + display, "no-such-platform"},
    };
    for (const auto& c : cases) {
        const tervale::test::CliRun run = StartEditor(c.environment);
        EXPECT_EQ(run.exitCode, 1) << c.environment << "\n" << run.output;
        EXPECT_NE(run.output.find("tervale: cannot open a window"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

} // namespace
