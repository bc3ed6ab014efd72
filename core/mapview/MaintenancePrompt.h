#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "mapview/KeyBuffer.h"
#include "pack/FileEngine.h"
#include "shell/Host.h"

namespace tervale::mapview {

// The access word that opens the maintenance prompt and the reply that makes it
// rebuild the resource pack. Both are secrets: they come from the settings
// file, are compared only, and are never written to a log or shown.
struct PromptWords {
    std::string AccessWord;
    std::string Reply;
};

// Where the settings file of the program's folder keeps them; without a value
// the built-in words apply.
inline constexpr char PromptSection[] = "options";
inline constexpr char PromptWordKey[] = "promptword";
inline constexpr char PromptReplyKey[] = "promptreply";

PromptWords ReadPromptWords(const std::filesystem::path& programFolder);

// The pictures the maintenance prompt packs, in the order they are added.
inline constexpr std::array<const char*, 7> PackedPictures{"splash.gif", "toolbar1.gif", "toolbar2.gif", "ok.gif",
                                                           "save.gif",   "create.gif",   "delete.gif"};
inline constexpr char PackFileName[] = "data.kiv";

struct PackRebuild {
    bool Ok = false;
    std::string Message; // what the user is told, in either case
};

// Writes a new "data.kiv" in the program's folder from its seven pictures: an
// existing pack is deleted first, then each picture is added under its own
// name. The message names the pack and says it has been written, or why not.
PackRebuild WritePicturePack(pack::FileEngine& packs, const std::filesystem::path& programFolder);

// Shows a text input box (prompt, title) and gives the text entered, or
// nothing when it was cancelled.
using AskText = std::function<std::optional<std::string>(const std::string& prompt, const std::string& title)>;

// The map window's hidden maintenance prompt: typing the access word opens an
// input box, and the right reply rebuilds the resource pack.
class MaintenancePrompt {
public:
    MaintenancePrompt(PromptWords words, std::filesystem::path programFolder);

    // A key typed on the map window. When the last characters typed equal the
    // access word (letter case counts), the input box asks for a command; the
    // reply rebuilds the pack and tells the user, anything else does nothing.
    // After the box the buffer holds "Map", so its last letters do not reopen it.
    void Form_KeyPress(char key, const AskText& ask, pack::FileEngine& packs, shell::Host& host);

    const KeyBuffer& Buffer() const { return m_buffer; }

private:
    PromptWords m_words;
    std::filesystem::path m_programFolder;
    KeyBuffer m_buffer;
};

} // namespace tervale::mapview
