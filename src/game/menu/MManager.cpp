/*
 * Runs the main menu as panels over one scene, with currentMenu naming the panel that has the
 * focus and so what the Back key does. Buttons arrive as named messages, and the panel fades park
 * currentMenu at PANEL_FADING until they finish. Purchases and video rewards change Globals, the
 * save and the widgets together, inside one save batch. Globals must hold the saved ownership
 * before start runs, since updateGUI draws the locks and marks from it. A rewarded video answers
 * later, through a subscription held while the component is enabled.
 */
#include "game/menu/MManager.h"

#include "game/services/GeneralUtils.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdOrganizer.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/gameservices/ServiceScreens.h"
#include "game/input/Controls.h"
#include "game/menu/PanelRotator.h"
#include "game/promo/CrossPromoManager.h"
#include "game/race/DailyRun.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/save/Counters.h"  // cash that does not wrap
#include "game/save/SaveGameManager.h"
#include "game/save/SaveHelper.h"  // a purchase or a reward reaches the disk in one write
#include "game/save/SecureSaveGameManager.h"
#include "game/sound/SoundManager.h"
#include "game/vehicle/CarRecord.h"

namespace game {

namespace {

using engine::GameObject;
using GSM = GameStateManager;
using SGM = SaveGameManager;
using SSGM = SecureSaveGameManager;

// A missing object and an object without a UIPanel both give null, which the fades take as nothing
// to animate.
engine::UIPanel* panelOf(GameObject* panel) {
    return panel ? panel->getComponent<engine::UIPanel>() : nullptr;
}

// Null is accepted, so a widget the scene does not have is skipped and the handlers need no checks
// of their own.
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

bool shown(const GameObject* o) {
    return o && o->activeInHierarchy();
}

// A localised text with its "%1" replaced.
std::string withValue(std::string_view key, std::string_view value) {
    std::string text = engine::Localization::get(key);
    for (auto p = text.find("%1"); p != std::string::npos; p = text.find("%1", p + value.size()))
        text.replace(p, 2, value);
    return text;
}

}  // namespace

// flagFor pairs this list with its array of flags by index: a language added or moved here must be
// added or moved there too.
const std::array<std::string_view, MManager::LANGUAGE_COUNT>& MManager::languageCycle() {
    static const std::array<std::string_view, LANGUAGE_COUNT> cycle{
        "Turkish", "English", "German",
        "French",  "Italian", "Russian",
        "Spanish", "Dutch",   "Brazilian_Portuguese",
        "Swedish", "Chinese", "Japanese",
        "Korean"};
    return cycle;
}

std::string_view MManager::steeringLabel(int mode) {
    return game::steeringLabel(static_cast<ControllerMode>(mode));
}

std::string_view MManager::steeringSaveName(int mode) {
    return game::steeringSaveName(static_cast<ControllerMode>(mode));
}

void MManager::awake() {
    // The names are plain strings that the compiler cannot check, so a handler renamed here must
    // be renamed wherever its message is sent.
    registerHandler("playPressed", [this] { playPressed(); });
    registerHandler("dailyRunPressed", [] { DailyRun::start(); });
    registerHandler("carPressed", engine::HandlerParam::Int,
                    [this](const engine::HandlerArg& a) { carPressed(static_cast<int>(a.i)); });
    registerHandler("buyCarPressed", engine::HandlerParam::Int,
                    [this](const engine::HandlerArg& a) { buyCarPressed(static_cast<int>(a.i)); });
    registerHandler("carClosePressed", [this] { carClosePressed(); });
    registerHandler("level0Pressed", [this] { level0Pressed(); });
    registerHandler("level1Pressed", [this] { level1Pressed(); });
    registerHandler("level2Pressed", [this] { level2Pressed(); });
    registerHandler("level3Pressed", [this] { level3Pressed(); });
    registerHandler("buyLevel1Pressed", [this] { buyLevel1Pressed(); });
    registerHandler("buyLevel3Pressed", [this] { buyLevel3Pressed(); });
    registerHandler("levelClosePressed", [this] { levelClosePressed(); });
    registerHandler("freeCoinsPressed", [this] { freeCoinsPressed(); });
    registerHandler("freeCoinsClosePressed", [this] { freeCoinsClosePressed(); });
    registerHandler("watchVideoPressed", [this] { watchVideoPressed(); });
    registerHandler("noVidOkPressed", [this] { noVidOkPressed(); });
    registerHandler("congratsRewardOkPressed", [this] { congratsRewardOkPressed(); });
    registerHandler("AgreeStartPressed", [this] { AgreeStartPressed(); });
    registerHandler("termsOfServicePressed", [this] { termsOfServicePressed(); });
    registerHandler("privacyPolicyPressed", [this] { privacyPolicyPressed(); });
    registerHandler("optionsPressed", [this] { optionsPressed(); });
    registerHandler("optionsBackPressed", [this] { optionsBackPressed(); });
    registerHandler("controlsPressed", [this] { controlsPressed(); });
    registerHandler("controlsBackPressed", [this] { controlsBackPressed(); });
    registerHandler("aboutPressed", [this] { aboutPressed(); });
    registerHandler("aboutBackPressed", [this] { aboutBackPressed(); });
    registerHandler("soundSliderChanged", [this] { soundSliderChanged(); });
    registerHandler("musicSliderChanged", [this] { musicSliderChanged(); });
    registerHandler("controlMethodPressed", [this] { controlMethodPressed(); });
    registerHandler("graphicsPressed", [this] { graphicsPressed(); });
    registerHandler("switchLanguagePressed", [this] { switchLanguagePressed(); });
    registerHandler("exitPressed", [this] { exitPressed(); });
    registerHandler("exitNoPressed", [this] { exitNoPressed(); });
    registerHandler("exitYesPressed", [this] { exitYesPressed(); });
    registerHandler("rateOnlyPressed", [this] { rateOnlyPressed(); });
    registerHandler("rateOnlyClosePressed", [this] { rateOnlyClosePressed(); });
    registerHandler("rateMeSupportPressed", [this] { rateMeSupportPressed(); });
    registerHandler("googleSignInPressed", [this] { googleSignInPressed(); });
    registerHandler("googleSignOutPressed", [this] { googleSignOutPressed(); });
    registerHandler("scoresPressed", [this] { scoresPressed(); });
    registerHandler("trophiesPressed", [this] { trophiesPressed(); });
    registerHandler("moreAppsPressed", [this] { moreAppsPressed(); });
    registerHandler("CrossMainPressed", [this] { CrossMainPressed(); });
    registerHandler("CloseCrossMainPressed", [this] { CloseCrossMainPressed(); });
    registerHandler("exitCross1Pressed", [this] { exitCross1Pressed(); });
    registerHandler("exitCross2Pressed", [this] { exitCross2Pressed(); });
    registerHandler("switchLanguageTo", engine::HandlerParam::String,
                    [this](const engine::HandlerArg& a) { switchLanguageTo(a.s); });
}

void MManager::onEnable() {
    // A token of 0 means not subscribed. Without the check a second subscription could start the
    // reward routine twice for one video.
    if (!videoToken_)
        videoToken_ = MyVideoAdManager::subscribeVideoCompleted([this] { DidCompleteRewardedVideoEvent(); });
}

void MManager::onDisable() {
    // The callback holds this, so it must be withdrawn before the object can go away.
    if (videoToken_) MyVideoAdManager::unsubscribeVideoCompleted(videoToken_);
    videoToken_ = 0;
}

void MManager::start() {
    startRoutine(WaitAndCheckVideoAvailable());
    show(iCloudPanel, false);
    switchFlagTo(SGM::getLanguage());
    // The cash comes fresh from the save, replacing whatever Globals held; updateGUI below then
    // shows it.
    Globals::totalCoins = SSGM::getTotalCoins();
    if (GameObject* sm = engine::Engine::get().find("SoundManager"))
        soundManager = sm->getComponent<SoundManager>();
    if (!soundManager)
        spdlog::error("MManager: the menu scene has no \"SoundManager\"; volumes stay as they are");
    if (SSGM::getRatedApp()) show(starRateButton, false);
    updateGUI();
    // Until the agreement is given the promotion routine is not started, so its panel cannot open
    // over the agreement.
    if (SSGM::getAgreement())
        startRoutine(WaitAndShowMainCross());
    else
        show(agreementPanel, true);
    Globals::openedMainMenu = true;
    // Shown, not moved: the volumes are already these, and the menu music's fade-in must go on.
    if (soundSlider) soundSlider->setValueWithoutNotify(SoundManager::soundVolume);
    if (musicSlider) musicSlider->setValueWithoutNotify(SoundManager::musicVolume);
    updateBestScoreLabel();
    showGraphicsQuality();
    if (serviceScreens) {
        // The screens open over whatever panel had the focus (the main screen) and give it back.
        serviceScreens->onChanged = [this](ServiceScreens::Screen open) {
            // Without this, currentMenu would stay at PANEL_MAIN and Back over an open leaderboard
            // would bring up the exit dialog.
            switch (open) {
                case ServiceScreens::Screen::Leaderboard:
                    currentMenu = PANEL_LEADERBOARD;
                    break;
                case ServiceScreens::Screen::Achievements:
                    currentMenu = PANEL_ACHIEVEMENTS;
                    break;
                case ServiceScreens::Screen::None:
                    currentMenu = PANEL_MAIN;
                    break;
            }
        };
    }
}

void MManager::updateBestScoreLabel() {
    if (!bestScoreLabel) return;
    // Rounded to the nearest whole number, halves away from zero: 1234.5 is shown as 1235.
    const auto best = static_cast<long long>(std::lround(SGM::getBestSprintScoreNormal()));
    bestScoreLabel->setText(withValue("label_menu_best", std::to_string(best)));
}

void MManager::tellMissingCash(int price) const {
    // purchase comes here only when the price is above the cash, so the difference is positive:
    // 500 - 320 tells the player 180.
    const int missing = price - Globals::totalCoins;
    spdlog::info("MManager: {} more cash needed", missing);
    engine::Notice::show(withValue("notice_need_cash", std::to_string(missing)));
}

bool MManager::menuTakesInput() const {
    // In these three states a press could reach widgets not set up yet, start a second fade across
    // a running one, or get past the agreement.
    return started() && currentMenu != PANEL_FADING && !shown(agreementPanel);
}

void MManager::update() {
    // Back does not dismiss the agreement; it stays until AgreeStartPressed hides it.
    if (shown(agreementPanel)) return;
    if (!Controls::menu().pressed(MenuMove::Back)) return;
    // Back runs the panel's own closing handler, so whatever is tied to closing happens either
    // way: leaving the options with Back saves the settings just as the button does.
    switch (currentMenu) {
        case PANEL_MAIN:
            exitPressed();
            break;
        case PANEL_EXIT:
            exitNoPressed();
            break;
        case PANEL_OPTIONS:
            optionsBackPressed();
            break;
        case PANEL_LEVELS:
            levelClosePressed();
            break;
        case PANEL_CARS:
            carClosePressed();
            break;
        case PANEL_FREE_COINS:
            freeCoinsClosePressed();
            break;
        case PANEL_REWARD:
            congratsRewardOkPressed();
            break;
        case PANEL_RATE:
            rateOnlyClosePressed();
            break;
        case PANEL_CROSS_MAIN:
            CloseCrossMainPressed();
            break;
        case PANEL_NO_VIDEO:
            noVidOkPressed();
            break;
        case PANEL_CONTROLS:
            controlsBackPressed();
            break;
        case PANEL_ABOUT:
            aboutBackPressed();
            break;
        case PANEL_LEADERBOARD:
        case PANEL_ACHIEVEMENTS:
            if (serviceScreens) serviceScreens->backPressed();
            break;
        default:
            break;  // a fade is running, or a panel without a Back action
    }
}

// --- panel fades ---

engine::Routine MManager::fadeInPanel(GameObject* panel, int curMenu) {
    // Set before the first frame is waited for, so that Back does nothing while the panel is half
    // visible.
    currentMenu = PANEL_FADING;
    show(panel, true);
    engine::UIPanel* p = panelOf(panel);
    // The fade goes on from the alpha the panel has: one left at 0.4 covers only the remaining
    // 0.6, and an opaque one finishes without waiting a frame. An object without a UIPanel simply
    // appears.
    while (p && p->alpha() < 1.0f) {
        // The cap makes the last step land on 1 and end the loop: 0.95 plus a step of 0.1 gives 1,
        // not 1.05.
        p->setAlpha(std::min(1.0f, p->alpha() + FADE_RATE * engine::Time::deltaTime()));
        co_await engine::nextFrame();
    }
    currentMenu = curMenu;
}

engine::Routine MManager::fadeOutPanel(GameObject* panel, int curMenu) {
    currentMenu = PANEL_FADING;
    engine::UIPanel* p = panelOf(panel);
    while (p && p->alpha() > 0.0f) {
        p->setAlpha(std::max(0.0f, p->alpha() - FADE_RATE * engine::Time::deltaTime()));
        co_await engine::nextFrame();
    }
    // Deactivated only once transparent, so it does not vanish in the middle of the fade. The
    // alpha of 0 left behind is where the next fade-in begins.
    show(panel, false);
    // For a fade-out curMenu is the panel that gets the focus next, not the one that closed.
    currentMenu = curMenu;
}

// --- cars ---

void MManager::playPressed() {
    startRoutine(fadeInPanel(carsDialog, PANEL_CARS));
}

void MManager::carPressed(int carIndex) {
    // The number comes from a message argument, so it is checked before it indexes the ownership
    // array.
    if (carIndex < 0 || carIndex >= Globals::CAR_COUNT) {
        spdlog::warn("MManager: no car {}", carIndex);
        return;
    }
    const auto i = static_cast<std::size_t>(carIndex);
    // Pressing a car that is not owned tries to buy it and stops there; racing it takes another
    // press after the purchase.
    if (!Globals::hasCar[i]) {
        buyCarPressed(carIndex);
        return;
    }
    GSM::selectCar(carIndex);
    // Both fades run side by side and both end on PANEL_LEVELS, so the focus lands on the levels
    // whichever finishes last.
    startRoutine(fadeInPanel(levelsDialog, PANEL_LEVELS));
    startRoutine(fadeOutPanel(carsDialog, PANEL_LEVELS));
}

void MManager::buyCarPressed(int carIndex) {
    if (carIndex < 0 || carIndex >= Globals::CAR_COUNT) return;
    const auto i = static_cast<std::size_t>(carIndex);
    const CarRecord& car = carRecord(carIndex);
    // The premium car is never sold for cash: its price in the table is a placeholder.
    if (car.premium || Globals::hasCar[i]) return;
    // purchase runs this callback only when the cash is enough, so a refused purchase leaves the
    // flag, the save and the buttons untouched.
    purchase(car.cost, [this, i, carIndex] {
        Globals::hasCar[i] = true;
        SSGM::saveHasCar(carIndex, true, true);
        show(buyCarButtons[i], false);
        show(ownedMarks[i], true);
    });
}

void MManager::purchase(int price, const std::function<void()>& own) {
    // Cash equal to the price is enough: 300 - 300 leaves 0. This check is what keeps the
    // subtraction below from going negative.
    if (Globals::totalCoins < price) {
        tellMissingCash(price);
        return;
    }
    // What is bought and its price reach the disk together: a kill can never leave one without
    // the other.
    SaveHelper::Batch batch;
    // The callback must do its saving before it returns: the batch ends with this function, and a
    // later write would fall outside it.
    own();
    Globals::totalCoins -= price;
    SSGM::saveTotalCoins(Globals::totalCoins, true);
    updateTotalCoinsLabel();
    if (soundManager) soundManager->playGUIPurchaseSuccess();
}

void MManager::carClosePressed() {
    startRoutine(fadeOutPanel(carsDialog, PANEL_MAIN));
}

// --- levels ---

namespace {

// The levels panel's tiles, by tile number (the handlers level0Pressed .. level3Pressed): the level
// a tile races and, for one that can be locked, its flag and what a press on it does while locked.
struct LevelTile {
    Level level;
    const bool* unlocked;        // nullptr: never locked
    void (MManager::*unlock)();  // the purchase a locked tile starts
};

// The position in the array is the tile number that the four level handlers pass, so the order
// matters. The flags are held by address, so an unlock counts at the next press with nothing to
// refresh.
const std::array<LevelTile, 4> LEVEL_TILES{{
    {Level::JAPAN, nullptr, nullptr},
    {Level::SUBURB, &Globals::hasLevel1, &MManager::buyLevel1Pressed},
    {Level::DESERT, nullptr, nullptr},
    {Level::FOREST, &Globals::hasLevel3, &MManager::buyLevel3Pressed},
}};

}  // namespace

void MManager::levelTilePressed(int tile) {
    const LevelTile& t = LEVEL_TILES[static_cast<std::size_t>(tile)];
    // A locked tile starts its unlocking and returns without racing, even when the purchase
    // succeeds at once: the first press buys the forest, the next one races it.
    if (t.unlocked && !*t.unlocked) {
        (this->*t.unlock)();
        return;
    }
    // The choice goes into statics because it has to outlast this menu, whose scene is about to be
    // replaced.
    GSM::selectedLevel = t.level;
    GSM::menuToLoad = "game";
    engine::Engine::get().loadScene("menu_loader");
}

void MManager::level0Pressed() {
    levelTilePressed(0);
}

void MManager::level1Pressed() {
    levelTilePressed(1);
}

void MManager::level2Pressed() {
    levelTilePressed(2);
}

void MManager::level3Pressed() {
    levelTilePressed(3);
}

void MManager::buyLevel1Pressed() {
    // Level 1 is unlocked by a rewarded video rather than for cash; true tells WaitAndRewardUser
    // to give the level instead of coins.
    offerVideo(true);
}

void MManager::buyLevel3Pressed() {
    // The message can arrive with the level already owned, and without this check the player would
    // pay for it a second time.
    if (Globals::hasLevel3) return;
    purchase(FOREST_PRICE, [this] {
        Globals::hasLevel3 = true;
        SSGM::saveHasLevel3(true, true);
        show(buyLevel3Button, false);
    });
}

void MManager::levelClosePressed() {
    startRoutine(fadeOutPanel(levelsDialog, PANEL_MAIN));
}

// --- free cash and videos ---

void MManager::freeCoinsPressed() {
    startRoutine(fadeInPanel(freeCoinsDialog, PANEL_FREE_COINS));
}

void MManager::freeCoinsClosePressed() {
    startRoutine(fadeOutPanel(freeCoinsDialog, PANEL_MAIN));
}

void MManager::watchVideoPressed() {
    offerVideo(false);
}

void MManager::offerVideo(bool forLevel1) {
    if (MyVideoAdManager::IsVideoAvailable()) {
        // The completion callback carries no argument, so the kind of reward is kept here until
        // WaitAndRewardUser reads it. It is written only when a video is about to run, so a
        // request that finds none leaves it alone.
        watchedForLevel1 = forLevel1;
        MyVideoAdManager::DisplayVideo();
        AdOrganizer::adTimer = 0;
    } else {
        show(noVidDialog, true);
        // The dialog appears without a fade, so the focus is moved by hand here instead of at the
        // end of a routine.
        currentMenu = PANEL_NO_VIDEO;
    }
}

void MManager::noVidOkPressed() {
    show(noVidDialog, false);
    currentMenu = PANEL_FREE_COINS;
}

void MManager::congratsRewardOkPressed() {
    show(congratsRewardDialog, false);
    // The reward dialog opens only for coins, since the level 1 reward shows none, so closing it
    // leads back to the free cash panel.
    currentMenu = PANEL_FREE_COINS;
}

void MManager::DidCompleteRewardedVideoEvent() {
    startRoutine(WaitAndRewardUser());
}

engine::Routine MManager::WaitAndRewardUser() {
    // The wait comes before the batch is made: a batch held across it would stay open over the
    // frames between and take in saves that have nothing to do with the reward.
    co_await engine::waitSeconds(0.2);
    SaveHelper::Batch batch;  // the reward in one durable write, on every path
    if (watchedForLevel1) {
        SSGM::saveHasLevel1(true, true);
        Globals::hasLevel1 = true;
        show(buyLevel1Button, false);
    } else {
        displayRewardDialog(FREE_COINS_REWARD);
        // The sum stops at the limit instead of wrapping to a negative amount, which would cost
        // the player all the cash.
        Globals::totalCoins = saturatingAdd(Globals::totalCoins, FREE_COINS_REWARD);
        SSGM::saveTotalCoins(Globals::totalCoins, true);
        updateTotalCoinsLabel();
    }
    AdOrganizer::adTimer = 0;
}

void MManager::displayRewardDialog(int reward) {
    if (label_congrats_text)
        label_congrats_text->setText(std::string(CONGRATS_TEXT) + std::to_string(reward));
    show(congratsRewardDialog, true);
    currentMenu = PANEL_REWARD;
}

engine::Routine MManager::WaitAndCheckVideoAvailable() {
    for (;;) {
        // Asked every three seconds until a video is there; the routine then ends, leaving the red
        // mark and the shaking on.
        if (MyVideoAdManager::IsVideoAvailable()) {
            show(freeCoinsRedMark, true);
            PanelRotator::canShake = true;
            co_return;
        }
        show(freeCoinsRedMark, false);
        PanelRotator::canShake = false;
        co_await engine::waitSeconds(3.0);
    }
}

void MManager::updateTotalCoinsLabel() {
    if (totalCoinsLabelMenu) totalCoinsLabelMenu->setText(std::to_string(Globals::totalCoins));
}

void MManager::updateGUI() {
    updateTotalCoinsLabel();
    show(buyLevel1Button, !Globals::hasLevel1);
    show(buyLevel2Button, !Globals::hasLevel2);
    show(buyLevel3Button, !Globals::hasLevel3);
    // Starts at 1, as car 0 is owned from the boot on. Buttons are only hidden here: one whose car
    // is not owned keeps the state the scene gave it.
    for (std::size_t i = 1; i < buyCarButtons.size(); ++i)
        if (Globals::hasCar[i]) show(buyCarButtons[i], false);
    for (std::size_t i = 0; i < ownedMarks.size(); ++i) show(ownedMarks[i], Globals::hasCar[i]);
}

// --- agreement ---

void MManager::openSettingsLink(const std::string& key) {
    const std::string url = engine::Settings::instance().getString(key);
    // With no address nothing is opened: the log names the setting, while the player gets a notice
    // instead of a dead button.
    if (url.empty()) {
        spdlog::warn("MManager: the setting {} holds no address", key);
        engine::Notice::show(engine::Localization::get("notice_link_unavailable"));
        return;
    }
    CrossPromoManager::OpenLink(url);
}

void MManager::termsOfServicePressed() {
    openSettingsLink("links.termsOfService");
}
void MManager::privacyPolicyPressed() {
    openSettingsLink("links.privacyPolicy");
}

void MManager::AgreeStartPressed() {
    // With this saved, start goes to the promotion instead of the agreement from the next menu on.
    // Hiding the panel is what lets Back and the menu focus work again.
    SSGM::saveAgreement(true);
    show(agreementPanel, false);
}

// --- options ---

void MManager::optionsPressed() {
    startRoutine(fadeInPanel(optionsDialog, PANEL_OPTIONS));
}

void MManager::optionsBackPressed() {
    startRoutine(fadeOutPanel(optionsDialog, PANEL_MAIN));
    // The sliders and mode buttons change only the live values; this is where they go to the save,
    // once per visit instead of at each step of a slider.
    SGM::saveSoundVolume(SoundManager::soundVolume);
    SGM::saveMusicVolume(SoundManager::musicVolume);
    SGM::saveSteeringMode(steeringSaveName(static_cast<int>(GSM::controllerMode)));
    SGM::saveAccelerationMode(GSM::accelerationMode == AccelerationMode::AUTO ? "AUTO" : "MANUAL");
    SGM::saveGraphicsQuality(engine::graphicsQualityName(engine::GraphicsSettings::quality()));
}

// The controls help and the about panel open over the options and close back to them.
void MManager::controlsPressed() {
    // Without the dialog the press is ignored: fading a null panel would still give the focus to a
    // panel that is not on screen.
    if (controlsDialog) startRoutine(fadeInPanel(controlsDialog, PANEL_CONTROLS));
}

void MManager::controlsBackPressed() {
    if (controlsDialog) startRoutine(fadeOutPanel(controlsDialog, PANEL_OPTIONS));
}

void MManager::aboutPressed() {
    if (aboutDialog) startRoutine(fadeInPanel(aboutDialog, PANEL_ABOUT));
}

void MManager::aboutBackPressed() {
    if (aboutDialog) startRoutine(fadeOutPanel(aboutDialog, PANEL_OPTIONS));
}

void MManager::soundSliderChanged() {
    if (soundManager && soundSlider) soundManager->setSoundVolume(soundSlider->value);
}

void MManager::musicSliderChanged() {
    if (soundManager && musicSlider) soundManager->setMusicVolume(musicSlider->value);
}

void MManager::controlMethodPressed() {
    // Steps through modes 0, 1 and 2 and back: (2 + 1) % 3 = 0. A further mode would stay out of
    // reach until the 3 is raised.
    const int next = (static_cast<int>(GSM::controllerMode) + 1) % 3;
    GSM::controllerMode = static_cast<ControllerMode>(next);
    if (controlModeLabel) controlModeLabel->setText(steeringLabel(next));
}

void MManager::graphicsPressed() {
    engine::GraphicsSettings::setQuality(engine::nextGraphicsQuality(engine::GraphicsSettings::quality()));
    showGraphicsQuality();
}

void MManager::showGraphicsQuality() {
    if (!graphicsLabel) return;
    // The key is stored along with the text, because refreshLocalizedLabels rewrites labels from
    // their key and would otherwise bring back the quality the label was built with.
    graphicsLabel->key = graphicsLabelKey(engine::graphicsQualityName(engine::GraphicsSettings::quality()));
    graphicsLabel->setText(engine::Localization::get(graphicsLabel->key));
}

std::string MManager::graphicsLabelKey(std::string_view qualityName) {
    std::string key = "label_graphics_";
    // Lowers ASCII capitals without regard to the system's locale: AUTO gives label_graphics_auto.
    for (char c : qualityName) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
}

// --- language ---

void MManager::switchLanguagePressed() {
    switchLanguageTo(getNextLanguage());
}

std::string MManager::getNextLanguage() const {
    const auto& cycle = languageCycle();
    const std::string& current = engine::Localization::language();
    // The last language wraps to the first: Korean is at index 12, and (12 + 1) % 13 = 0 is
    // Turkish.
    for (std::size_t i = 0; i < cycle.size(); ++i)
        if (cycle[i] == current) return std::string(cycle[(i + 1) % cycle.size()]);
    // A language outside the cycle (hand-edited, damaged) leads back into it: the empty text
    // would lead only to itself, leaving the button dead.
    return "English";
}

void MManager::switchLanguageTo(const std::string& lang) {
    // The language changes first, since the labels below fetch their texts through it. The best
    // score is redone last, because its text contains a number that a plain lookup by key would
    // not fill in.
    engine::Localization::setLanguage(lang);
    SGM::saveLanguage(lang);
    switchFlagTo(lang);
    refreshLocalizedLabels();
    updateBestScoreLabel();
}

void MManager::refreshLocalizedLabels() {
    // Labels take their text when enabled; the ones already on screen are rewritten here so that
    // the whole menu changes language at once.
    for (engine::Scene* scene :
         {&engine::Engine::get().activeScene(), &engine::Engine::get().survivorScene()}) {
        // Objects that survive scene changes live in a scene of their own, so both are walked.
        // Labels without a key hold text set by code, such as the cash, and are left as they are.
        for (const auto& obj : scene->objects()) {
            for (const auto& c : obj->components()) {
                auto* label = dynamic_cast<engine::UILabel*>(c.get());
                if (label && !label->destroyed() && !label->key.empty())
                    label->setText(engine::Localization::get(label->key));
            }
        }
    }
}

GameObject* MManager::flagFor(std::string_view lang) const {
    const std::array<GameObject*, LANGUAGE_COUNT> flags{
        languageButtonTurkish, languageButtonEnglish, languageButtonGerman,  languageButtonFrench,
        languageButtonItalian, languageButtonRussian, languageButtonSpanish, languageButtonDutch,
        languageButtonBrazil,  languageButtonSwedish, languageButtonChinese, languageButtonJapanese,
        languageButtonKorean};
    const auto& cycle = languageCycle();
    for (std::size_t i = 0; i < cycle.size(); ++i)
        if (cycle[i] == lang) return flags[i];
    // A language outside the cycle has no flag: switchFlagTo then hides them all and shows none.
    return nullptr;
}

void MManager::deactivateAllFlags() {
    for (std::string_view lang : languageCycle()) show(flagFor(lang), false);
}

void MManager::switchFlagTo(std::string_view lang) {
    deactivateAllFlags();
    show(flagFor(lang), true);
}

// --- exit, rating, promotion ---

void MManager::exitPressed() {
    const auto tiles = CrossPromoManager::Instance()->GetExitTiles();
    engine::UITexture* targets[2] = {exitAd1, exitAd2};
    // A tile shows only with a promoted game's picture: no empty frames when nothing is promoted.
    bool anyTile = false;
    for (std::size_t i = 0; i < 2; ++i) {
        if (!targets[i]) continue;
        // Assigned even when it is null, so a tile does not keep the picture of an earlier
        // opening.
        targets[i]->picture = tiles[i].texture;
        show(targets[i]->gameObject(), tiles[i].texture != nullptr);
        anyTile = anyTile || tiles[i].texture;
    }
    show(exitMoreLabel, anyTile);
    startRoutine(fadeInPanel(confirmExitDialog, PANEL_EXIT));
}

void MManager::exitNoPressed() {
    startRoutine(fadeOutPanel(confirmExitDialog, PANEL_MAIN));
}

void MManager::exitYesPressed() {
    engine::Engine::get().platform().requestQuit();
}

void MManager::exitCross1Pressed() {
    // The numbers follow the order of targets in exitPressed: 0 is the tile shown in exitAd1, 1
    // the one in exitAd2.
    CrossPromoManager::Instance()->ExitTilePressed(0);
}
void MManager::exitCross2Pressed() {
    CrossPromoManager::Instance()->ExitTilePressed(1);
}

void MManager::rateOnlyPressed() {
    startRoutine(fadeInPanel(rateOnlyDialog, PANEL_RATE));
}

void MManager::rateOnlyClosePressed() {
    startRoutine(fadeOutPanel(rateOnlyDialog, PANEL_MAIN));
}

void MManager::rateMeSupportPressed() {
    show(starRateButton, false);
    // Saved as soon as the page is asked for, since nothing here learns whether a rating was
    // given; start then keeps the star button hidden.
    SSGM::saveRatedApp(true);
    GeneralUtils::goToAppPage();
    // Closed without a fade, so currentMenu has to be set here by hand.
    show(rateOnlyDialog, false);
    currentMenu = PANEL_MAIN;
}

void MManager::googleSignInPressed() {
    MyGameCenterManagerGlobal::signInFromButton(true);
}

void MManager::googleSignOutPressed() {
    MyGameCenterManagerGlobal::SignOut();
    // The boot reads this flag in startServices; left true, it would sign the player in again at
    // the next launch.
    SSGM::saveWillAuthGoogle(false);
}

// Not signed in: the button signs in first (a notice tells how that went) and, once signed in,
// opens its screen.
void MManager::scoresPressed() {
    if (MyGameCenterManagerGlobal::signInFromButton()) MyGameCenterManagerGlobal::showLeaderBoard();
}

void MManager::trophiesPressed() {
    if (MyGameCenterManagerGlobal::signInFromButton()) MyGameCenterManagerGlobal::showAchievements();
}

void MManager::moreAppsPressed() {
    GeneralUtils::openMoreAppsPage();
}

void MManager::CrossMainPressed() {
    CrossPromoManager::Instance()->MainCrossDialogPressed();
}

void MManager::CloseCrossMainPressed() {
    show(crossMainDialog, false);
    currentMenu = PANEL_MAIN;
}

engine::Routine MManager::WaitAndShowMainCross() {
    // Waits a second at most, in two halves: a service ready after 0.3 s is noticed at 0.5 s.
    // After that the routine goes on with whatever the service has.
    if (!CrossPromoManager::AServicesInitialized) {
        co_await engine::waitSeconds(0.5);
        if (!CrossPromoManager::AServicesInitialized) co_await engine::waitSeconds(0.5);
    }
    if (crossIcon) {
        const auto icon = CrossPromoManager::Instance()->GetIconCrossObject();
        crossIcon->picture = icon ? icon->texture : nullptr;
    }
    auto cross = CrossPromoManager::Instance()->GetMainCrossObject();
    // With nothing to promote the routine ends here, and the main panel keeps the focus.
    if (!cross) co_return;
    // This call also counts a display, so it comes after the last early exit, when the panel is
    // certain to open.
    auto texture = cross->GetTextureAndIncreaseDisplayCount();
    if (crossAd) crossAd->picture = std::move(texture);
    startRoutine(fadeInPanel(crossMainDialog, PANEL_CROSS_MAIN));
}

}  // namespace game
