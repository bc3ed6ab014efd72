#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/Host.h"

namespace tervale::test {

// A host that records everything the engine shows and answers messages from a
// script (Ok or the first button when the script is empty).
class RecordingHost : public shell::Host {
public:
    struct Message {
        std::string text;
        std::string title;
        shell::MessageButtons buttons;
    };

    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void SetStatusPanel(int panel, const std::string& text) override
    {
        panels.at(static_cast<std::size_t>(panel - 1)) = text;
    }
    std::string StatusPanel(int panel) const override { return panels.at(static_cast<std::size_t>(panel - 1)); }
    void SetCaption(const std::string& text) override { caption = text; }
    shell::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                     shell::MessageButtons buttons) override;
    void DoEvents() override { ++doEventsCount; }
    void RedrawMap() override;
    bool StopRequested() override { return stopWhen && stopWhen(); }

    std::vector<std::string> statusTexts;
    std::vector<std::string> panels = std::vector<std::string>(3);
    std::string caption;
    std::vector<Message> messages;
    std::deque<shell::MessageAnswer> answers;
    int doEventsCount = 0;
    int redrawCount = 0;
    std::function<void()> onRedraw; // runs on every redraw when set
    std::function<bool()> stopWhen; // the answer to StopRequested; never stops when unset
};

} // namespace tervale::test
