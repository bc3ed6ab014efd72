/*
 * Runs the preview command on a sample level and compares the PNG it writes, byte for byte, with a
 * picture drawn in this process by the engine's own preview code. The fixture first saves the
 * level with the sample command; the command under test and the Expected helpers then both read
 * that saved level. No reference picture is stored, so a change to the drawing code moves both
 * sides together. The last test runs commands that must fail and checks what they say and that
 * they leave no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CliRun.h"
#include "LevelSession.h"
#include "PngWriter.h"
#include "TempFolder.h"
#include "preview/PreviewData.h"
#include "preview/RasterSurface.h"
#include "preview/ShadedRenderer.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class PreviewCommandsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture and calls this for every test, so no test sees another's
    // files. A failed ASSERT here skips the test's body.
    void SetUp() override { ASSERT_EQ(RunCli("sample " + Quoted(temp / "Sample") + " --seed 3").exitCode, 0); }

    // The picture the engine draws of the sample level, as PNG bytes.
    std::vector<std::uint8_t> Expected(int width, int height)
    {
        // Helpers that return a value cannot use ASSERT, which returns without one, so a failed
        // load is recorded by EXPECT and the drawing goes on.
        LevelSession session;
        EXPECT_TRUE(session.Load((temp / "Sample").string(), level::LoadMode::ReadOnly).ok);
        auto data = std::make_unique<preview::PreviewData>();
        // The same width and height must go to the data, the surface and the encoder.
        preview::CreatePreviewData(*data, session.state.Level, width, height);
        preview::RasterSurface surface(width, height);
        preview::DrawSurface(*data, surface);
        return cli::EncodePng(surface.Bytes(), width, height);
    }

    // The shaded view the engine draws of the sample level, as PNG bytes.
    std::vector<std::uint8_t> ExpectedShaded(const preview::ShadedOptions& options, int width, int height)
    {
        LevelSession session;
        EXPECT_TRUE(session.Load((temp / "Sample").string(), level::LoadMode::ReadOnly).ok);
        preview::ShadedPicture picture(width, height);
        preview::ShadedRenderer renderer;
        // The renderer also takes the session's map state, here just as Load leaves it, so the
        // command must draw from an equal one.
        renderer.Render(session.state.Level, session.state.Map, options, picture);
        return cli::EncodePng(picture.RgbBytes(), width, height);
    }

    TempFolder temp;
};

TEST_F(PreviewCommandsTest, WritesTheEnginesPictureAtTheWindowsSizeOrTheOneAskedFor)
{
    // The empty size leaves the choice to the command, which must then use the engine's default
    // picture size.
    const struct {
        std::string size;
        int width, height;
    } cases[] = {
        {"", preview::PreviewPictureWidth, preview::PreviewPictureHeight},
        {" --width 960 --height 540", 960, 540},
    };
    for (const auto& c : cases) {
        const fs::path png = temp / "preview.png";
        // The level was saved as "Sample" and is asked for as "sample", so the command must find
        // it in another case. Both cases write preview.png, so the second run must also replace
        // the first one's picture.
        const CliRun run = RunCli("preview " + Quoted(temp / "sample") + " -o " + Quoted(png) + c.size);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto bytes = ReadBytes(png);
        EXPECT_EQ(bytes, Expected(c.width, c.height)) << c.size;
        // The sample has land, so the picture holds more than the border.
        EXPECT_GT(bytes.size(), 2000U);
    }
}

TEST_F(PreviewCommandsTest, ShadedDrawsTheEnginesViewFromTheCameraAskedFor)
{
    // The engine gets the yaw within one turn: -90 + 360 = 270. The command is given -90 and must
    // still produce the same bytes.
    preview::ShadedOptions turned;
    turned.Camera.Yaw = 270.0F; // -90 given
    turned.Camera.Pitch = 60.0F;
    turned.Exaggeration = 2.5F;
    // With no camera arguments the command must match default-built ShadedOptions at 800 by 600.
    const struct {
        std::string arguments;
        preview::ShadedOptions options;
        int width, height;
    } cases[] = {
        {"", {}, 800, 600},
        {" --yaw -90 --pitch 60 --exaggerate 2.5 --width 320 --height 200", turned, 320, 200},
    };
    for (const auto& c : cases) {
        const fs::path png = temp / "shaded.png";
        const CliRun run =
            RunCli("preview " + Quoted(temp / "sample") + " -o " + Quoted(png) + " --shaded" + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ReadBytes(png), ExpectedShaded(c.options, c.width, c.height)) << c.arguments;
    }
}

TEST_F(PreviewCommandsTest, FailuresWriteNothing)
{
    // Each message must name what was wrong: the file or the option. The folder "no" is never
    // made, so the second case cannot create its picture there.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"preview " + Quoted(temp / "missing") + " -o " + Quoted(temp / "out.png"), "missing.DAT"},
        {"preview " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "no" / "out.png"), "out.png"},
        {"preview " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "out.png") + " --width 0", "--width"},
        {"preview " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "out.png") + " --height 100000", "--height"},
        // The camera belongs to the shaded view only.
        {"preview " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "out.png") + " --yaw 10", "--shaded"},
        {"preview " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "out.png") + " --shaded --pitch 95", "--pitch"},
        {"preview " + Quoted(temp / "Sample") + " -o " + Quoted(temp / "out.png") + " --shaded --exaggerate 0",
         "--exaggerate"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // One check after the loop serves every case that names this path, since none of them may
    // create it. A failed load must not create the missing level either.
    EXPECT_FALSE(fs::exists(temp / "out.png"));
    EXPECT_FALSE(fs::exists(temp / "missing.DAT"));
}

} // namespace
} // namespace tervale::test
