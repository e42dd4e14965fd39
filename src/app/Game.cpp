#include "app/Game.h"

#include <cmath>
#include <cstdlib>

#include <SDL2/SDL_filesystem.h>  // SDL_GetPrefPath: the per-user data folder
#include <spdlog/spdlog.h>

#include "content/CarTemplates.h"
#include "content/ContentPaths.h"
#include "content/LevelScenes.h"
#include "content/LoaderScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "game/race/Autopilot.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/save/SecureSaveGameManager.h"

namespace app {

namespace {

// Drives the preference store's own write schedule from the engine's real clock.
class PrefsPump final : public engine::EngineSystem {
  public:
    void frameStep(float, float) override {
        engine::PrefStore::instance().tick(engine::Time::realtimeSinceStartup());
    }
};

std::filesystem::path userConfigFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "nearmiss" / "settings.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "nearmiss" / "settings.json";
    return {};
}

}  // namespace

std::filesystem::path defaultDataDir() {
    if (char* p = SDL_GetPrefPath("nearmiss", "nearmiss")) {
        std::filesystem::path dir(p);
        SDL_free(p);
        return dir;
    }
    spdlog::warn("no per-user data folder; using ./nearmiss-data");
    return "nearmiss-data";
}

Game::Game(Options options) : options_(std::move(options)) {}

Game::~Game() {
    engine_.reset();  // components may still write saved values as they go
    engine::PrefStore::instance().close();
}

void Game::boot() {
    auto& settings = engine::Settings::instance();
    settings.clear();
    const std::filesystem::path assets = content::assetDir();
    if (!settings.mergeFile(assets / "settings.json"))
        throw engine::FatalError("settings defaults " + (assets / "settings.json").string() + " are missing");
    dataDir_ = options_.dataDir ? std::filesystem::path(*options_.dataDir) : defaultDataDir();
    const std::filesystem::path userSettings =
        options_.dataDir ? dataDir_ / "settings.json" : userConfigFile();
    if (!userSettings.empty() && std::filesystem::exists(userSettings)) settings.mergeFile(userSettings);
    for (const auto& [k, v] : options_.settings) settings.set(k, v);

    engine::PrefStore::instance().open(dataDir_);
    engine::Random::seed(options_.seed);

    platform_ = std::make_unique<engine::HeadlessPlatform>(options_.width, options_.height);
    engine_ = std::make_unique<engine::Engine>(*platform_);
    systems_.push_back(std::make_unique<PrefsPump>());
    engine_->addSystem(systems_.back().get());

    // Saved ownership and cash into memory, as the boot scene does before the menu.
    game::Globals::totalCoins = game::SecureSaveGameManager::getTotalCoins();
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i)
        game::Globals::hasCar[static_cast<std::size_t>(i)] = game::SecureSaveGameManager::getHasCar(i);
    game::Globals::hasCar[0] = true;
    game::Globals::hasCar[game::Globals::PREMIUM_CAR_INDEX] = true;
    game::Globals::hasLevel3 = game::SecureSaveGameManager::getHasLevel3();

    content::registerCarTemplates(assets);
    content::RaceOptions race;
    race.noTraffic = options_.noTraffic;
    if (options_.autopilot)
        race.extras = [](engine::Scene& s) { s.createObject("Autopilot")->addComponent<game::Autopilot>(); };
    content::registerLevelScenes(race);
    content::registerLoaderScene();

    // Quick start: as if the car and level had been chosen in the garage. Without a menu yet, a
    // plain start races the first level with the first car.
    game::Level level = game::Level::JAPAN;
    if (options_.level) game::parseLevel(*options_.level, level);
    const int car = options_.car.value_or(0);
    game::Globals::selectedCar = car;
    game::GameStateManager::selectedLevel = level;
    game::GameStateManager::scoreMultiplier = game::Globals::scoreMultipliers[static_cast<std::size_t>(car)];
    game::GameStateManager::carSpeed = game::Globals::carSpeeds[static_cast<std::size_t>(car)];
    engine_->loadSceneNow(game::GameStateManager::getSelectedLevelName());
}

void Game::runFrames(long long n) {
    for (long long i = 0; i < n && !quitRequested(); ++i) {
        engine_->frame(FRAME);
        ++frames_;
    }
}

void Game::runSeconds(double seconds) {
    runFrames(std::llround(seconds / FRAME));
}

bool Game::quitRequested() const {
    return platform_ && platform_->quitRequested();
}

int Game::runScript(const std::vector<ScriptCommand>& script, std::ostream& out, std::ostream& err) {
    for (const ScriptCommand& c : script) {
        if (quitRequested()) break;
        std::string error;
        if (!runCommand(c, out, error)) {
            err << "nearmiss: script line " << c.line << ": " << error << "\n";
            return 2;
        }
    }
    return 0;
}

bool Game::runCommand(const ScriptCommand& c, std::ostream& out, std::string& error) {
    using T = ScriptCommand::Type;
    switch (c.type) {
        case T::Wait:
            runSeconds(c.seconds);
            return true;
        case T::Frames:
            runFrames(c.frames);
            return true;
        case T::Touch:
            engine::Input::queueTouch(c.id, c.x, c.y);
            return true;
        case T::Release:
            engine::Input::queueRelease(c.id);
            return true;
        case T::Tilt:
            engine::Input::setAcceleration({c.x, c.y, c.z});
            return true;
        case T::Key:
            engine::Input::queueKey(engine::keyFromName(c.name), c.down);
            return true;
        case T::Click:
        case T::Press:
            error = "no UI widget named '" + c.name + "' in this scene";
            return false;
        case T::AdFinish:
        case T::AdClose:
            error = "no rewarded video is on screen";
            return false;
        case T::Call: {
            engine::GameObject* obj = engine_->find(c.name);
            if (!obj) {
                error = "no object named '" + c.name + "' in this scene";
                return false;
            }
            const engine::HandlerArg arg =
                c.hasArg ? engine::HandlerArg::ofText(c.arg) : engine::HandlerArg::none();
            return engine_->callHandler(obj, c.handler, arg, error);
        }
        case T::Dump:
            out << dumpJson() << "\n" << std::flush;
            return true;
    }
    return true;
}

}  // namespace app
