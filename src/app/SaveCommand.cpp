#include "app/SaveCommand.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/Game.h"                    // the data folder and settings file a game would use
#include "content/ContentPaths.h"        // the released settings
#include "engine/core/JsonText.h"        // saved texts need not be UTF-8
#include "engine/core/Settings.h"        // the scrambler's keys are settings
#include "engine/platform/FolderLock.h"  // never under a running game
#include "engine/prefs/PrefStore.h"
#include "game/race/Globals.h"
#include "game/save/RaceRecords.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/save/qnStorage.h"

namespace app {

namespace fs = std::filesystem;

namespace {

using SGM = game::SaveGameManager;
using SSGM = game::SecureSaveGameManager;

// A float as the decimal text it was saved as ("0.3", not 0.30000001192092896).
double exactly(float value) {
    return std::stod(fmt::format("{}", value));
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Warnings on standard error, nothing in a file: a command that reads the saved data writes
// nothing beside it.
void setUpCommandLogging() {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("nearmiss", console);
    logger->set_level(spdlog::level::warn);
    spdlog::set_default_logger(logger);
}

// The settings a game on this folder would read: the scrambler's keys are among them.
bool loadSettings(const Options& options, const fs::path& dataDir, std::ostream& err) {
    auto& settings = engine::Settings::instance();
    settings.clear();
    const fs::path released = content::assetDir() / "settings.json";
    if (!settings.mergeFile(released)) {
        err << "nearmiss: broken build: settings defaults " << released.string() << " are missing\n";
        return false;
    }
    const fs::path user = userSettingsFile(options, dataDir);
    // As the game reads it: a link planted in the data folder is refused, the player's own
    // configuration file may be a link.
    if (!user.empty() && pathExists(user))
        settings.mergeFile(user, options.dataDir ? engine::LinkPolicy::Refuse : engine::LinkPolicy::Follow);
    return true;
}

}  // namespace

std::string savedDataJson() {
    using json = nlohmann::ordered_json;
    json j;
    j["totalCoins"] = SSGM::getTotalCoins();
    j["totalMoney"] = SGM::getTotalMoney();
    json hasCar = json::array(), available = json::array(), cars = json::array();
    for (int car = 0; car < game::Globals::CAR_COUNT; ++car) {
        hasCar.push_back(SSGM::getHasCar(car));
        available.push_back(SGM::getAvailableForCar(car));
        cars.push_back({{"speedLevel", SGM::getSpeedLevelForCar(car)},
                        {"handlingLevel", SGM::getHandlingLevelForCar(car)},
                        {"brakingLevel", SGM::getBrakingLevelForCar(car)},
                        {"colorNo", SGM::getCurColorNoForCar(car)},
                        {"wheelNo", SGM::getCurWheelNoForCar(car)}});
    }
    j["hasCar"] = hasCar;
    j["hasCarOld"] = {SSGM::getHasCar2(), SSGM::getHasCar3(), SSGM::getHasCar4(), SSGM::getHasCar5()};
    j["availableForCar"] = available;
    j["hasLevel1"] = SSGM::getHasLevel1();
    j["hasLevel3"] = SSGM::getHasLevel3();
    j["bestScore"] = exactly(SGM::getBestSprintScoreNormal());
    j["soundVolume"] = exactly(SGM::getSoundVolume());
    j["musicVolume"] = exactly(SGM::getMusicVolume());
    j["steering"] = SGM::getSteeringMode();
    j["acceleration"] = SGM::getAccelerationMode();
    j["language"] = SGM::getLanguage();
    j["graphics"] = SGM::getGraphicsQuality();
    j["timesPlayed"] = SGM::getTimesPlayed();
    j["motionEffects"] = SGM::getMotionEffects();
    j["cameraView"] = SGM::getCameraView();
    j["mirror"] = SGM::getMirror();
    j["firstRaceHintSeen"] = SGM::getFirstRaceHintSeen();
    j["keyBindings"] = SGM::getKeyBindings();
    j["cars"] = cars;
    j["playedOnce"] = SGM::getPlayedOnce();
    j["installedAfter160"] = SSGM::getInstalledAfter160();
    j["agreement"] = SSGM::getAgreement();
    j["willAuthGoogle"] = SSGM::getWillAuthGoogle();
    j["ratedApp"] = SSGM::getRatedApp();
    j["playedOnceMainMenu"] = SGM::getPlayedOnceMainMenu();
    j["whatsNewShownOnce"] = SGM::getWhatsNewShownOnce();
    j["playedBefore16"] = SGM::playedBefore16();
    json levels = json::object();
    std::vector<int> scores;
    for (game::Level level :
         {game::Level::JAPAN, game::Level::SUBURB, game::Level::DESERT, game::Level::FOREST}) {
        json best = json::array();
        for (int car = 0; car < game::Globals::CAR_COUNT; ++car)
            best.push_back(game::RaceRecords::getBestScore(level, car));
        game::RaceRecords::getLastScores(level, scores);
        levels[std::string(game::toString(level))] = {{"bestByCar", best}, {"lastScores", scores}};
    }
    j["records"] = {{"totalRaces", game::RaceRecords::getTotalRaces()},
                    {"totalNearMisses", game::RaceRecords::getTotalNearMisses()},
                    {"totalDistanceMetres", game::RaceRecords::getTotalDistanceMetres()},
                    {"levels", levels}};
    return engine::jsonText(j);
}

int runSaveCommand(const Options& options, std::ostream& out, std::ostream& err) {
    setUpCommandLogging();
    const bool show = options.saveCommand == Options::SaveCommand::SHOW;
    const fs::path dataDir = options.dataDir ? fs::path(*options.dataDir) : defaultDataDir();
    const fs::path file = dataDir / engine::PrefStore::FILE_NAME;

    if (!show && !options.saveResetConfirmed) {
        err << "nearmiss: save reset deletes every saved value in " << file.string()
            << " (cash, cars, levels, best score, volumes, controls, language, the terms accepted), so that "
               "the next start is a fresh installation. It cannot be undone. Leaderboard, achievements, "
               "screenshots and settings are kept. Run again with --yes to do it.\n";
        return 2;
    }
    if (!loadSettings(options, dataDir, err)) return 3;

    // Nothing saved yet: the defaults, without making a folder or a file for them.
    if (!pathExists(file)) {
        if (show) {
            game::qnStorage::Reset();
            out << savedDataJson() << "\n";
        } else {
            out << "nearmiss: nothing is saved in " << dataDir.string()
                << "; it is a fresh installation already\n";
        }
        return 0;
    }

    engine::FolderLock lock;
    const engine::FolderLock::Result locked = lock.lock(dataDir, true);
    if (locked == engine::FolderLock::Result::BUSY) {
        err << "nearmiss: a game is running on " << dataDir.string() << "; quit it first (nothing was "
            << (show ? "read" : "changed") << ")\n";
        return EXIT_GAME_RUNNING;
    }
    if (locked == engine::FolderLock::Result::UNAVAILABLE) {
        if (!show) {
            err << "nearmiss: cannot reset " << dataDir.string() << ": " << lock.error()
                << "; nothing was changed\n";
            return EXIT_SAVE_FAILED;
        }
        // A folder this user may only read: no game of this user writes there either.
        spdlog::warn("save show: no lock on {} ({}); reading it anyway", dataDir.string(), lock.error());
    }

    engine::PrefStore& store = engine::PrefStore::instance();
    const bool opened = store.open(dataDir);
    game::qnStorage::Reset();  // the units read the store that is open now
    int code = 0;
    if (show) {
        out << savedDataJson() << "\n";
    } else if (!opened) {
        err << "nearmiss: cannot reset: " << file.string()
            << " cannot be opened (see above); nothing was changed\n";
        code = EXIT_SAVE_FAILED;
    } else {
        store.deleteAll();
        if (store.save()) {
            out << "nearmiss: every saved value in " << file.string()
                << " was deleted; the next start is a fresh installation\n";
        } else {
            err << "nearmiss: cannot reset: writing " << file.string()
                << " failed (see above); the saved data is unchanged\n";
            code = EXIT_SAVE_FAILED;
        }
    }
    // Nothing is pending after a read or a confirmed reset; after a failed one, close must not try
    // again behind the message.
    store.discardPendingChanges();
    store.close();
    game::qnStorage::Reset();
    return code;
}

}  // namespace app
