/*
 * Turns the command line into the Options that the rest of the program runs on. CLI11 checks
 * single values through the small validators while it parses, and parseOptions then applies the
 * rules that need several options at once, such as pairs that exclude each other. Values that need
 * splitting or a default of their own go through local variables first and reach Options only
 * after the parse has succeeded. The `save` subcommands share the same parser and the same data
 * folder field as the game itself.
 */
#include "app/Options.h"

#include <limits.h>  // PATH_MAX, NAME_MAX: what the file system takes

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "game/race/Enums.h"

namespace app {

namespace {

// Validators: each returns what is wrong with a value, or nothing. CLI11 puts the option's name
// in front of the message and the run stops with exit code 2.

std::string checkSeed(const std::string& s) {
    // from_chars takes no leading blank or plus sign and reports overflow. It stops at the first
    // character that does not fit, so comparing end with the text's end is what refuses "12abc".
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return "'" + s + "' is not a whole number from 0 to 18446744073709551615";
    return {};
}

bool parseSize(const std::string& s, int& w, int& h) {
    // For "1280x720" the first call stores 1280 and stops at the 'x', and the second must use up
    // the rest, so "1280x720p" fails. Negative numbers parse here; checkSize's range refuses them.
    // On failure w and h may already be changed.
    const char* end = s.data() + s.size();
    const auto [xAt, ec1] = std::from_chars(s.data(), end, w);
    if (ec1 != std::errc() || xAt == end || *xAt != 'x') return false;
    const auto [last, ec2] = std::from_chars(xAt + 1, end, h);
    return ec2 == std::errc() && last == end;
}

std::string checkSize(const std::string& s) {
    int w = 0, h = 0;
    if (!parseSize(s, w, h) || w < 64 || h < 64 || w > 16384 || h > 16384)
        return "'" + s + "' is not WxH with each side from 64 to 16384, for example 1280x720";
    return {};
}

std::string checkLevel(const std::string& s) {
    // A name that parseLevel knows is not enough: only these four levels can be raced from the
    // command line.
    game::Level l{};
    if (!game::parseLevel(s, l) || (l != game::Level::JAPAN && l != game::Level::SUBURB &&
                                    l != game::Level::DESERT && l != game::Level::FOREST))
        return "unknown level '" + s + "' (JAPAN, SUBURB, DESERT or FOREST)";
    return {};
}

std::string checkMinutes(const std::string& s) {
    // from_chars also reads "nan" and "inf" as doubles. The range is written as a negated
    // condition because each comparison with NaN is false, so NaN is refused along with 0 and
    // 1441.
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !(v > 0 && v <= 24 * 60))
        return "'" + s + "' is not a number of minutes above 0 and at most 1440";
    return {};
}

// Room left in a path for the game's own names inside the folder.
constexpr std::size_t DATA_DIR_MAX = PATH_MAX - NAME_MAX - 1;

// Lengths are counted in bytes, so a name with non-ASCII letters reaches the limits sooner. A
// folder that does not exist yet passes, since Game creates it at boot; only an existing
// non-folder is refused.
std::string checkDataDir(const std::string& s) {
    if (s.empty()) return "the folder's name is empty";
    if (s.size() > DATA_DIR_MAX)
        return "the path has " + std::to_string(s.size()) + " characters; at most " +
               std::to_string(DATA_DIR_MAX) + " are usable";
    for (const auto& part : std::filesystem::path(s))
        if (part.native().size() > NAME_MAX)
            return "a folder name in the path has " + std::to_string(part.native().size()) +
                   " characters; at most " + std::to_string(NAME_MAX) + " are allowed";
    std::error_code ec;
    const auto status = std::filesystem::status(s, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return s + " exists and is not a folder";
    return {};
}

// status follows links, so a link to a regular file passes, while a folder or a FIFO does not.
// --replay uses this check too.
std::string checkScript(const std::string& s) {
    if (s == "-") return {};
    std::error_code ec;
    const auto status = std::filesystem::status(s, ec);
    if (ec) return "cannot read " + s + ": " + ec.message();
    if (!std::filesystem::is_regular_file(status)) return s + " is not a regular file";
    return {};
}

}  // namespace

// Returns nothing when the program should go on with the options in o, otherwise the exit code to
// stop with: 0 after --help or --version, 2 for a refused command line. After a refusal o may be
// partly filled.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Nearmiss: an endless traffic racer seen from the driver's seat", "nearmiss"};
    cli.set_version_flag("--version", std::string(NEARMISS_VERSION));
    cli.add_flag("--headless", o.headless, "no window, no audio device; frames of exactly 1/60 s");
    cli.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles)");
    cli.add_flag("--windowed", o.windowed, "start in a window even where the settings ask for fullscreen");
    cli.add_option("--script", o.script, "run the commands of FILE (- for standard input)")
        ->check(checkScript);
    cli.add_option("--data-dir", o.dataDir, "folder for everything the game writes")->check(checkDataDir);
    cli.add_option("--seed", o.seed, "seed of the random generator")->check(checkSeed);
    std::string size;
    cli.add_option("--size", size, "window or screen size WxH")->check(checkSize);
    std::string level;
    cli.add_option("--level", level, "start straight in a race: JAPAN, SUBURB, DESERT or FOREST")
        ->check(checkLevel);
    int car = -1;
    cli.add_option("--car", car, "the car of that race, 0..6");
    std::vector<std::string> sets;
    // Each --set takes exactly one value; without this, a vector option would also swallow the
    // arguments that follow it. Several settings need --set repeated.
    cli.add_option("--set", sets, "override a setting, KEY=VALUE")->allow_extra_args(false);
    cli.add_option("--audio-out", o.audioOut, "write what the player would hear to a WAV file");
    cli.add_flag("--no-traffic", o.noTraffic, "race on an empty road");
    cli.add_flag("--autopilot", o.autopilot, "let the built-in driver play");
    cli.add_option("--minutes", o.minutes,
                   "with --autopilot and no script: play this long, then print a summary")
        ->check(checkMinutes);
    cli.add_option("--replay", o.replay,
                   "watch the replay FILE; with --headless re-simulate it and print its results as JSON")
        ->check(checkScript);
    // The saved data, read or reset by hand; these take --data-dir and nothing else.
    CLI::App* save = cli.add_subcommand("save", "show or reset the saved data instead of playing");
    // Exactly one of show and reset must follow, which lets the code below read "not show" as
    // reset.
    save->require_subcommand(1);
    CLI::App* saveShow = save->add_subcommand("show", "print every saved value as one JSON object");
    CLI::App* saveReset = save->add_subcommand("reset", "start over, as a fresh installation");
    saveReset->add_flag("--yes", o.saveResetConfirmed, "really delete the saved data");
    // Both subcommands write the same field as the main --data-dir, so the folder may stand before
    // or after `save show`.
    for (CLI::App* sub : {saveShow, saveReset})
        sub->add_option("--data-dir", o.dataDir, "the data folder (default: the per-user data folder)")
            ->check(checkDataDir);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, the version or the error. CLI11's various error codes all become
        // 2.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    // Without --size the width and height already in o stay.
    if (cli.count("--size")) parseSize(size, o.width, o.height);  // checked above
    if (cli.count("--level")) o.level = level;
    // -1 marks "not given", so the count is needed to refuse an explicit --car -1.
    if (car != -1 || cli.count("--car")) {
        if (car < 0 || car > 6) {
            std::cerr << "nearmiss: unknown car " << car << " (0..6)\n";
            return 2;
        }
        o.car = car;
    }
    // A quick race needs both halves: --car 3 alone races in JAPAN, and --level DESERT alone takes
    // car 0.
    if (o.car && !o.level) o.level = "JAPAN";
    if (o.level && !o.car) o.car = 0;
    for (const std::string& s : sets) {
        // Only the first '=' splits, so "a=b=c" sets a to "b=c". An empty value is accepted, an
        // empty key is not.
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
    if (o.replay) {
        // A replay brings its own car, level, traffic and inputs.
        for (const char* name :
             {"--level", "--car", "--script", "--no-traffic", "--autopilot", "--minutes"}) {
            if (cli.count(name) == 0) continue;
            std::cerr << "nearmiss: --replay takes its race from the file, not " << name << "\n";
            return 2;
        }
    }
    if (o.minutes && !(*o.minutes > 0 && *o.minutes <= 24 * 60)) {
        std::cerr << "nearmiss: --minutes must be between 0 and 1440\n";
        return 2;
    }
    if (save->parsed()) {
        o.saveCommand = saveShow->parsed() ? Options::SaveCommand::SHOW : Options::SaveCommand::RESET;
        // The main parser's list does not hold the subcommands' own options, so --yes passes,
        // while `--headless save show` is refused.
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
