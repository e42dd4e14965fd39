#pragma once
// The in-race HUD controller, on the object "HUDManager" of every level scene with a HUD. The scene
// builder (content/hud/RaceHud.cpp) hands it its widgets as it makes them; it keeps the score, runs the
// countdown, the pause screens, the continue offer and the game-over screen, and forwards the touch buttons
// to the car.
//
// Time: label refreshes, pop-ups, the start countdown and the end-of-run waits run in game time;
// the pause slides, the resume countdown and the fade-out of the fader run in real time, so they
// go on while the game is paused (time scale 1e-8).
//
// Every button handler is published by name (the widgets' GUIButtons, the Back key's
// closeDialogCallback and scripts call them that way).

#include <array>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"  // TweenHandle of the pause screen's slide-in
#include "game/race/Enums.h"
#include "game/race/RaceResults.h"
#include "game/race/ResultsPanel.h"

namespace engine {
class GameObject;
class Transform;
class UILabel;
class UISprite;
class UIWidget;
class UIImageButton;
class UIPanel;
class UICollider;
}  // namespace engine

namespace game {

class CarMover;
class MenuFocus;
class ServiceScreens;
class SoundManager;

class HUDManager : public engine::Component {
  public:
    std::string_view typeName() const override { return "HUDManager"; }

    // --- constants ---
    static constexpr float MENU_DIFF = 1500;
    static constexpr float FADER_ALPHA = 0.75f;
    static constexpr float MODAL_LEVEL_1 = 50;
    static constexpr float MODAL_LEVEL_2 = 255;
    static constexpr float WOW_PARK_X = 5000;
    static constexpr int VIDEO_REWARD = 500;

    // --- run-wide (static) ---
    static inline float curScore = 0;
    // The HUD handler that the Back key calls while a dialog is open; empty when none is.
    static inline std::string closeDialogCallback;

    // --- scoring ---
    float speed = 0;
    float carPosX = 0;
    bool canUpdateGUITexts = false;
    float canUpdateGUITextsTimer = 0;
    int curWowTextNo = 0;
    std::array<engine::UILabel*, 4> wowTexts{};
    std::array<engine::Transform*, 4> wowTransforms{};
    glm::vec4 yellowColorWow{1.0f, 0.78f, 0.0f, 1.0f};
    engine::UILabel* scoreText = nullptr;
    engine::UILabel* speedText = nullptr;

    // --- pause, end of run ---
    // Optional: keyboard and gamepad focus on the race's screens. Enabled while one is open, scoped
    // to it; the desktop driving controls are off meanwhile, so the arrows and the pad's d-pad move
    // the focus instead of steering.
    MenuFocus* menuFocus = nullptr;
    // Optional, handed in by the scene builder: the game services' leaderboard and achievements,
    // opened from the game over.
    ServiceScreens* serviceScreens = nullptr;
    bool paused = false;
    int curMenu = -1;
    bool exitButtonReady = true;
    float menuDiff = MENU_DIFF;
    int finalizedScore = 0;
    bool dailyContinuedOnce = false;
    bool shouldRewardContinue = false;
    // The run's results, added up while driving and final once the game-over screen has paid.
    RaceResults results;
    ResultsPanel resultsPanel;

    // --- partners, found when first enabled: the scene's "SoundManager" and the car body's mover ---
    SoundManager* soundManager = nullptr;
    CarMover* carMover = nullptr;

