// The settings file: a file made from the input is read with ReadSetting and
// rewritten with WriteSetting.
//
// Properties: reading never fails; a file that cannot be taken apart is
// refused by the write and left byte for byte as it was; a file that can is
// rewritten so that it can be taken apart again, holds the new value under the
// key in the sections of that name, keeps every other section and pair, and is
// left unchanged by the same write a second time.
//
// Input: the section, key and value, each ended by a NUL byte, then the file.

#include <vector>

#include "FuzzSupport.h"
#include "files/TextFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsReader.h"

namespace {

using namespace tervale;
using fuzz::Require;

bool SamePairs(const settings::SettingsFile::Section& a, const settings::SettingsFile::Section& b)
{
    if (a.Name != b.Name || a.Pairs.size() != b.Pairs.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Pairs.size(); ++i) {
        if (a.Pairs[i].Key != b.Pairs[i].Key || a.Pairs[i].Value != b.Pairs[i].Value) {
            return false;
        }
    }
    return true;
}

// The rewritten table against the old one: sections of other names unchanged,
// in the sections of this name every pair of the key holds the value and every
// other pair is kept, and the first of them has the key.
void CheckRewrite(const settings::SettingsFile& before, const settings::SettingsFile& after, const std::string& section,
                  const std::string& key, const std::string& value)
{
    const auto& old = before.Sections();
    const auto& now = after.Sections();
    const bool added = now.size() == old.size() + 1;
    Require(now.size() == old.size() || added, "a write adds at most one section");
    bool firstOfName = true;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (i == old.size()) {
            Require(now[i].Name == section && now[i].Pairs.size() == 1 && now[i].Pairs[0].Key == key &&
                        now[i].Pairs[0].Value == value,
                    "a new section holds just the pair");
            continue;
        }
        if (now[i].Name != section) {
            Require(SamePairs(now[i], old[i]), "sections of other names are kept");
            continue;
        }
        bool hasKey = false;
        std::vector<const settings::SettingsFile::Pair*> otherNow;
        for (const auto& pair : now[i].Pairs) {
            if (pair.Key == key) {
                hasKey = true;
                Require(pair.Value == value, "every pair of the key holds the value");
            } else {
                otherNow.push_back(&pair);
            }
        }
        std::vector<const settings::SettingsFile::Pair*> otherOld;
        for (const auto& pair : old[i].Pairs) {
            if (pair.Key != key) {
                otherOld.push_back(&pair);
            }
        }
        Require(otherNow.size() == otherOld.size(), "other pairs of the section are kept");
        for (std::size_t p = 0; p < otherNow.size(); ++p) {
            Require(otherNow[p]->Key == otherOld[p]->Key && otherNow[p]->Value == otherOld[p]->Value,
                    "other pairs of the section are kept");
        }
        Require(!firstOfName || hasKey, "the first section of the name holds the key");
        firstOfName = false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratch();
    fuzz::InputReader input({data, size});
    const std::string section = input.Text();
    const std::string key = input.Text();
    const std::string value = input.Text();
    const std::string_view text = fuzz::AsText(input.Rest());
    const std::filesystem::path file = fuzz::Scratch() / "tervale.cfg";
    fuzz::WriteAll(file, input.Rest());

    settings::ReadSetting(file, section, key, "default");
    const settings::SettingsReader reader{std::string(text)};
    reader.Find(files::UpperCase(section), files::UpperCase(key), "default");

    settings::SettingsFile before;
    const bool parsed = before.Parse(text).empty();
    const settings::SettingsResult written = settings::WriteSetting(file, section, key, value);
    if (!written.ok) {
        Require(!written.error.empty(), "a refused write says why");
        Require(fuzz::ReadAll(file) == fuzz::Bytes(input.Rest().begin(), input.Rest().end()),
                "a refused write leaves the file as it was");
        return 0;
    }
    Require(parsed, "only a file that can be taken apart is rewritten");
    const fuzz::Bytes rewritten = fuzz::ReadAll(file);
    settings::SettingsFile after;
    Require(after.Parse(fuzz::AsText(rewritten)).empty(), "a rewritten file can be taken apart");
    CheckRewrite(before, after, files::UpperCase(section), files::UpperCase(key), value);

    Require(settings::WriteSetting(file, section, key, value).ok, "the same write succeeds again");
    Require(fuzz::ReadAll(file) == rewritten, "the same write again changes nothing");
    return 0;
}
