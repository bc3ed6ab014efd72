#pragma once

namespace tervale::app {

// Qt ends the program with an abort when it cannot open the window system:
// no X server answering on DISPLAY (one still starting, a display number taken
// by another server, a wrong authority cookie), or no usable platform plugin.
// That is a fault of where the editor runs, not a crash of the editor, so while
// the guard is active such a failure is reported on standard error with the
// display and Qt's own explanation, and the program exits with status 1.
// Other messages go to the handler that was active before.
class WindowSystemStartGuard {
public:
    WindowSystemStartGuard();
    ~WindowSystemStartGuard();
    WindowSystemStartGuard(const WindowSystemStartGuard&) = delete;
    WindowSystemStartGuard& operator=(const WindowSystemStartGuard&) = delete;
};

} // namespace tervale::app