    // --- widgets, handed in by the scene builder; their objects keep their names, by which
    // scripts click them and dumps report them. Those marked optional may stay null ---
    engine::GameObject* optionsSliderManager = nullptr;
    engine::GameObject* textureDirtyLens = nullptr;    // optional
    engine::GameObject* spriteCheckFor500 = nullptr;   // optional
    engine::GameObject* spriteWhiteThunder = nullptr;  // optional
    engine::UILabel* labelTopRightMoney = nullptr;
    engine::GameObject* panelTopRightMoney = nullptr;
    engine::GameObject* buttonSelektor = nullptr;
    engine::UILabel* labelVungleButton = nullptr;
    engine::UIImageButton* vungleButtonAfterGame = nullptr;
    engine::UIImageButton* button500AfterGame = nullptr;
    engine::UILabel* labelVungleSuccess = nullptr;
    engine::GameObject* panelVungleReward = nullptr;
    engine::GameObject* panelVungle = nullptr;
    engine::GameObject* pauseButton = nullptr;
    engine::GameObject* buttonBrakeForAutoAccAnalog = nullptr;
    engine::GameObject* buttonBrakeForAutoAccDigital = nullptr;
    engine::GameObject* panelAnalogSteer = nullptr;
    engine::GameObject* panelDigitalSteer = nullptr;
    engine::GameObject* panelDigitalGasBrake = nullptr;
    engine::GameObject* panelDigitalSteerAutoAcc = nullptr;
    engine::GameObject* panelWheelSteer = nullptr;
    engine::GameObject* panelHUDLeft = nullptr;
    engine::GameObject* panelHUDRight = nullptr;
    engine::GameObject* panelTutorialSpeed = nullptr;
    engine::GameObject* panelButtons = nullptr;
    engine::GameObject* panelOptions = nullptr;
    engine::GameObject* panelGameOver = nullptr;
    engine::GameObject* panelHUD = nullptr;
    engine::UILabel* labelFinalScore = nullptr;
    engine::UILabel* labelCoinsEarned = nullptr;
    engine::UILabel* countdown = nullptr;
    engine::GameObject* spriteScoreUp1 = nullptr;
    engine::GameObject* spriteScoreUp2 = nullptr;
    engine::GameObject* panelCash = nullptr;
    engine::GameObject* panelTimeLeft = nullptr;
    engine::GameObject* valueTimeLeftPlus = nullptr;
    engine::GameObject* labelSpeedUp = nullptr;
    engine::GameObject* panelDailyContinue = nullptr;
    engine::GameObject* watchAndShareButton = nullptr;
    engine::UISprite* blackFader = nullptr;
    engine::UICollider* blackFaderBlocker = nullptr;
    engine::GameObject* labelYourDailyBonus = nullptr;
    // A daily run's results (optional): the day's best and the last seven days' bests.
    engine::GameObject* panelDailyResults = nullptr;
    engine::UILabel* labelDailyToday = nullptr;
    engine::UILabel* labelDailyWeek = nullptr;
    // Over the view while a replay is watched: "REPLAY", with "×2" at double speed (optional).
    engine::UILabel* labelReplay = nullptr;
    // The options screen's steering and acceleration buttons name the current choice (optional).
    engine::UILabel* labelSteeringMode = nullptr;
    engine::UILabel* labelAccelerationMode = nullptr;

    // --- hints, handed in by the scene builder ---
    engine::GameObject* panel_dont_forget_brakes_left = nullptr;
    engine::GameObject* panel_dont_forget_brakes_middle = nullptr;
    engine::GameObject* panel_brake_helper = nullptr;
    engine::GameObject* panel_gas_helper = nullptr;
    engine::GameObject* panel_auto_acc_helper = nullptr;

    // --- lifecycle ---
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onApplicationPause(bool isPaused) override;

    // --- set-up and layout ---
    // Checks that the builder handed in every widget that is not optional, then puts them in
    // their start-of-race state.
    virtual void setUpWidgets();
    virtual void setupHUDForGameMode();
    virtual void SwitchSteeringPanelTo(ControllerMode mode, AccelerationMode acc);
    // "TILT", "TOUCH" or "WHEEL": how a steering mode is saved, and what the options button shows.
    static std::string_view steeringSaveName(ControllerMode mode);
    virtual void accelerationTypePressed();
    virtual void steeringTypePressed();

    // --- slides and the fader ---
    // Moves the panel by amount along x, easing in quadratically, in real time (0.3 s). The move
    // starts from where the panel rests: the end of a slide still under way, so a slide that turns
    // another one round ends where the panel started, never in between.
    virtual void slideHorizontal(engine::GameObject* panel, float amount);
    // The same over the given time; on arrival calls the named HUD handler with the argument.
    virtual engine::TweenHandle slideHorizontal(engine::GameObject* panel, float amount, float time,
                                                std::string_view completeHandler, bool completeArg);
    // Where a sliding panel rests: the end of its last slide (its own x when it never slid).
    float restingX(const engine::GameObject* panel) const;
    virtual void fadeBlackIn(float time);
    // fadeBlackIn that starts after `delay` seconds of game time (the world stays clear until then).
    virtual void fadeBlackInAfter(float delay, float time);
    virtual void fadeBlackOut(float time);
    virtual void fadeBlackUpdate(float alpha);
    virtual void fadeOutBlackComplete();
    virtual void enableFader();
    virtual void disableFader();
    virtual void setModalLevel(float level);

