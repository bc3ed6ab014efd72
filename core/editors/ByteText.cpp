/*
 * Turns a field's text into a byte or one sentence of refusal, testing for blanks, then for a
 * number, then for the range, so the first failure words the message.
 */
#include "editors/ByteText.h"

#include "shell/NumberText.h"

namespace tervale::editors {

ByteText ByteFromText(std::string_view text, std::string_view fieldLabel)
{
    ByteText result;
    const std::string label(fieldLabel);
    const std::string quoted = "\"" + std::string(text) + "\"";
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        result.Error = label + " is empty; it needs a number from 0 to 255.";
        return result;
    }
    const std::optional<double> number = shell::ParseNumber(text);
    if (!number) {
        result.Error = label + " " + quoted + " is not a number; it needs a number from 0 to 255.";
        return result;
    }
    // ToByte leaves Value empty when the number does not fit, so Error is written just on that
    // path.
    result.Value = shell::ToByte(*number);
    if (!result.Value) {
        result.Error = label + " " + quoted + " is outside 0 to 255.";
    }
    return result;
}

} // namespace tervale::editors
