/*
 * Watches typed keys for an access word and, after the right reply in an input box, rebuilds the
 * picture pack. The words are read from the settings first and handed to the constructor; each key
 * then goes through the buffer, and only a full match reaches the box. The outcome of the rebuild,
 * good or bad, comes back as a message for the user.
 */
#include "mapview/MaintenancePrompt.h"

#include <system_error>
#include <utility>

#include "files/FileSystem.h"
#include "settings/SettingsReader.h"
#include "shell/GameFolder.h"

namespace tervale::mapview {
namespace {

namespace fs = std::filesystem;

// The words a settings file without them gives.
const std::string DefaultAccessWord = "vexmora";
const std::string DefaultReply = "wqnvlwbakv";

const std::string PromptText = "Geef je commando hier op:";
const std::string PromptTitle = "Commando";
const std::string MessageTitle = "Tervale";

} // namespace

PromptWords ReadPromptWords(const fs::path& programFolder)
{
    const fs::path settings = programFolder / shell::SettingsFileName;
    return {settings::ReadSetting(settings, PromptSection, PromptWordKey, DefaultAccessWord),
            settings::ReadSetting(settings, PromptSection, PromptReplyKey, DefaultReply)};
}

PackRebuild WritePicturePack(pack::FileEngine& packs, const fs::path& programFolder)
{
    const fs::path pack = programFolder / PackFileName;
    const std::string notWritten = pack.string() + " was not written: ";
    std::error_code error;
    const fs::path existing = files::ResolvePathNoCase(pack);
    // The error code overload keeps a failed deletion from throwing, so its reason can go into the
    // message.
    if (fs::exists(existing, error) && !fs::remove(existing, error)) {
        return {false, notWritten + "the old pack cannot be deleted (" + error.message() + ")."};
    }
    for (const char* name : PackedPictures) {
        // The first picture that fails ends the rebuild, when the old pack is already gone.
        const pack::PackResult added = packs.AddFile(pack, programFolder / name, name);
        if (!added.Ok()) {
            return {false, notWritten + added.Error + "."};
        }
    }
    return {true, pack.string() + " has been written!"};
}

// The buffer is sized from m_words, since words has been moved from by then; m_words must
// therefore stay declared before m_buffer.
MaintenancePrompt::MaintenancePrompt(PromptWords words, fs::path programFolder)
    : m_words(std::move(words)), m_programFolder(std::move(programFolder)), m_buffer(m_words.AccessWord.size())
{
}

void MaintenancePrompt::Form_KeyPress(char key, const AskText& ask, pack::FileEngine& packs, shell::Host& host)
{
    m_buffer.Type(key);
    // The buffer is as long as the word, so plain equality tests the last keys: for a word "abc",
    // typing "xabc" leaves "abc".
    if (m_words.AccessWord.empty() || m_buffer.Text() != m_words.AccessWord) {
        return;
    }
    const std::optional<std::string> reply = ask(PromptText, PromptTitle);
    if (reply && *reply == m_words.Reply) {
        const PackRebuild rebuilt = WritePicturePack(packs, m_programFolder);
        host.ShowMessage(rebuilt.Message, MessageTitle, shell::MessageButtons::Ok);
    }
    m_buffer.ResetAfterPrompt();
}

} // namespace tervale::mapview
