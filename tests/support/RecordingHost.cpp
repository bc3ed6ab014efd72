/*
 * Answers messages from a queue and counts redraws, so that engine code can run without a window.
 * A message is stored before its answer is chosen, scripted or default.
 */
#include "RecordingHost.h"

namespace tervale::test {

shell::MessageAnswer RecordingHost::ShowMessage(const std::string& text, const std::string& title,
                                                shell::MessageButtons buttons)
{
    messages.push_back({text, title, buttons});
    if (!answers.empty()) {
        const shell::MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return buttons == shell::MessageButtons::Ok ? shell::MessageAnswer::Ok : shell::MessageAnswer::Yes;
}

void RecordingHost::RedrawMap()
{
    // Counted before the callback runs, so the callback already sees the new total.
    ++redrawCount;
    if (onRedraw) {
        onRedraw();
    }
}

} // namespace tervale::test
