#pragma once

#include <cstddef>
#include <string>

namespace tervale::mapview {

// The last characters typed on the map window, which open the hidden
// maintenance prompt when they spell its access word.
class KeyBuffer {
public:
    // What the buffer holds once the prompt has closed.
    static constexpr char AfterPrompt[] = "Map";

    // Keeps the last `capacity` characters (at least one).
    explicit KeyBuffer(std::size_t capacity);

    // Appends a typed character, dropping the oldest one beyond the capacity.
    void Type(char key);
    // After the prompt, whatever its reply, the buffer starts again from "Map".
    void ResetAfterPrompt() { m_text = AfterPrompt; }

    const std::string& Text() const { return m_text; }

private:
    std::size_t m_capacity;
    std::string m_text;
};

} // namespace tervale::mapview
