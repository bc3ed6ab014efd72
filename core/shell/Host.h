#pragma once

#include <string>

namespace tervale::shell {

enum class MessageButtons { Ok, YesNoCancel, YesNo };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// What the engine asks of the user interface. The editor implements it with
// its main window; the command-line tool and the tests implement it without one.
class Host {
public:
    virtual ~Host() = default;

    // The status bar's own one-line text.
    virtual void SetStatusText(const std::string& text) = 0;
    // Status bar panels 1, 2 and 3.
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;
    virtual std::string StatusPanel(int panel) const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageButtons buttons) = 0;
    // Lets the user interface process the events that are waiting.
    virtual void DoEvents() = 0;
    // Brings the map picture up to date with the level.
    virtual void RedrawMap() = 0;
    // Long work that can be stopped offers the user a way to stop it while it
    // runs (true at its start, false at its end), and asks between its steps,
    // after letting events run, whether the user has asked to stop.
    virtual void OfferStop(bool /*offered*/) {}
    virtual bool StopRequested() { return false; }
};

// A host that shows nothing and answers every question with its first button.
class SilentHost : public Host {
public:
    void SetStatusText(const std::string& text) override { m_statusText = text; }
    void SetStatusPanel(int panel, const std::string& text) override;
    std::string StatusPanel(int panel) const override;
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageButtons buttons) override;
    void DoEvents() override {}
    void RedrawMap() override {}

    const std::string& StatusText() const { return m_statusText; }
    const std::string& Caption() const { return m_caption; }
    const std::string& LastMessage() const { return m_lastMessage; }

private:
    std::string m_statusText;
    std::string m_panels[3];
    std::string m_caption;
    std::string m_lastMessage;
};

} // namespace tervale::shell
