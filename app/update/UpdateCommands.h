#pragma once

#include <filesystem>
#include <string>

#include "shell/Host.h"

namespace tervale::app {

// Hands a web address to the desktop's web browser. Only http and https
// addresses are handed on, so an edited setting cannot start some other
// program through the desktop's handler for another scheme. Returns whether
// the address was handed on.
bool OpenSiteInBrowser(const std::string& address);

// The "Check for new version..." command: reads the update addresses from the
// settings file in the program folder, fetches the version list over HTTPS
// into that folder, tells the user the result through the host and, when the
// user wants to, opens the home page in the web browser.
void RunUpdateCheck(shell::Host& host, const std::filesystem::path& programFolder);

} // namespace tervale::app
