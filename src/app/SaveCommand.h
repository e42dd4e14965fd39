#pragma once
// The save command lines: `nearmiss save show` prints every saved value, read through the saved-data
// facades, as one JSON object; `nearmiss save reset --yes` deletes every saved value, so that the
// next start is a fresh installation. Both refuse while a game runs on the folder.

#include <ostream>
#include <string>

#include "app/Options.h"

namespace app {

// Exit codes beyond the game's own (0 done, 2 bad command line).
constexpr int EXIT_SAVE_FAILED = 1;   // the reset could not be written; the saved data is unchanged
constexpr int EXIT_GAME_RUNNING = 5;  // a game holds the data folder

// Runs options.saveCommand on options.dataDir (or the per-user data folder). The JSON and the
// confirmation go to out, messages to err. Returns the exit code.
int runSaveCommand(const Options& options, std::ostream& out, std::ostream& err);

// Every saved value, read through the facades, as one JSON object on one line (the store must be
// open, or empty for a folder with nothing saved).
std::string savedDataJson();

}  // namespace app
