/*
 * Remembers the latest panel texts and message in place of a window, and answers without waiting.
 */
#include "shell/Host.h"

namespace tervale::shell {

void SilentHost::SetStatusPanel(int panel, const std::string& text)
{
    // Panels count from 1 and the array from 0; other numbers change nothing.
    if (panel >= 1 && panel <= 3) {
        m_panels[panel - 1] = text;
    }
}

std::string SilentHost::StatusPanel(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1] : std::string();
}

MessageAnswer SilentHost::ShowMessage(const std::string& text, const std::string& /*title*/, MessageButtons buttons)
{
    m_lastMessage = text;
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
}

} // namespace tervale::shell
