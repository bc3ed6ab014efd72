// The resource pack: a "data.kiv" made from the input is opened, listed and
// extracted, then a file is added and the pack reorganised.
//
// Properties: opening to read never writes; a damaged pack is reported with
// nothing of it kept and is left as it was, and only a file that holds no pack
// yet may be made a new one; in a pack that opens, every stored file extracts
// to exactly the bytes its entry points at; adding a file keeps every stored
// file, under its name and with its bytes, and reorganising keeps exactly the
// stored files; both leave a pack that opens again.

#include <algorithm>
#include <map>
#include <set>

#include "FuzzSupport.h"
#include "files/TextFile.h"
#include "pack/FileEngine.h"

namespace {

using namespace tervale;
using fuzz::Bytes;
using fuzz::Require;

constexpr std::size_t MaxExtracted = 16;

pack::PackDateTime FixedClock()
{
    return {2026, 12, 12, 12, 0, 0};
}

// The bytes of the first few stored files, by name without regard to case.
// Names stored more than once are left out: extraction takes the first entry
// of a name, and which is first may change when the pack is reorganised.
std::map<std::string, Bytes> StoredFiles(const pack::FileEngine& engine, std::span<const std::uint8_t> pack)
{
    std::map<std::string, int> uses;
    for (const pack::PackEntry& entry : engine.PackEntries()) {
        uses[files::LowerCase(entry.Name())] += entry.IsFree() ? 0 : 1;
    }
    std::map<std::string, Bytes> files;
    for (const pack::PackEntry& entry : engine.PackEntries()) {
        const std::string name = files::LowerCase(entry.Name());
        if (entry.IsFree() || uses[name] != 1 || files.size() == MaxExtracted) {
            continue;
        }
        Require(entry.DataOffset >= 1 && entry.DataSize > 0, "a used entry points into the file");
        const auto begin = static_cast<std::size_t>(entry.DataOffset - 1);
        const auto length = static_cast<std::size_t>(entry.DataSize);
        Require(begin + length <= pack.size(), "a used entry's data lies inside the file");
        files.emplace(name, Bytes(pack.begin() + static_cast<std::ptrdiff_t>(begin),
                                  pack.begin() + static_cast<std::ptrdiff_t>(begin + length)));
    }
    return files;
}

// Every used entry's name and bytes, entries of one name included.
std::multiset<std::pair<std::string, Bytes>> AllStored(const pack::FileEngine& engine,
                                                       std::span<const std::uint8_t> pack)
{
    std::multiset<std::pair<std::string, Bytes>> stored;
    for (const pack::PackEntry& entry : engine.PackEntries()) {
        if (!entry.IsFree()) {
            const auto begin = pack.begin() + entry.DataOffset - 1;
            stored.emplace(entry.Name(), Bytes(begin, begin + entry.DataSize));
        }
    }
    return stored;
}

// A file of at most the header's 4 bytes, all 0: a file with no pack in it yet.
bool HoldsNoPackYet(const Bytes& input)
{
    return input.size() <= 4 && std::all_of(input.begin(), input.end(), [](std::uint8_t b) { return b == 0; });
}

void ExpectExtracts(pack::FileEngine& engine, const std::filesystem::path& pack,
                    const std::map<std::string, Bytes>& files)
{
    const std::filesystem::path out = fuzz::Scratch() / "extracted";
    for (const auto& [name, bytes] : files) {
        Require(engine.ExtractFile(pack, name, out, pack::MissingPack::Refuse).Outcome == pack::PackOutcome::Done,
                "a stored file extracts");
        Require(fuzz::ReadAll(out) == bytes, "a stored file extracts to its bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratch();
    const std::filesystem::path pack = fuzz::Scratch() / "data.kiv";
    const Bytes input(data, data + size);
    fuzz::WriteAll(pack, input);

    pack::FileEngine engine(FixedClock);
    pack::PackResult opened = engine.OpenPack(pack, pack::MissingPack::Refuse);
    Require(fuzz::ReadAll(pack) == input, "opening a pack to read it leaves it as it was");
    if (!opened.Ok()) {
        Require(!opened.Error.empty(), "a damaged pack is reported");
        Require(engine.PackEntries().empty(), "nothing of a damaged pack is kept");
        // Only where there is no pack yet may one be made.
        opened = engine.OpenPack(pack, pack::MissingPack::Create);
        Require(opened.Ok() == HoldsNoPackYet(input), "a pack is made exactly where there was none");
        if (!opened.Ok()) {
            Require(fuzz::ReadAll(pack) == input, "a damaged pack is left as it was");
            return 0;
        }
        Require(fuzz::ReadAll(pack).size() == 7029 &&
                    std::all_of(engine.PackEntries().begin(), engine.PackEntries().end(),
                                [](const pack::PackEntry& e) { return e.IsFree(); }),
                "a new pack is empty");
    }
    std::map<std::string, Bytes> files = StoredFiles(engine, fuzz::ReadAll(pack));
    ExpectExtracts(engine, pack, files);
    auto stored = AllStored(engine, fuzz::ReadAll(pack));

    const std::filesystem::path source = fuzz::Scratch() / "added.bin";
    const Bytes added{'a', 'd', 'd', 'e', 'd'};
    fuzz::WriteAll(source, added);
    // A name in any entry, even a free one, is taken: adding it again leaves
    // the pack as it is.
    const bool nameTaken =
        std::any_of(engine.PackEntries().begin(), engine.PackEntries().end(),
                    [](const pack::PackEntry& entry) { return files::LowerCase(entry.Name()) == "fuzz-added.bin"; });
    if (!nameTaken) {
        Require(engine.AddFile(pack, source, "fuzz-added.bin").Outcome == pack::PackOutcome::Done,
                "a file can be added to a pack that opens");
        files.emplace("fuzz-added.bin", added);
        stored.emplace("fuzz-added.bin", added);
        Require(engine.OpenPack(pack, pack::MissingPack::Refuse).Ok(), "a pack with an added file opens");
        Require(AllStored(engine, fuzz::ReadAll(pack)) == stored, "adding keeps every stored file");
        ExpectExtracts(engine, pack, files);
    }

    Require(engine.ReorganisePack(pack).Ok(), "a pack that opens can be reorganised");
    Require(engine.OpenPack(pack, pack::MissingPack::Refuse).Ok(), "a reorganised pack opens");
    Require(AllStored(engine, fuzz::ReadAll(pack)) == stored, "reorganising keeps exactly the stored files");
    ExpectExtracts(engine, pack, files);
    return 0;
}
