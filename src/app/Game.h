#pragma once
// One run of the game: settings, saved data, the engine with its platform, the content, and the
// first scene. The headless runner and the windowed game both drive it frame by frame.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Script.h"

namespace engine {
class Engine;
class Platform;
class EngineSystem;
}  // namespace engine

namespace app {

class Game {
  public:
    static constexpr double FRAME = 1.0 / 60.0;

    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Settings, saved data, content and the first scene. Throws engine::FatalError for a broken build.
    void boot();
    void runFrames(long long n);
    void runSeconds(double seconds);
    bool quitRequested() const;

    // The state as one JSON object on one line.
    std::string dumpJson() const;
    // The autopilot's one-line summary.
    std::string summaryJson() const;
    // Runs a parsed script. Returns 0, or 2 with a message naming the line on err.
    int runScript(const std::vector<ScriptCommand>& script, std::ostream& out, std::ostream& err);

    engine::Engine& engine() { return *engine_; }
    const Options& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

  private:
    bool runCommand(const ScriptCommand& c, std::ostream& out, std::string& error);

    Options options_;
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<engine::EngineSystem>> systems_;
    long long frames_ = 0;
};

// Where the game writes when no --data-dir is given.
std::filesystem::path defaultDataDir();

}  // namespace app