    // --- touch buttons ---
    virtual void gasPressed(bool pressed);
    virtual void brakePressed(bool pressed);
    virtual void leftPressed(bool pressed);
    virtual void rightPressed(bool pressed);
    virtual void selektorPressed(bool pressed);
    virtual void brakeHelperPressed();
    virtual void gasHelperPressed();
    virtual void autoAccHelperPressed();

    // --- scoring ---
    // One close overtake: posX is the overtaken vehicle's lateral position; carSpeed is not used.
    virtual void playWow(float posX, float carSpeed);
    virtual int selectEmptyWowText();
    virtual void animateWow(engine::UILabel* label, engine::UIWidget* widget, engine::Transform* t,
                            float posX, float startPosY, std::string_view wowText, const glm::vec4& newColor);
    virtual void wowFinished(engine::UILabel* label, engine::Transform* t);

    // --- the near-miss callout and streak ---
    // Near misses closer together than this (seconds of game time) build a streak.
    static constexpr double STREAK_WINDOW = 3.0;
    // The current streak (0 once it has lapsed or the car crashed) and the longest of this race.
    static inline int nearMissStreak = 0;
    static inline int bestNearMissStreak = 0;
    // Optional widgets, handed in by the scene builder: the callout "Panel_Near_Miss" with
    // "Label_Near_Miss" and "Label_Near_Miss_Streak"; a scene without them still counts the streak.
    engine::GameObject* nearMissCallout = nullptr;
    engine::UILabel* nearMissLabel = nullptr;
    engine::UILabel* nearMissStreakLabel = nullptr;
    // Counts the near miss into the streak, shows the callout on the side posX is on (the labels'
    // x, -120 or +120) and plays the sting.
    virtual void noteNearMiss(float side);
    // The callout's size for a streak: it grows with the streak, up to a cap.
    static float calloutScale(int streak);

    // --- countdown, pause, end of run ---
    virtual void pausePressed();
    virtual void optionsPressed();
    virtual void optionsOKPressed();
    virtual void restartPressed();
    virtual void mainMenuPressed();
    virtual void ggsLeaderboardsPressed();
    virtual void ggsAchievementsPressed();
    virtual void serviceScreenBackPressed();
    virtual void watchVideoContinuePressed();
    virtual void dailyContinueRejected();
    virtual void watchVideoPressed();
    virtual void watchVideo500Pressed();
    virtual void vungleRewardBackPressed();
    virtual void shareScreenPressed() {}
    // The download button inside the scene panel "Panel_Lumo": the sibling game's store page.
    virtual void downloadLumoPressed();
    // The results screen's "Watch replay": the race just driven plays again in its place.
    virtual void watchReplayPressed();

    virtual void moveIn();
    virtual void moveInFast();
    virtual void moveOut();
    // Toggles the pause: time scale 1 <-> 1e-8.
    virtual void pause(bool showBanner);
    // Ends a pause whatever its state: the resume countdown's go label uses this, so a continue
    // accepted before the freeze cannot pause the game instead of resuming it.
    virtual void resumeFromPause();
    virtual void playGameOverScreen();
    virtual void setNewScore();
    // Saves finalizedScore as the best score when it beats the saved one.
    virtual void saveBestScore();
    // Completes the run's results, records them (bests, last scores, totals: inside the pay's
    // batch) and shows them on the game-over screen.
    virtual void recordResults();
    // A daily run's best of the day and of the last seven, in the videos' place.
    void showDailyResults();
    virtual void afterDailyContinueAnim();
    virtual void dailyContinueAccepted();
    virtual void displayRewardDialog(int reward);
    virtual void reopenHUDAfterPause();
    virtual void DidCompleteRewardedVideoEvent();
    // The end-of-run check, run every fixed step while RUNNING.
    virtual void checkEndOfRun();

