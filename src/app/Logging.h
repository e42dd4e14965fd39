#pragma once
// Where the game's log goes: standard error (warnings only in headless runs, so scripts' output
// stays readable) and a rotating file, nearmiss.log, in the XDG state folder, or in --data-dir.

#include <filesystem>

#include "app/Options.h"

namespace app {

// The folder of the log file for these options.
std::filesystem::path logFolder(const Options& options);
// Installs the default logger. A log file that cannot be made is reported on standard error and
// the game goes on with standard error alone.
void setUpLogging(const Options& options);

}  // namespace app
