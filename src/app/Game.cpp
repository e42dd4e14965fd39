#include "app/Game.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>  // sleep_for: waiting out a save command

#include <SDL2/SDL_filesystem.h>  // SDL_GetPrefPath: the per-user data folder
#include <spdlog/spdlog.h>

#include "app/Logging.h"
#include "content/CarRecords.h"
#include "content/CarTemplates.h"
#include "content/ContentPaths.h"
#include "content/LevelScenes.h"
#include "content/LoaderScene.h"
#include "content/TrafficTemplates.h"
#include "content/ads/Trailer.h"
#include "content/looks/CarPreviews.h"
#include "content/looks/Looks.h"
#include "content/menu/MenuScene.h"
#include "content/sound/Sounds.h"
#include "content/ui/UiArt.h"
#include "content/world/Road.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/StartupWork.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/WebClient.h"  // NetPump: finished downloads reach the main thread
#include "engine/physics/Collider.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Graphics.h"
#include "engine/render/TakeScreenshot.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
#include "engine/ui/UIRoot.h"
#include "game/ads/AdOrganizer.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyAdmobManager.h"
#include "game/gameservices/GPGSManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/input/Controls.h"
#include "game/menu/BootScreen.h"
#include "game/menu/InitAndGoToMenu.h"
#include "game/menu/MManager.h"
#include "game/promo/CrossPromoManager.h"
#include "game/race/Autopilot.h"
#include "game/race/DailyRun.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/RaceReplay.h"
#include "game/save/SaveProblemNotice.h"
#include "game/save/qnStorage.h"
#include "game/services/Services.h"  // local remote configuration and analytics

