// nearmiss: the game. With --headless it runs without a window or audio device, for scripts,
// tests and the autopilot demo.

#include <csignal>  // SIGXFSZ ignored; SIGKILL for the fault tests' chosen commit
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "app/Game.h"
#include "app/Logging.h"
#include "app/Options.h"
#include "app/SaveCommand.h"
#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/OwnFile.h"
#include "engine/prefs/PrefStore.h"

namespace {

// NEARMISS_KILL_AT_COMMIT=N (fault tests only): the process ends by SIGKILL when the preference
// store's Nth write transaction has put its changes into the file and is about to commit them,
// so a test can check that a restart finds the state before or after that write, never a mix.
int killAtCommit = 0;

void killAtChosenCommit(int commitNumber) {
    if (commitNumber == killAtCommit) std::raise(SIGKILL);
}

void armKillAtCommit() {
    const char* text = std::getenv("NEARMISS_KILL_AT_COMMIT");
    if (text == nullptr || *text == '\0') return;
    killAtCommit = std::atoi(text);
    if (killAtCommit <= 0) return;
    engine::PrefStore::instance().setCommitProbe(&killAtChosenCommit);
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) reached by a write would otherwise end the game by SIGXFSZ at
    // once. Ignored, the write fails with EFBIG like one on a full disk: the preference store keeps
    // its last good file and says so in the log, and the game plays on.
    std::signal(SIGXFSZ, SIG_IGN);
    armKillAtCommit();

    app::Options options;
    if (auto code = app::parseOptions(argc, argv, options)) return *code;
    if (options.saveCommand != app::Options::SaveCommand::NONE)
        return app::runSaveCommand(options, std::cout, std::cerr);

    // Logs go to standard error and the log file; standard output carries dumps and summaries only.
    app::setUpLogging(options);

    std::vector<app::ScriptCommand> script;
    if (options.script) {
        // Read whole and capped before parsing: standard input, or a regular file (the player
        // named it, so a link to one is fine).
        std::string text, error;
        bool read = false;
        if (*options.script == "-") {
            read = app::readCapped(std::cin, app::MAX_SCRIPT_BYTES, text);
            if (!read)
                error = "standard input holds more than " + std::to_string(app::MAX_SCRIPT_BYTES) + " bytes";
        } else {
            read = engine::readOwnFile(*options.script, app::MAX_SCRIPT_BYTES, text, error,
                                       engine::LinkPolicy::Follow);
        }
        if (!read) {
            std::cerr << "nearmiss: cannot read script: " << error << "\n";
            return 2;
        }
        if (!app::parseScript(text, script, error)) {
            std::cerr << "nearmiss: script " << error << "\n";
            return 2;
        }
    }

    if (options.headless && !options.script && !options.autopilot && !options.minutes && !options.replay) {
        options.autopilot = true;  // a plain headless start is the autopilot demo
        options.minutes = 1;
    }
    if (options.minutes && !options.script) options.autopilot = true;

    try {
        app::Game game(options);
        game.boot();
        if (options.replay && options.headless) return game.runReplayHeadless(std::cout);
        if (options.script) return game.runScript(script, std::cout, std::cerr);
        if (!options.headless && !options.minutes) {
            game.runWindowed();
            return 0;
        }
        game.runSeconds(options.minutes.value_or(1) * 60.0);
        std::cout << game.summaryJson() << std::endl;
        return 0;
    } catch (const app::ReplayRefused& e) {
        std::cerr << "nearmiss: " << e.what() << "\n";
        return 2;
    } catch (const app::WindowError& e) {
        std::cerr << "nearmiss: " << e.what() << "\n";
        return 4;
    } catch (const engine::FatalError& e) {
        std::cerr << "nearmiss: broken build: " << e.what() << "\n";
        return 3;
    } catch (const std::filesystem::filesystem_error& e) {
        // Paths come from the command line and the environment: a clear word, not an abort.
        std::cerr << "nearmiss: " << e.what() << "\n";
        return 2;
    }
}
