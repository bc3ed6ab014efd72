#include "shell/WindowSystemStart.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tervale::app {
namespace {

QtMessageHandler g_previous = nullptr;
// What Qt said before it gave up: the reason (such as "could not connect to
// display") comes as a warning ahead of the fatal message.
std::vector<std::string> g_said;

void Forward(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous != nullptr) {
        g_previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

void DuringStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        g_said.push_back(message.toStdString());
        Forward(type, context, message);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr, "tervale: cannot open a window (DISPLAY=%s):\n",
                 display.isEmpty() ? "<not set>" : display.constData());
    for (const std::string& said : g_said) {
        std::fprintf(stderr, "  %s\n", said.c_str());
    }
    std::fprintf(stderr, "  %s\n", qPrintable(message));
    std::fflush(stderr);
    // The application object is half made: leave without running destructors.
    std::_Exit(1);
}

} // namespace

WindowSystemStartGuard::WindowSystemStartGuard()
{
    g_said.clear();
    g_previous = qInstallMessageHandler(DuringStart);
}

WindowSystemStartGuard::~WindowSystemStartGuard()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_said.clear();
}

} // namespace tervale::app
