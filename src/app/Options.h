#pragma once
// The command line, parsed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
    // `nearmiss save show` / `nearmiss save reset [--yes]`: read or reset the saved data instead of
    // playing (with --data-dir only).
    enum class SaveCommand { NONE, SHOW, RESET };
    SaveCommand saveCommand = SaveCommand::NONE;
    bool saveResetConfirmed = false;  // save reset --yes

    bool headless = false;
    bool fullscreen = false;  // --fullscreen; --windowed forces a window over the settings
    bool windowed = false;
    std::optional<std::string> script;  // a path, or "-" for standard input
    std::optional<std::string> dataDir;
    unsigned long long seed = 1;
    int width = 1280, height = 720;
    std::optional<std::string> level;                           // JAPAN, SUBURB, DESERT, FOREST
    std::optional<int> car;                                     // 0..6
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE
    std::optional<std::string> audioOut;
    bool noTraffic = false;
    // The in-race HUD; off only for tests of the HUD-less race controller.
    bool hud = true;
    bool autopilot = false;
    std::optional<double> minutes;
    // --replay FILE: watch a recorded race (headless: re-simulate it and say whether it verifies).
    std::optional<std::string> replay;
};

// Parses argv. Returns an exit code to stop with (0 for --help/--version), or nullopt to run.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace app
