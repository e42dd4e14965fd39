#pragma once
// One run of the game: settings, saved data, the engine with its platform, the content, and the
// first scene. The headless runner and the windowed game both drive it frame by frame.

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Script.h"

namespace engine {
class Engine;
class Platform;
class EngineSystem;
class FolderLock;
}  // namespace engine

namespace game {
struct ReplayData;
}

namespace app {

// The window could not be made (no display, no GL 3.3): the app says why and exits with 4.
class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A replay file the game cannot play (its reason in what()): the app says so and exits with 2.
class ReplayRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Game {
  public:
    static constexpr double FRAME = 1.0 / 60.0;

    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Settings, saved data, content and the first scene. Throws engine::FatalError for a broken build,
    // WindowError when a windowed run cannot open its window.
    void boot();
    // The windowed game: frames as long as the real clock says until the player quits.
    void runWindowed();
    void runFrames(long long n);
    void runSeconds(double seconds);
    bool quitRequested() const;

    // The state as one JSON object on one line.
    std::string dumpJson() const;
    // The autopilot's one-line summary.
    std::string summaryJson() const;
    // --replay --headless: runs the replay's frames as fast as it can and prints its results, the
    // recorded ones and the final state as one JSON line. 0 when the results are the recorded
    // ones, 1 when not.
    int runReplayHeadless(std::ostream& out);
    std::string replayJson(bool& verified) const;
    // Runs a parsed script. Returns 0, or 2 with a message naming the line on err.
    int runScript(const std::vector<ScriptCommand>& script, std::ostream& out, std::ostream& err);

    engine::Engine& engine() { return *engine_; }
    // The windowed game's renderer (nullptr headless): benchmarks detach it to fast-forward.
    engine::EngineSystem* renderer() const { return renderer_; }
    const Options& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

  private:
    // One frame of the given length, or of the replay's recorded one while a replay plays.
    void runFrame(double frameSeconds, const double* realTime = nullptr);
    bool runCommand(const ScriptCommand& c, std::ostream& out, std::string& error);
    // Straight into the race of --level/--car (or the demo), with the services the boot scene
    // would have started.
    void startQuickRace();
    // Logs, once, how long the boot took to reach a menu that takes input (windowed: the player's
    // wait; headless: the boot's work with its waits simulated).
    void noteMenuReady();
    // Holds the data folder's lock for this run (shared with other games), so that the save
    // command lines refuse to work under it.
    void lockDataFolder();
    // `render.scale`: a number from 0.5 to 1 pins the 3D view's scale over the graphics setting;
    // empty or "auto" leaves it to the setting.
    static void applyRenderScaleSetting();

    Options options_;
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<engine::EngineSystem>> systems_;
    engine::EngineSystem* renderer_ = nullptr;
    long long frames_ = 0;
    std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
    bool menuReadyNoted_ = false;
    std::unique_ptr<engine::FolderLock> folderLock_;  // released after the store is closed
    std::unique_ptr<game::ReplayData> replay_;        // --replay: played by the first race
};

// Where the game writes when no --data-dir is given.
std::filesystem::path defaultDataDir();
// The player's settings overrides for these options (settings.json in --data-dir, else in the XDG
// config folder); empty when there is no such place.
std::filesystem::path userSettingsFile(const Options& options, const std::filesystem::path& dataDir);

}  // namespace app
