/*
 * Types characters into a prompt and checks when its input box opens and what a reply does. The
 * fixture holds a temporary folder, a pack engine with a fixed clock, a recording host and an
 * `ask` callback that logs each box and returns the chosen reply. A test builds its prompt, points
 * `current` at it and then types. The last two tests call the pack writer and the settings reader
 * directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "TempFolder.h"
#include "TextFiles.h"
#include "mapview/MaintenancePrompt.h"

namespace tervale::mapview {
namespace {

namespace fs = std::filesystem;

const PromptWords BuiltInWords{"vexmora", "wqnvlwbakv"};

class KeyBufferTest : public ::testing::Test {
protected:
    // Types each character; the input box answers with `reply` (nothing: cancelled).
    void Type(MaintenancePrompt& prompt, const std::string& keys)
    {
        for (const char key : keys) {
            prompt.Form_KeyPress(key, ask, packs, host);
        }
    }

    test::TempFolder folder;
    pack::FileEngine packs{[] { return pack::PackDateTime{2024, 5, 6, 7, 8, 9}; }};
    test::RecordingHost host;
    std::optional<std::string> reply;
    std::vector<std::string> prompts; // "title: prompt" of each input box, and the buffer it saw
    // Must point at the prompt under test before any typing, because `ask` dereferences it to log
    // the buffer.
    MaintenancePrompt* current = nullptr;
    AskText ask = [this](const std::string& text, const std::string& title) {
        prompts.push_back(title + ": " + text + " [" + current->Buffer().Text() + "]");
        return reply;
    };
};

TEST_F(KeyBufferTest, TheLastSevenCharactersOpenThePromptCaseSensitively)
{
    MaintenancePrompt prompt(BuiltInWords, folder.Path());
    current = &prompt;
    // Seven characters, but they hold just six letters of the word. The next "a" pushes the "x"
    // out and leaves "vexmora".
    Type(prompt, "xvexmor");
    EXPECT_TRUE(prompts.empty());
    Type(prompt, "a");
    EXPECT_EQ(prompts, std::vector<std::string>{"Commando: Geef je commando hier op: [vexmora]"});
    EXPECT_EQ(prompt.Buffer().Text(), "Map");

    // Right after the prompt the buffer is "Map" and the word's last four
    // letters make "Mapmora", not the word.
    Type(prompt, "mora");
    EXPECT_EQ(prompt.Buffer().Text(), "Mapmora");
    EXPECT_EQ(prompts.size(), 1U);

    // The capital V alone makes this differ, so the count stays at one.
    Type(prompt, "Vexmora");
    EXPECT_EQ(prompts.size(), 1U);
    Type(prompt, "vexmora");
    EXPECT_EQ(prompts.size(), 2U);
    // Neither a cancelled box nor a wrong reply writes anything.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(fs::exists(folder / "data.kiv"));
}

TEST_F(KeyBufferTest, TheReplyRebuildsThePackFromTheSevenPictures)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    // Salts 1 to 7 give lengths 101 to 107. As no two sizes match, the DataSize check below would
    // notice pictures stored in the wrong order.
    std::uint8_t salt = 1;
    for (const char* name : PackedPictures) {
        pictures.push_back(test::PatternBytes(100U + salt, salt));
        test::WriteBytes(folder / name, pictures.back());
        ++salt;
    }
    test::WriteText(folder / "data.kiv", "an old pack");
    MaintenancePrompt prompt(BuiltInWords, folder.Path());
    current = &prompt;

    // One character too many: the reply must match as a whole, so a correct beginning leaves the
    // old pack untouched.
    reply = "wqnvlwbakvx";
    Type(prompt, "vexmora");
    EXPECT_EQ(test::ReadText(folder / "data.kiv"), "an old pack");
    EXPECT_TRUE(host.messages.empty());

    reply = "wqnvlwbakv";
    Type(prompt, "vexmora");
    ASSERT_EQ(host.messages.size(), 1U);
    EXPECT_EQ(host.messages[0].text, (folder / "data.kiv").string() + " has been written!");
    EXPECT_EQ(host.messages[0].buttons, shell::MessageButtons::Ok);
    EXPECT_EQ(prompt.Buffer().Text(), "Map");

    ASSERT_TRUE(packs.OpenPack(folder / "data.kiv", pack::MissingPack::Refuse).Ok());
    packs.ClosePack();
    EXPECT_EQ(packs.PackUpperBound(), 24);
    const auto& entries = packs.PackEntries();
    for (std::size_t i = 0; i < PackedPictures.size(); ++i) {
        EXPECT_EQ(entries[i].Name(), PackedPictures[i]);
        EXPECT_EQ(entries[i].DataSize, static_cast<std::int32_t>(pictures[i].size()));
    }
    EXPECT_EQ(entries[0].DataOffset, 7030); // the old pack was deleted, not added to
    // Indexes 0 to 6 hold the seven pictures, so index 7 is the first slot that must still be
    // free.
    EXPECT_TRUE(entries[7].IsFree());
}

TEST_F(KeyBufferTest, AMissingPictureIsReportedNotAnnouncedAsWritten)
{
    for (const char* name : PackedPictures) {
        // The conversion to std::string makes this compare the text; two const char pointers would
        // compare addresses.
        if (std::string(name) != "ok.gif") {
            test::WriteBytes(folder / name, test::PatternBytes(50, 3));
        }
    }
    const PackRebuild rebuilt = WritePicturePack(packs, folder.Path());
    EXPECT_FALSE(rebuilt.Ok);
    EXPECT_EQ(rebuilt.Message.find("has been written"), std::string::npos);
    EXPECT_NE(rebuilt.Message.find("ok.gif"), std::string::npos) << rebuilt.Message;
}

TEST_F(KeyBufferTest, WordsComeFromTheSettingsFileWithTheBuiltInOnesAsDefaults)
{
    // The folder has no settings file yet, so both words fall back to their defaults.
    EXPECT_EQ(ReadPromptWords(folder.Path()).AccessWord, "vexmora");
    EXPECT_EQ(ReadPromptWords(folder.Path()).Reply, "wqnvlwbakv");

    test::WriteText(folder / "tervale.cfg", "[SECTION=OPTIONS]\r\nPATH=c:\\games\\\r\nPROMPTWORD=opensesame\r\n"
                                            "PROMPTREPLY=rebuild\r\n[EOS]\r\n");
    const PromptWords words = ReadPromptWords(folder.Path());
    EXPECT_EQ(words.AccessWord, "opensesame");
    EXPECT_EQ(words.Reply, "rebuild");

    // A word of another length is matched on as many last characters.
    MaintenancePrompt prompt(words, folder.Path());
    current = &prompt;
    // The built-in word must stop working once the file replaces it.
    Type(prompt, "vexmora");
    EXPECT_TRUE(prompts.empty());
    // Twelve characters are typed, and the last ten are the word.
    Type(prompt, "xxopensesame");
    EXPECT_EQ(prompts.size(), 1U);
}

} // namespace
} // namespace tervale::mapview
