#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervale::editors {

// A text box's number as a byte field receives it, or why it cannot be stored.
struct ByteText {
    std::optional<std::uint8_t> Value;
    std::string Error; // set exactly when there is no value, naming the field and the text
};

// Converts the text of a field labelled fieldLabel ("UnitID") into a byte: a
// number with blanks around it allowed, a fraction rounded to the nearest whole
// number with halves to the even neighbour, which must then lie in 0..255.
// An empty text, a text that is not a number as a whole and a number outside
// 0..255 are refused.
ByteText ByteFromText(std::string_view text, std::string_view fieldLabel);

} // namespace tervale::editors