namespace app {

namespace {

// Drives the preference store's own write schedule from the engine's real clock.
class PrefsPump final : public engine::EngineSystem {
  public:
    void frameStep(float, float) override {
        engine::PrefStore::instance().tick(engine::Time::realtimeSinceStartup());
        game::SaveProblemNotice::check();
    }
    // A game taken away by the system may never come back: what is pending goes to disk now.
    void applicationPause(bool paused) override { engine::PrefStore::instance().onApplicationPause(paused); }
};

// A component on an object of its own, named so, that survives scene loads.
template <class T>
T* addSurvivor(engine::Engine& engine, const char* name) {
    engine::GameObject* obj = engine.activeScene().createObject(name);
    T* component = obj->addComponent<T>();
    engine.dontDestroyOnLoad(obj);
    return component;
}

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

std::filesystem::path userSettingsFile(const Options& options, const std::filesystem::path& dataDir) {
    return options.dataDir ? dataDir / "settings.json" : userConfigFile();
}

Game::Game(Options options) : options_(std::move(options)) {}

Game::~Game() {
    engine_.reset();  // components may still write saved values as they go
    engine::net::WebClient::instance().shutdown();
    game::services::stop();
    game::GPGSManager::Instance().reset();
    engine::PrefStore::instance().close();
}

void Game::boot() {
    auto& settings = engine::Settings::instance();
    settings.clear();
    const std::filesystem::path assets = content::assetDir();
    spdlog::info("assets: {}", assets.string());
    if (!settings.mergeFile(assets / "settings.json"))
        throw engine::FatalError("settings defaults " + (assets / "settings.json").string() + " are missing");
    dataDir_ = options_.dataDir ? std::filesystem::path(*options_.dataDir) : defaultDataDir();
    const std::filesystem::path userSettings = userSettingsFile(options_, dataDir_);
    // The data folder is the game's own: a link planted there is refused. The settings file in the
    // player's configuration folder may be a link into a dotfiles folder.
    if (!userSettings.empty())
        settings.mergeFile(userSettings,
                           options_.dataDir ? engine::LinkPolicy::Refuse : engine::LinkPolicy::Follow);
    for (const auto& [k, v] : options_.settings) settings.set(k, v);
    applyRenderScaleSetting();

    engine::AppInfo& info = engine::AppInfo::get();
    info.version = NEARMISS_VERSION;
    info.dataFolder = dataDir_;
    info.settingsFile = userSettings;
    if (const std::filesystem::path logs = logFolder(options_); !logs.empty())
        info.logFile = logs / "nearmiss.log";
    info.screenshotFolder = dataDir_;  // with the rest of the player's files

    // Every race is recorded into the data folder; --replay plays one instead.
    game::RaceReplay::reset();
    game::DailyRun::reset();
    game::RaceReplay::setFolder(dataDir_);
    game::RaceReplay::setRaceOptions(options_.hud, options_.noTraffic, options_.autopilot, options_.seed,
                                     NEARMISS_VERSION);
    if (options_.replay) {
        auto data = std::make_unique<game::ReplayData>();
        std::string reason;
        if (!game::RaceReplay::load(*options_.replay, *data, reason))
            throw ReplayRefused("replay " + *options_.replay + " refused: " + reason);
        options_.hud = data->hud;
        options_.noTraffic = data->noTraffic;
        options_.autopilot = data->autopilot;
        options_.level = std::string(game::toString(static_cast<game::Level>(data->level)));
        options_.car = data->car;
        replay_ = std::move(data);
    }

    lockDataFolder();
    engine::Notice::clear();
    game::SaveProblemNotice::reset();
    engine::PrefStore::instance().open(dataDir_);
    game::qnStorage::Reset();  // the storage units read the store that is open now
    engine::Random::seed(options_.seed);

    engine::SdlPlatform* window = nullptr;
    if (options_.headless) {
        platform_ = std::make_unique<engine::HeadlessPlatform>(options_.width, options_.height);
    } else {
        engine::SdlWindowOptions wo;
        wo.width = options_.width;
        wo.height = options_.height;
        wo.virtualPadFile = settings.getString("input.virtualPad", "");
        wo.softwareThreads = static_cast<int>(settings.getInt("render.softwareThreads", 8));
        // Immersive mode: fullscreen at start where the settings ask for it, unless --windowed.
        wo.fullscreen =
            options_.fullscreen || (!options_.windowed && settings.getBool("screen.immersive", false));
        std::string error;
        auto sdl = engine::SdlPlatform::create(wo, error);
        if (!sdl) throw WindowError(error);
        window = sdl.get();
        platform_ = std::move(sdl);
    }
    engine_ = std::make_unique<engine::Engine>(*platform_);
    // The keys', the pads' and the pointer's meanings for the game, read once a frame before any
    // component runs: the car's driver, the menus' moves, the race's actions.
    game::Controls::reset();
    game::Controls::loadKeys();  // the player's own keys, from the saved options
    systems_.push_back(std::make_unique<game::ControlsSystem>());
    engine_->addSystem(systems_.back().get());
    // A chosen car or level, and the autopilot demo without a script, race at once; every other
    // start goes through the boot scene into the menu.
    const bool quickRace = options_.level || options_.car || (options_.autopilot && !options_.script);
    // What the boot scene does not show is made while it shows, in a window: its 1.5 s then start
    // with the window, not after the pictures and sounds. Headless runs and quick races make it now.
    auto work = std::make_unique<engine::StartupWork>();
    engine::StartupWork* startup = work.get();
    systems_.push_back(std::move(work));
    engine_->addSystem(startup);
    const bool buildWhileBooting = window && !quickRace;
    auto build = [&](std::string_view name, std::function<void()> piece) {
        if (buildWhileBooting)
            startup->add(std::string(name), std::move(piece));
        else
            piece();
    };
    // The menus' and the HUD's pictures: CPU data, so headless runs have them as well.
    for (auto& step : content::uiArtSteps()) build("menu pictures", std::move(step));
    // Every car's tuning, read once: the looks, the templates and the garage take it from there.
    content::loadCarRecords(assets);
    if (window) {
        auto gl = std::make_unique<engine::GlRenderer>(*platform_);
        // Looks are CPU meshes and textures; the renderer uploads what it draws. The garage's
        // car pictures are rendered once, with the GL context.
        build("looks", [] { content::registerLooks(); });
        build("car pictures", [renderer = gl.get()] { content::renderCarPreviews(*renderer); });
        // The menu's pictures uploaded while the boot shows, not in the menu's first frame: the
        // boot screen's background first (it shows once that is done), then one piece each.
        if (buildWhileBooting) {
            std::vector<std::string> names = content::uiArtNames();
            for (int car = 0; car < game::Globals::CAR_COUNT; ++car)
                names.push_back("car_preview_" + std::to_string(car));
            std::stable_partition(names.begin(), names.end(),
                                  [](const std::string& n) { return n == "menu_background"; });
            for (std::string& name : names)
                build(name == "menu_background" ? game::BootScreen::BACKGROUND_PIECE : "picture uploaded",
                      [renderer = gl.get(), name = std::move(name)] { renderer->preloadTextures({name}); });
        }
        systems_.push_back(std::move(gl));
        renderer_ = systems_.back().get();
        engine_->addSystem(renderer_);
    }
    // Sound: the player's speakers in the window, a WAV file with --audio-out, silence otherwise.
    auto audio = std::make_unique<engine::AudioSystem>();
    if (options_.audioOut) {
        if (!audio->openLoopback(*options_.audioOut))
            spdlog::warn("audio: cannot write {}; playing silent", *options_.audioOut);
    } else if (!options_.headless) {
        audio->openDefaultDevice();
    }
    engine_->addSystem(audio.get());
    systems_.push_back(std::move(audio));
    for (auto& step : content::soundSteps()) build("sounds", std::move(step));
    if (buildWhileBooting) build("menu music", [] { content::prepareMenuMusic(); });
    content::registerTrailer();
    systems_.push_back(std::make_unique<PrefsPump>());
    engine_->addSystem(systems_.back().get());
    systems_.push_back(std::make_unique<engine::TriggerSystem>());
    engine_->addSystem(systems_.back().get());
    // The UI's slides and fades; one tween engine per run.
    if (!engine::TweenSystem::instance()) {
        systems_.push_back(std::make_unique<engine::TweenSystem>());
        engine_->addSystem(systems_.back().get());
    }
    engine::Localization::load(assets / "lang");

    // Remote configuration and analytics, and the thread that finishes downloads on the main thread.
    game::services::startLocal(dataDir_, assets);
    systems_.push_back(std::make_unique<engine::net::NetPump>());
    engine_->addSystem(systems_.back().get());
    game::GPGSManager::Instance().reset();
    game::GPGSManager::Instance().setServices(std::make_unique<game::LocalGameServices>(dataDir_));

    content::registerCarTemplates(assets);
    content::registerTrafficTemplates(assets);
    content::registerWorldTemplates();
    content::RaceOptions race;
    race.noTraffic = options_.noTraffic;
    race.hud = options_.hud;
    if (options_.autopilot)
        race.extras = [](engine::Scene& s) { s.createObject("Autopilot")->addComponent<game::Autopilot>(); };
    content::registerLevelScenes(race);
    content::registerLoaderScene();
    content::registerBootScene();
    content::registerMenuScene();
    game::MyAdmobManager::reset();

    if (!quickRace) {
        engine_->loadSceneNow("boot");
    } else {
        startQuickRace();
    }
    if (window) {
        // F9 writes a screenshot in every scene of the windowed game.
        engine::GameObject* shot = engine_->activeScene().createObject("TakeScreenshot");
        shot->addComponent<engine::TakeScreenshot>();
        engine_->dontDestroyOnLoad(shot);
    }
}

void Game::applyRenderScaleSetting() {
    const auto& settings = engine::Settings::instance();
    const std::string text = settings.getString("render.scale", "");
    if (text.empty() || text == "auto") {
        engine::GraphicsSettings::setScaleOverride(std::nullopt);
        return;
    }
    const double scale = settings.getDouble("render.scale", -1.0);  // logs a text that is no number
    engine::GraphicsSettings::setScaleOverride(scale < 0 ? std::nullopt
                                                         : std::optional<float>(static_cast<float>(scale)));
}

void Game::lockDataFolder() {
    // A save command holds the lock only for the moment it takes to read or reset the store.
    constexpr int ATTEMPTS = 60;
    constexpr auto PAUSE = std::chrono::milliseconds(50);
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);  // the store would make it next anyway
    folderLock_ = std::make_unique<engine::FolderLock>();
    for (int attempt = 1;; ++attempt) {
        const engine::FolderLock::Result result = folderLock_->lock(dataDir_, false);
        if (result == engine::FolderLock::Result::LOCKED) return;
        if (result == engine::FolderLock::Result::UNAVAILABLE) {
            spdlog::warn("data folder: no lock ({}); the save command lines cannot tell that this game runs",
                         folderLock_->error());
            return;
        }
        if (attempt == ATTEMPTS) {
            spdlog::warn("data folder: {} stays locked by a save command; playing on without the lock",
                         dataDir_.string());
            return;
        }
        std::this_thread::sleep_for(PAUSE);
    }
}

void Game::startQuickRace() {
    // Saved ownership and cash into memory, as the boot scene does before the menu.
    game::InitAndGoToMenu::loadSavedStateIntoGlobals();

    // As if the car and level had been chosen in the garage (the demo: the first of each).
    game::Level level = game::Level::JAPAN;
    if (options_.level) game::parseLevel(*options_.level, level);
    game::GameStateManager::selectCar(options_.car.value_or(0));
    game::GameStateManager::selectedLevel = level;
    if (replay_) game::RaceReplay::startPlaying(std::move(*replay_));
    engine_->loadSceneNow(game::GameStateManager::getSelectedLevelName());
    // The process-wide services, each on an object of its own that survives scene loads, started
    // as the boot starts them.
    addSurvivor<game::MyGameCenterManagerGlobal>(*engine_, "MyGameCenterManagerGlobal");
    game::CrossPromoManager::Instance();
    game::InitAndGoToMenu::startServices(*addSurvivor<game::AdOrganizer>(*engine_, "AdOrganizer"));
}

void Game::runWindowed() {
    auto* window = dynamic_cast<engine::SdlPlatform*>(platform_.get());
    if (!window) return;
    window->measureFrame();  // the first frame starts now, not at boot
    while (!quitRequested()) {
        // Whole microseconds, as replays keep them.
        const double dt = game::RaceReplay::toMicros(window->measureFrame());
        const double real = game::RaceReplay::toMicros(platform_->realTime());
        if (game::RaceReplay::viewerHeld()) {
            engine_->redraw();  // a replay held by its viewer: nothing moves
        } else {
            if (game::RaceReplay::viewerSpeed() == 2) {
                // Double speed: a recorded frame more, simulated but not drawn.
                engine_->setDrawFrames(false);
                runFrame(dt, &real);
                engine_->setDrawFrames(true);
            }
            runFrame(dt, &real);
        }
        game::RaceReplay::readViewerControls();
        ++frames_;
        if (!menuReadyNoted_) noteMenuReady();
    }
}

void Game::runFrames(long long n) {
    for (long long i = 0; i < n && !quitRequested(); ++i) {
        runFrame(FRAME);
        ++frames_;
        if (!menuReadyNoted_) noteMenuReady();
    }
}

void Game::runFrame(double frameSeconds, const double* realTime) {
    double recordedReal = 0;
    bool useRecorded = false;
    game::RaceReplay::beforeFrame(frameSeconds, recordedReal, useRecorded);
    if (useRecorded)
        engine_->frame(frameSeconds, recordedReal);
    else if (realTime)
        engine_->frame(frameSeconds, *realTime);
    else
        engine_->frame(frameSeconds);
}

int Game::runReplayHeadless(std::ostream& out) {
    while (game::RaceReplay::mode() == game::RaceReplay::Mode::PLAYING &&
           game::RaceReplay::framesPlayed() < game::RaceReplay::replay().frames.size() && !quitRequested()) {
        runFrame(FRAME);
        ++frames_;
    }
    bool verified = false;
    out << replayJson(verified) << std::endl;
    return verified ? 0 : 1;
}

void Game::runSeconds(double seconds) {
    runFrames(std::llround(seconds / FRAME));
}

void Game::noteMenuReady() {
    const std::string& scene = engine_->activeScene().name();
    if (scene == "boot") return;
    if (scene != "menu") {
        menuReadyNoted_ = true;  // straight into a race: there is no boot to the menu to report
        return;
    }
    engine::GameObject* obj = engine_->find("MManager");
    const auto* menu = obj ? obj->getComponent<game::MManager>() : nullptr;
    if (!menu || !menu->menuTakesInput()) return;
    menuReadyNoted_ = true;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - created_).count();
    spdlog::info("boot: the menu takes input after {:.2f} s ({} frames)", seconds, frames_);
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
            engine::Input::queueKey(engine::keyFromName(c.name()), c.down);
            return true;
        case T::Click:
        case T::Press: {
            engine::GameObject* obj = engine_->find(c.name());
            if (!obj) obj = engine_->activeScene().findIncludingInactive(c.name());
            if (!obj) {
                error = "no UI widget named '" + c.name() + "' in this scene";
                return false;
            }
            return c.type == T::Click ? engine::UIRoot::click(obj, error)
                                      : engine::UIRoot::press(obj, c.down, error);
        }
        case T::AdFinish:
        case T::AdClose: {
            auto& ads = game::LocalAdService::instance();
            if (c.type == T::AdFinish ? ads.finishVideo() : ads.closeVideo()) return true;
            error = "no rewarded video is on screen";
            return false;
        }
        case T::Call: {
            engine::GameObject* obj = engine_->find(c.name());
            if (!obj) {
                error = "no object named '" + c.name() + "' in this scene";
                return false;
            }
            const engine::HandlerArg arg =
                c.hasArg ? engine::HandlerArg::ofText(c.arg()) : engine::HandlerArg::none();
            return engine_->callHandler(obj, c.handler(), arg, error);
        }
        case T::Dump:
            out << dumpJson() << "\n" << std::flush;
            return true;
    }
    return true;
}

}  // namespace app
