#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/ResourcePack.h"

namespace tervale::pack {

// A file being added: the name it is stored under and where its bytes are read.
struct AddedFile {
    std::string name;
    std::string source; // its path, as messages name it
    int fd = -1;
    std::uint64_t size = 0;
    std::size_t slot = 0;     // its entry in the new directory
    std::uint64_t offset = 0; // its first data byte, counted from 1
};

// A used entry that a rebuild moves: its index in the old directory and its
// first data byte in the new pack, counted from 1.
struct MovedEntry {
    std::size_t from = 0;
    std::uint64_t offset = 0;
};

// How the open pack is written anew, holding none of its stored bytes: the
// directory it gets and where each stored file's bytes come from.
struct PackChange {
    std::int32_t upperBound = 0;
    // A rebuilt pack lists the moved entries first, in that order, with their
    // data one after another behind the new directory, and every other entry
    // free and never named. Otherwise each entry keeps its place and the bytes
    // behind the directory are copied as they are.
    bool rebuilt = false;
    std::vector<MovedEntry> moved;
    std::optional<AddedFile> added; // its bytes come last
    std::string date;               // of every entry written anew
    std::string time;
    std::uint64_t size = 0; // of the new pack
};

// The used entries of a directory in the order a rebuild lists them: ascending
// by name without regard to case; names that are equal without regard to case
// in the order the editor's exchange sort gives over the whole directory.
// Entries with an empty name and entries that share a name are kept like any
// other.
std::vector<std::size_t> RebuildOrder(const std::vector<PackEntry>& entries);

// A change that keeps every entry of a pack of size bytes in its place.
PackChange KeepingPlaces(std::int32_t upperBound, std::uint64_t size, const PackDateTime& when);
// A change that rebuilds the used entries into a directory of entries
// 0..upperBound, which must leave room for all of them.
PackChange Rebuilding(const std::vector<PackEntry>& entries, std::int32_t upperBound, const PackDateTime& when);
// Stores a file in the lowest free entry the change leaves, which the caller
// has made sure of, and its bytes at the end of the pack.
void AddFileTo(PackChange& change, const std::vector<PackEntry>& entries, AddedFile file);

// Entry slot of the directory after the change, every name padded with blanks
// as each addition leaves it. The change must fit in a pack.
PackEntry EntryAfter(const PackChange& change, const std::vector<PackEntry>& entries, std::size_t slot);
// The whole directory after the change, made of the old one's entries.
std::vector<PackEntry> DirectoryAfter(const PackChange& change, std::vector<PackEntry> entries);

// The first used entry of the directory read from oldFd that the rebuilt pack
// in newFd does not hold under the same name with the same bytes, as a text
// naming it; nothing when every one is there.
std::optional<std::string> FindLostEntry(const PackChange& change, const std::vector<PackEntry>& entries, int oldFd,
                                         int newFd);

} // namespace tervale::pack
