#include "startup/FontSetUp.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace tervale::app {

void StartFontSetUp()
{
    // FcInit is safe to call from several threads at once: the first to
    // finish sets the configuration every later call returns.
    std::thread([] { FcInit(); }).detach();
}

} // namespace tervale::app
