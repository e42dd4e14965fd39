#pragma once
// MManager: the main menu's controller, one component in the scene "menu". It runs the menu's
// start, the garage (cars, levels, free cash), the options, the language button, the exit, rating
// and promotion dialogs, the game-services buttons and the Back key.
//
// Every panel that fades goes through fadeInPanel/fadeOutPanel: while a fade runs currentMenu is
// -1 and the Back key does nothing; at its end currentMenu names the panel with the focus
// (PANEL_* below). Cash and ownership live in Globals and in the saved keys; this component only
// shows them and changes them through the purchases.
//
// The scene builder sets every widget field below before awake; a field left empty is a broken
// scene, except the optional ones marked so.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
class UILabel;
class UISlider;
class UITexture;
}  // namespace engine

namespace game {

class ServiceScreens;
class SoundManager;

class MManager : public engine::Component {
  public:
    std::string_view typeName() const override { return "MManager"; }

    // The menu answers touches and keys: started, no panel fading in or out, and no agreement
    // waiting to be accepted first (the main screen, or a dialog such as the promotion on top of
    // it). The boot's time to the first such frame is logged and benchmarked.
    bool menuTakesInput() const;

    // Panel numbers of currentMenu.
    static constexpr int PANEL_FADING = -1;
    static constexpr int PANEL_MAIN = 0;
    static constexpr int PANEL_EXIT = 1;
    static constexpr int PANEL_OPTIONS = 2;
    static constexpr int PANEL_LEVELS = 3;
    static constexpr int PANEL_CARS = 4;
    static constexpr int PANEL_FREE_COINS = 5;
    static constexpr int PANEL_REWARD = 7;
    static constexpr int PANEL_RATE = 8;
    static constexpr int PANEL_CROSS_MAIN = 11;
    static constexpr int PANEL_NO_VIDEO = 12;
    static constexpr int PANEL_CONTROLS = 13;      // the controls help, over the options
    static constexpr int PANEL_ABOUT = 14;         // version and file places, over the options
    static constexpr int PANEL_LEADERBOARD = 15;   // the game services' scores (ServiceScreens)
    static constexpr int PANEL_ACHIEVEMENTS = 16;  // the game services' achievements

    static constexpr int FOREST_PRICE = 25000;
    static constexpr int FREE_COINS_REWARD = 500;
    // Opacity per second of a panel fade: a fade takes half a second.
    static constexpr float FADE_RATE = 2.0f;
    static constexpr std::string_view CONGRATS_TEXT = "CONGRATS!    YOU  HAVE  WON  ";
    static constexpr int LANGUAGE_COUNT = 13;

    // --- garage (set in the scene) ---
    engine::UILabel* totalCoinsLabelMenu = nullptr;
    std::array<engine::GameObject*, 7> buyCarButtons{};
    engine::GameObject* buyLevel1Button = nullptr;
    engine::GameObject* buyLevel2Button = nullptr;  // optional: DESERT is never locked
    engine::GameObject* buyLevel3Button = nullptr;
    engine::GameObject* carsDialog = nullptr;
    engine::GameObject* levelsDialog = nullptr;
    engine::GameObject* freeCoinsDialog = nullptr;
    engine::GameObject* noVidDialog = nullptr;
    engine::GameObject* congratsRewardDialog = nullptr;
    engine::UILabel* label_congrats_text = nullptr;
    engine::GameObject* freeCoinsRedMark = nullptr;
    // Optional: a mark on each car's tile, shown exactly while the car is owned.
    std::array<engine::GameObject*, 7> ownedMarks{};
    int currentMenu = PANEL_MAIN;
    bool watchedForLevel1 = false;

    // --- main menu and options (set in the scene, except soundManager) ---
    engine::GameObject* agreementPanel = nullptr;
    engine::GameObject* confirmExitDialog = nullptr;
    engine::GameObject* optionsDialog = nullptr;
    engine::GameObject* controlsDialog = nullptr;  // optional: the controls help, opened from the options
    engine::GameObject* aboutDialog = nullptr;     // optional: the about panel, opened from the options
    engine::GameObject* rateOnlyDialog = nullptr;
    engine::GameObject* crossMainDialog = nullptr;
    engine::UITexture* exitAd1 = nullptr;
    engine::UITexture* exitAd2 = nullptr;
    engine::UITexture* crossAd = nullptr;
    engine::UITexture* crossIcon = nullptr;       // optional: a promoted game's icon on the more-games button
    engine::GameObject* exitMoreLabel = nullptr;  // optional: the exit dialog's heading over its tiles
    engine::UILabel* bestScoreLabel = nullptr;    // optional: the best score, on the main screen
    ServiceScreens* serviceScreens = nullptr;     // optional: the leaderboard and achievements screens
    engine::GameObject* starRateButton = nullptr;
    engine::UISlider* soundSlider = nullptr;
    engine::UISlider* musicSlider = nullptr;
    engine::UILabel* controlModeLabel = nullptr;
    engine::UILabel* graphicsLabel = nullptr;   // optional: the GRAPHICS button's value
    engine::GameObject* iCloudPanel = nullptr;  // optional
    engine::GameObject* languageButtonTurkish = nullptr;
    engine::GameObject* languageButtonEnglish = nullptr;
    engine::GameObject* languageButtonSpanish = nullptr;
    engine::GameObject* languageButtonBrazil = nullptr;
    engine::GameObject* languageButtonGerman = nullptr;
    engine::GameObject* languageButtonFrench = nullptr;
    engine::GameObject* languageButtonItalian = nullptr;
    engine::GameObject* languageButtonRussian = nullptr;
    engine::GameObject* languageButtonDutch = nullptr;
    engine::GameObject* languageButtonSwedish = nullptr;
    engine::GameObject* languageButtonChinese = nullptr;
    engine::GameObject* languageButtonJapanese = nullptr;
    engine::GameObject* languageButtonKorean = nullptr;
    SoundManager* soundManager = nullptr;

