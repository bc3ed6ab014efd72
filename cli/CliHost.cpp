/*
 * Passes status texts and messages on to SilentHost, printing the former when verbose and keeping
 * the latter for Messages(), and paints the level into the shared picture only when drawing was
 * asked for.
 */
#include "CliHost.h"

#include <iostream>

#include "mapview/MapRenderer.h"

namespace tervale::cli {

void CliHost::SetStatusText(const std::string& text)
{
    SilentHost::SetStatusText(text);
    if (m_verbose) {
        std::cerr << text << '\n';
    }
}

shell::MessageAnswer CliHost::ShowMessage(const std::string& text, const std::string& title,
                                          shell::MessageButtons buttons)
{
    m_messages.push_back(text);
    return SilentHost::ShowMessage(text, title, buttons);
}

void CliHost::RedrawMap()
{
    if (m_draw) {
        mapview::RedrawMap(m_state.Level, m_state.Map, m_state.Random, m_image, *this);
    }
}

} // namespace tervale::cli
