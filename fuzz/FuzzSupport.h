#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Host.h"

// What every fuzz target shares. Each target defines LLVMFuzzerTestOneInput;
// built with libFuzzer it is fuzzed, built with ReplayMain it replays the
// stored inputs as an ordinary test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tervale::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A folder of this process's own for the files the targets write, emptied at
// every input and removed when the process ends.
const std::filesystem::path& Scratch();
// Removes everything in the scratch folder.
void ClearScratch();

Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::string_view AsText(std::span<const std::uint8_t> bytes);

// Stops the run when a property does not hold; the fuzzer then keeps the input
// that broke it.
void Require(bool condition, const char* property);

// Takes an input apart: a length-prefixed piece, NUL-ended texts, the rest.
class InputReader {
public:
    explicit InputReader(std::span<const std::uint8_t> input) : m_rest(input) {}

    // A piece whose length is given by the next two bytes (little-endian),
    // cut short where the input ends.
    std::span<const std::uint8_t> Piece();
    // The text up to the next NUL byte (or the end), which is skipped.
    std::string Text();
    std::span<const std::uint8_t> Rest() const { return m_rest; }

private:
    std::span<const std::uint8_t> m_rest;
};

// A host that shows nothing and paints the map through a callback when asked
// to redraw, as the editor does.
class RedrawingHost : public shell::SilentHost {
public:
    std::function<void()> onRedraw;
    void RedrawMap() override
    {
        if (onRedraw) {
            onRedraw();
        }
    }
};

} // namespace tervale::fuzz