    // The language button's cycle, in order: each language is followed by the next one.
    static const std::array<std::string_view, LANGUAGE_COUNT>& languageCycle();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    // --- garage ---
    virtual void playPressed();
    virtual void carPressed(int carIndex);
    virtual void carClosePressed();
    virtual void buyCarPressed(int carIndex);
    virtual void level0Pressed();
    virtual void level1Pressed();
    virtual void level2Pressed();
    virtual void level3Pressed();
    virtual void buyLevel1Pressed();
    virtual void buyLevel3Pressed();
    virtual void levelClosePressed();
    virtual void freeCoinsPressed();
    virtual void freeCoinsClosePressed();
    virtual void watchVideoPressed();
    virtual void noVidOkPressed();
    virtual void congratsRewardOkPressed();
    virtual void updateGUI();
    virtual void updateTotalCoinsLabel();
    virtual void displayRewardDialog(int reward);
    virtual void DidCompleteRewardedVideoEvent();

    // --- main menu ---
    virtual void AgreeStartPressed();
    virtual void termsOfServicePressed();
    virtual void privacyPolicyPressed();
    virtual void optionsPressed();
    virtual void optionsBackPressed();
    virtual void controlsPressed();
    virtual void controlsBackPressed();
    virtual void aboutPressed();
    virtual void aboutBackPressed();
    virtual void soundSliderChanged();
    virtual void musicSliderChanged();
    virtual void controlMethodPressed();
    // GRAPHICS: the next quality (AUTO, LOW, MEDIUM, HIGH), in force at once; saved with the
    // other options when they close.
    virtual void graphicsPressed();
    // The button's text for the quality in force.
    virtual void showGraphicsQuality();
    virtual void switchLanguagePressed();
    virtual void exitPressed();
    virtual void exitNoPressed();
    virtual void exitYesPressed();
    virtual void rateOnlyPressed();
    virtual void rateOnlyClosePressed();
    virtual void rateMeSupportPressed();
    virtual void googleSignInPressed();
    virtual void googleSignOutPressed();
    virtual void scoresPressed();
    virtual void trophiesPressed();
    virtual void moreAppsPressed();
    virtual void CrossMainPressed();
    virtual void CloseCrossMainPressed();
    virtual void exitCross1Pressed();
    virtual void exitCross2Pressed();

    // The language after the table's current one; the empty text after any other.
    virtual std::string getNextLanguage() const;
    virtual void switchLanguageTo(const std::string& lang);
    virtual void switchFlagTo(std::string_view lang);
    virtual void deactivateAllFlags();

    // --- timed sequences ---
    virtual engine::Routine fadeInPanel(engine::GameObject* panel, int curMenu);
    virtual engine::Routine fadeOutPanel(engine::GameObject* panel, int curMenu);
    virtual engine::Routine WaitAndRewardUser();
    virtual engine::Routine WaitAndCheckVideoAvailable();
    virtual engine::Routine WaitAndShowMainCross();

    // The flag object of a language of the cycle, or nullptr for any other text.
    engine::GameObject* flagFor(std::string_view lang) const;
    // Texts shown for the steering methods (index = ControllerMode) and their saved names.
    static std::string_view steeringLabel(int mode);
    static std::string_view steeringSaveName(int mode);
    // The localisation key of a graphics quality's name ("label_graphics_auto" ...).
    static std::string graphicsLabelKey(std::string_view qualityName);

  private:
    // Tile 0 .. 3 of the levels panel: its level's race, or, while the level is locked, its unlock.
    void levelTilePressed(int tile);
    void refreshLocalizedLabels();
    // Opens a settings address (https only); logs when the setting is missing or refused.
    static void openSettingsLink(const std::string& key);
    // A purchase for cash: own() marks and saves what is bought, in one durable write with the
    // price; cash short of the price changes nothing and says how much is missing.
    void purchase(int price, const std::function<void()>& own);
    // A rewarded video for SUBURB's unlock or for free cash, or the no-video dialog.
    void offerVideo(bool forLevel1);
    // The notice for a purchase the cash does not cover: the amount still missing.
    void tellMissingCash(int price) const;
    void updateBestScoreLabel();

    int videoToken_ = 0;
};

}  // namespace game
