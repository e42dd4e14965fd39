// nearmiss: the game. With --headless it runs without a window or audio device, for scripts,
// tests and the autopilot demo.

#include <fstream>
#include <iostream>

#include <spdlog/spdlog.h>

#include "app/Game.h"
#include "app/Logging.h"
#include "app/Options.h"
#include "app/SaveCommand.h"
#include "app/Script.h"
#include "engine/core/Engine.h"

int main(int argc, char** argv) {
    app::Options options;
    if (auto code = app::parseOptions(argc, argv, options)) return *code;
    if (options.saveCommand != app::Options::SaveCommand::NONE)
        return app::runSaveCommand(options, std::cout, std::cerr);

    // Logs go to standard error and the log file; standard output carries dumps and summaries only.
    app::setUpLogging(options);

    std::vector<app::ScriptCommand> script;
    if (options.script) {
        std::string error;
        bool ok = false;
        if (*options.script == "-") {
            ok = app::parseScript(std::cin, script, error);
        } else {
            std::ifstream in(*options.script);
            if (!in) {
                std::cerr << "nearmiss: cannot read script " << *options.script << "\n";
                return 2;
            }
            ok = app::parseScript(in, script, error);
        }
        if (!ok) {
            std::cerr << "nearmiss: script " << error << "\n";
            return 2;
        }
    }

    if (options.headless && !options.script && !options.autopilot && !options.minutes) {
        options.autopilot = true;  // a plain headless start is the autopilot demo
        options.minutes = 1;
    }
    if (options.minutes && !options.script) options.autopilot = true;

    try {
        app::Game game(options);
        game.boot();
        if (options.script) return game.runScript(script, std::cout, std::cerr);
        if (!options.headless && !options.minutes) {
            game.runWindowed();
            return 0;
        }
        game.runSeconds(options.minutes.value_or(1) * 60.0);
        std::cout << game.summaryJson() << std::endl;
        return 0;
    } catch (const app::WindowError& e) {
        std::cerr << "nearmiss: " << e.what() << "\n";
        return 4;
    } catch (const engine::FatalError& e) {
        std::cerr << "nearmiss: broken build: " << e.what() << "\n";
        return 3;
    }
}
