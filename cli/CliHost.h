#pragma once

#include <string>
#include <vector>

#include "mapview/MapImage.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

namespace tervale::cli {

// The command-line tool's host: status texts go to standard error when asked
// for, messages are collected for the error report, and a redraw paints the
// map picture off screen when drawing is wanted.
class CliHost final : public shell::SilentHost {
public:
    CliHost(shell::ProgramState& state, mapview::MapImage& image, bool verbose, bool draw)
        : m_state(state), m_image(image), m_verbose(verbose), m_draw(draw)
    {
    }

    void SetStatusText(const std::string& text) override;
    shell::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                     shell::MessageButtons buttons) override;
    void RedrawMap() override;

    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    shell::ProgramState& m_state;
    mapview::MapImage& m_image;
    bool m_verbose;
    bool m_draw;
    std::vector<std::string> m_messages;
};

} // namespace tervale::cli