    // Coins for a score: the nearest integer, halves to the even neighbour.
    static int roundHalfToEven(float score);
    // "#" format: the nearest whole number, or nothing at all when that is zero.
    static void formatSpeed(float speed, std::string& out);
    // "f0" format.
    static void formatScore(float score, std::string& out);

    // Panels and buttons whose visibility dumps report, by name.
    struct NamedPanel {
        std::string_view name;
        engine::GameObject* const* obj;
    };
    static constexpr int DUMPED_PANELS = 17;
    std::array<NamedPanel, DUMPED_PANELS> dumpedPanels() const;
    // The screen over the race that has the keyboard and the Back key now, or nullptr.
    engine::GameObject* openPanel() const { return focusScope(); }

  protected:
    engine::Routine CountDown();
    engine::Routine CountDownAfterPause(bool fadeInMusic);
    // A race is on the road: counting down to the start, running, or coming back from a continue.
    static bool raceOnTheRoad();
    // The pause is asked for but its screen is still sliding in (time still runs).
    bool pauseSettling() const { return !paused && curMenu != -1; }
    // Puts the pause buttons on screen at once and freezes the game, as the slide-in's arrival does.
    void settlePause(bool place);
    void stopResumeCountdown();
    void hideStartCount();
    // The system took the game away during a resume countdown: the pause screen comes back.
    void reopenPauseScreen();
    engine::Tween& slideTo(engine::GameObject* panel, float x, float time);
    void placeAt(engine::GameObject* panel, float x);
    // Starts the rise and fade of one pop-up label (replacing a rise of the same label still
    // running); stepped every frame by update, it ends in wowFinished.
    virtual void moveWow(engine::Transform* t, engine::UIWidget* widget, engine::UILabel* label, float amount,
                         float speed);
    void stepWow(std::size_t i, float dt);
    engine::Routine blinkDontForgetBrakes(engine::GameObject* panel);
    engine::Routine waitAndOver();
    void setUpCallout();
    void resetNearMissStreak();
    // The callout's pop, hold and fade, and the streak's lapse; every frame in game time.
    void stepNearMiss(float dt);
    virtual void showBrakeReminder();
    void moveVertical(engine::GameObject* panel, float localY, float time, float delay, bool easeOut,
                      std::string_view completeHandler);
    void hideContinuePanel();
    // The race's screen that takes the keyboard and gamepad now, or nullptr while driving.
    engine::GameObject* focusScope() const;
    void updateFocus();
    void showReplayLabel();

    // One rise per pop-up label: fixed storage, so pop-ups never allocate.
    struct WowRise {
        engine::UIWidget* shown = nullptr;
        engine::UILabel* label = nullptr;
        float goTo = 0, remaining = 0, speed = 0;
        long long startedFrame = -1;
        bool active = false;
    };
    std::array<WowRise, 4> wowRises_{};
    double lastNearMissTime_ = 0;
    float calloutAge_ = -1;  // seconds since the callout was shown; < 0 while hidden
    float calloutFont_ = 0, streakFont_ = 0;
    engine::UIPanel* calloutPanel_ = nullptr;
    int videoToken_ = 0;
    // The panels that slide sideways and where each rests (fixed storage: slides never allocate).
    struct Rest {
        const engine::GameObject* panel = nullptr;
        float x = 0;
    };
    std::array<Rest, 3> rests_{};
    float vungleHomeX_ = 0;
    engine::TweenHandle pauseSlideIn_;
    // Each countdown run gets a number; a run that sees a newer number has been replaced and ends,
    // so one countdown at a time writes the shared label.
    int startRun_ = 0, resumeRun_ = 0;
    bool resumeCounting_ = false;
    engine::GameObject* continueTweenPanel_ = nullptr;
    std::string scratch_;  // reused by label rewrites
    std::string backHandler_;
    int replayLabelState_ = -1;  // what labelReplay shows: 0 hidden, else the viewer's speed
    std::string replayText_;     // the dialog handler the Back key is calling
};

}  // namespace game
