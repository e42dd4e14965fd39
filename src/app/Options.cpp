#include "app/Options.h"

#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "game/race/Enums.h"

namespace app {

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Nearmiss: an endless traffic racer seen from the driver's seat", "nearmiss"};
    cli.set_version_flag("--version", std::string(NEARMISS_VERSION));
    cli.add_flag("--headless", o.headless, "no window, no audio device; frames of exactly 1/60 s");
    cli.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles)");
    cli.add_flag("--windowed", o.windowed, "start in a window even where the settings ask for fullscreen");
    cli.add_option("--script", o.script, "run the commands of FILE (- for standard input)");
    cli.add_option("--data-dir", o.dataDir, "folder for everything the game writes");
    cli.add_option("--seed", o.seed, "seed of the random generator");
    std::string size;
    cli.add_option("--size", size, "window or screen size WxH");
    std::string level;
    cli.add_option("--level", level, "start straight in a race: JAPAN, SUBURB, DESERT or FOREST");
    int car = -1;
    cli.add_option("--car", car, "the car of that race, 0..6");
    std::vector<std::string> sets;
    cli.add_option("--set", sets, "override a setting, KEY=VALUE")->allow_extra_args(false);
    cli.add_option("--audio-out", o.audioOut, "write what the player would hear to a WAV file");
    cli.add_flag("--no-traffic", o.noTraffic, "race on an empty road");
    cli.add_flag("--autopilot", o.autopilot, "let the built-in driver play");
    cli.add_option("--minutes", o.minutes,
                   "with --autopilot and no script: play this long, then print a summary");
    // The saved data, read or reset by hand; these take --data-dir and nothing else.
    CLI::App* save = cli.add_subcommand("save", "show or reset the saved data instead of playing");
    save->require_subcommand(1);
    CLI::App* saveShow = save->add_subcommand("show", "print every saved value as one JSON object");
    CLI::App* saveReset = save->add_subcommand("reset", "start over, as a fresh installation");
    saveReset->add_flag("--yes", o.saveResetConfirmed, "really delete the saved data");
    for (CLI::App* sub : {saveShow, saveReset})
        sub->add_option("--data-dir", o.dataDir, "the data folder (default: the per-user data folder)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(size);
        if (!(in >> w >> x >> h) || x != 'x' || w < 64 || h < 64 || w > 16384 || h > 16384) {
            std::cerr << "nearmiss: --size must be WxH, for example 1280x720\n";
            return 2;
        }
        o.width = w;
        o.height = h;
    }
    if (!level.empty()) {
        game::Level l{};
        if (!game::parseLevel(level, l) || (l != game::Level::JAPAN && l != game::Level::SUBURB &&
                                            l != game::Level::DESERT && l != game::Level::FOREST)) {
            std::cerr << "nearmiss: unknown level '" << level << "' (JAPAN, SUBURB, DESERT or FOREST)\n";
            return 2;
        }
        o.level = level;
    }
    if (car != -1 || cli.count("--car")) {
        if (car < 0 || car > 6) {
            std::cerr << "nearmiss: unknown car " << car << " (0..6)\n";
            return 2;
        }
        o.car = car;
    }
    if (o.car && !o.level) o.level = "JAPAN";
    if (o.level && !o.car) o.car = 0;
    for (const std::string& s : sets) {
        const auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "nearmiss: --set wants KEY=VALUE, got '" << s << "'\n";
            return 2;
        }
        o.settings.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    }
    if (o.fullscreen && o.windowed) {
        std::cerr << "nearmiss: --fullscreen and --windowed exclude each other\n";
        return 2;
    }
    if (o.minutes && (*o.minutes <= 0 || *o.minutes > 24 * 60)) {
        std::cerr << "nearmiss: --minutes must be between 0 and 1440\n";
        return 2;
    }
    if (save->parsed()) {
        o.saveCommand = saveShow->parsed() ? Options::SaveCommand::SHOW : Options::SaveCommand::RESET;
        for (const CLI::Option* option : cli.get_options()) {
            if (option->count() == 0 || option->get_name() == "--data-dir") continue;
            std::cerr << "nearmiss: save " << (saveShow->parsed() ? "show" : "reset")
                      << " takes only --data-dir, not " << option->get_name() << "\n";
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace app
