#include "content/hud/RaceHud.h"

#include "content/hud/RaceHudEffects.h"
#include "content/hud/ResultsPanelBuilder.h"
#include "content/ui/ServiceScreensBuilder.h"
#include "content/ui/WidgetBuilder.h"

#include <string>
#include <string_view>
#include <tuple>

#include "content/ui/UiArt.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/input/GUIButton.h"
#include "game/input/HUDButtons.h"
#include "game/menu/MenuFocus.h"
#include "game/menu/MotionEffectsSwitch.h"
#include "game/menu/OptionsSliderManager.h"
#include "game/race/FirstRaceHint.h"
#include "game/race/HUDManager.h"
#include "game/race/LocalizeAtlas.h"
#include "game/services/GeneralUtils.h"
#include "game/vehicle/SpeedStreaks.h"

namespace content {

namespace {

using engine::GameObject;
using glm::vec2;
using glm::vec4;

constexpr vec4 WHITE{1, 1, 1, 1};

// Text drawn straight over the road and the sky (the numbers, the count, the pop-ups and hints)
// gets a dark rim, so white reads on a snowy sky as well as on a night one.
engine::UILabel* rimmed(engine::UILabel* l) {
    l->outlineWidth = 2.0f;
    return l;
}

class Builder : public WidgetBuilder {
  public:
    explicit Builder(engine::Scene& s) : WidgetBuilder(s) {}

    GameObject* panel(std::string name, GameObject* parent, vec2 at = {0, 0}) {
        GameObject* o = node(std::move(name), parent, at);
        o->addComponent<engine::UIPanel>();
        return o;
    }
    engine::UILabel* label(std::string name, GameObject* parent, vec2 at, int depth, std::string_view key,
                           float fontSize = 32, vec4 color = WHITE) {
        return makeLabel(std::move(name), parent, at, depth, key, fontSize, color, 8);
    }
    // An image button with its touch box.
    GameObject* button(std::string name, GameObject* parent, vec2 at, vec2 size, int depth,
                       std::string_view spriteName) {
        return imageButton(std::move(name), parent, at, size, depth, spriteName);
    }
    // A button whose click calls a HUD handler by name, with its caption.
    GameObject* hudButton(std::string name, GameObject* parent, vec2 at, int depth, std::string_view handler,
                          std::string_view captionKey, vec2 size = {260, 80}) {
        GameObject* o = button(name, parent, at, size, depth, "button");
        auto* g = o->addComponent<game::GUIButton>();
        g->instance = hud_;
        g->className = "HUDManager";
        g->functionName.assign(handler);
        // The caption may use the whole face (less its margin), on two lines if it must.
        if (!captionKey.empty()) boxed(label(name + "_Label", o, {0, 0}, depth + 1, captionKey, 28), size);
        return o;
    }

    GameObject* hud_ = nullptr;
};

}  // namespace

GameObject* buildRaceHud(engine::Scene& scene) {
    Builder b(scene);
    using game::HUDManager;
    GameObject* hudObj = scene.createObject("HUDManager");
    b.hud_ = hudObj;
    auto* hud = hudObj->addComponent<HUDManager>();
    scene.createObject("LocalizeAtlas")->addComponent<game::LocalizeAtlas>();
    // The options' volume sliders report here; it finds "Slider_Sound" and "Slider_Music" below.
    hud->optionsSliderManager = scene.createObject("OptionsSliderManager");
    hud->optionsSliderManager->addComponent<game::OptionsSliderManager>();

    GameObject* root = b.node("UI Root", nullptr, {0, 0});
    root->addComponent<engine::UIRoot>();

    // --- the in-race HUD ---
    GameObject* panelHud = b.panel("PanelHUD", root);
    hud->panelHUD = panelHud;
    {
        GameObject* lens = b.node("Texture_Dirty_Lens", panelHud, {0, 0});
        auto* t = lens->addComponent<engine::UITexture>();
        t->size = {1400, 768};
        t->depth = 5;
        t->textureName = "dirty_lens";
        hud->textureDirtyLens = lens;
    }
    hud->spriteWhiteThunder =
        b.sprite("Sprite_White_Thunder", panelHud, {0, 0}, {1400, 768}, 6, "white_thunder")->gameObject();

    GameObject* left = b.panel("Panel_HUD_Left", panelHud, {-420, 330});
    hud->panelHUDLeft = left;
    rimmed(boxed(b.label("Label_Speed", left, {0, 30}, 20, "label_speed", 22), {220, 28}));
    hud->speedText = rimmed(boxed(b.label("Value_Speed", left, {0, -10}, 20, "", 44), {200, 54}));
    GameObject* right = b.panel("Panel_HUD_Right", panelHud, {420, 330});
    hud->panelHUDRight = right;
    rimmed(boxed(b.label("Label_Score", right, {0, 30}, 20, "label_score", 22), {220, 28}));
    hud->scoreText = rimmed(boxed(b.label("Value_Score", right, {0, -10}, 20, "", 44), {196, 54}));
    hud->spriteScoreUp1 =
        b.sprite("Sprite_Score_Up_1", right, {-120, -10}, {40, 40}, 21, "score_up")->gameObject();
    hud->spriteScoreUp2 =
        b.sprite("Sprite_Score_Up_2", right, {120, -10}, {40, 40}, 21, "score_up")->gameObject();
    GameObject* cash = b.panel("Panel_Cash", panelHud, {0, 330});
    hud->panelCash = cash;
    b.sprite("Sprite_Cash", cash, {0, 0}, {60, 40}, 20, "cash");
    GameObject* timeLeft = b.panel("Panel_Time_Left", panelHud, {0, 280});
    hud->panelTimeLeft = timeLeft;
    rimmed(boxed(b.label("Value_TimeLeft", timeLeft, {0, 0}, 20, "", 36), {200, 46}));
    hud->valueTimeLeftPlus =
        rimmed(boxed(b.label("Value_TimeLeftPlus", panelHud, {0, 240}, 20, "", 30), {200, 40}))->gameObject();
    hud->labelSpeedUp =
        rimmed(boxed(b.label("Label_Speed_Up", panelHud, {0, 200}, 20, "label_speed_up", 30), {600, 40}))
            ->gameObject();
    // While a replay is watched: its word over the view, under the speed-up line.
    hud->labelReplay =
        rimmed(boxed(b.label("Label_Replay", panelHud, {0, 140}, 20, "label_replay", 34), {420, 46}));
    hud->labelReplay->gameObject()->setActive(false);
    // The first race's hint, above the countdown's digits, on a dark band so it reads over any sky.
    GameObject* tutorial = b.panel("Panel_Tutorial_Speed", panelHud, {0, 190});
    hud->panelTutorialSpeed = tutorial;
    b.sprite("Sprite_Tutorial_Speed_Back", tutorial, {0, 0}, {800, 84}, 24, "white", {0, 0, 0, 0.45f});
    auto* tutorialLabel = rimmed(
        boxed(b.label("Label_Tutorial_Speed", tutorial, {0, 0}, 25, "label_tutorial_speed", 28), {760, 74}));
    {
        auto* hint = scene.createObject("FirstRaceHint")->addComponent<game::FirstRaceHint>();
        hint->panel = tutorial;
        hint->label = tutorialLabel;
    }
    // Speed streaks at the screen's sides, under everything else of the HUD.
    {
        auto* streaks = scene.createObject("SpeedStreaks")->addComponent<game::SpeedStreaks>();
        GameObject* holder = b.node("Panel_Speed_Streaks", panelHud, {0, 0});
        for (int i = 0; i < game::SpeedStreaks::COUNT; ++i)
            streaks->streaks[static_cast<std::size_t>(i)] =
                b.sprite("Sprite_Speed_Streak_" + std::to_string(i), holder, {0, 0}, {100, 3}, 4, "white",
                         {1, 1, 1, 0});
    }
    hud->spriteCheckFor500 =
        b.sprite("Sprite_check_for_500", panelHud, {0, 160}, {60, 60}, 20, "check")->gameObject();

    GameObject* pause = b.hudButton("Pause_Button", panelHud, {0, 330}, 30, "pausePressed", "", {90, 90});
    hud->pauseButton = pause;
    auto* pauseFace = pause->getComponent<engine::UIImageButton>();
    pauseFace->normalSprite = "pause";
    pauseFace->pressedSprite = "pause_pressed";
    pauseFace->disabledSprite = "pause_disabled";

    GameObject* selektor = b.button("Button_Selektor", panelHud, {420, 200}, {110, 90}, 30, "selektor");
    selektor->addComponent<game::SelektorButton>();
    hud->buttonSelektor = selektor;
    // The view's key, on the other side: clear of the pedals below and the numbers above.
    if (GameObject* views = scene.find("CameraSwitch")) {
        GameObject* camera = b.button("Button_Camera", panelHud, {-420, 200}, {110, 90}, 30, "camera_view");
        auto* g = camera->addComponent<game::GUIButton>();
        g->instance = views;
        g->className = "CameraSwitch";
        g->functionName = "cameraPressed";
    }

    // The wow labels, parked off screen by the controller.
    for (std::size_t i = 0; i < hud->wowTexts.size(); ++i)
        hud->wowTexts[i] = rimmed(boxed(
            b.label("WowText_" + std::to_string(i + 1), panelHud, {HUDManager::WOW_PARK_X, -30}, 40, "", 40),
            {180, 52}));

    // Steering layouts. Tilt with manual gas uses the screen's pedal zones: only hints are drawn.
    const vec2 pedal{150, 190};
    GameObject* analog = b.panel("Panel_AnalogSteer", panelHud);
    hud->panelAnalogSteer = analog;
    b.sprite("Sprite_Brake_Zone", analog, {-400, -280}, pedal, 10, "pedal_brake", {1, 1, 1, 0.35f});
    b.sprite("Sprite_Gas_Zone", analog, {400, -280}, pedal, 10, "pedal_gas", {1, 1, 1, 0.35f});

    const vec2 arrow{150, 150};
    GameObject* digital = b.panel("Panel_DigitalSteer", panelHud);
    hud->panelDigitalSteer = digital;
    GameObject* leftPanel = b.panel("Panel_Left_Digital_Buttons", digital, {-390, -290});
    GameObject* btnLeft = b.button("Button_LEFT", leftPanel, {-80, 0}, arrow, 30, "arrow_left");
    GameObject* btnRight = b.button("Button_RIGHT", leftPanel, {80, 0}, arrow, 30, "arrow_right");
    GameObject* rightPanel = b.panel("Panel_Right_Digital_Buttons", digital, {390, -290});
    (void)rightPanel;  // the pedals of the digital layout live in Panel_DigitalGasBrake
    auto wireSteering = [](GameObject* l, GameObject* r) {
        l->addComponent<game::LeftButton>()->rightButton = r;
        r->addComponent<game::RightButton>()->leftButton = l;
    };
    wireSteering(btnLeft, btnRight);

    GameObject* gasBrake = b.panel("Panel_DigitalGasBrake", panelHud);
    hud->panelDigitalGasBrake = gasBrake;
    b.button("Button_BRAKE", gasBrake, {310, -290}, pedal, 30, "pedal_brake")
        ->addComponent<game::BrakeButton>();
    b.button("Button_GAS", gasBrake, {470, -290}, pedal, 30, "pedal_gas")->addComponent<game::GasButton>();

    GameObject* digitalAuto = b.panel("Panel_DigitalSteerAutoAcc", panelHud);
    hud->panelDigitalSteerAutoAcc = digitalAuto;
    wireSteering(b.button("Button_LEFT_Auto", digitalAuto, {-470, -290}, arrow, 30, "arrow_left"),
                 b.button("Button_RIGHT_Auto", digitalAuto, {-310, -290}, arrow, 30, "arrow_right"));

    GameObject* wheel = b.panel("Panel_WheelSteer", panelHud);
    hud->panelWheelSteer = wheel;
    b.sprite("Sprite_Wheel", wheel, {-400, -250}, {220, 220}, 20, "wheel");

    hud->buttonBrakeForAutoAccAnalog =
        b.button("Button_BrakeForAutoAccAnalog", panelHud, {-420, -290}, pedal, 30, "pedal_brake");
    hud->buttonBrakeForAutoAccAnalog->addComponent<game::BrakeButton>();
    hud->buttonBrakeForAutoAccDigital =
        b.button("Button_BrakeForAutoAccDigital", panelHud, {420, -290}, pedal, 30, "pedal_brake");
    hud->buttonBrakeForAutoAccDigital->addComponent<game::BrakeButton>();

    // Reminders and hints, configured on the controller.
    auto hint = [&](std::string name, vec2 at, std::string_view key, std::string_view handler) {
        GameObject* p = b.panel(std::move(name), panelHud, at);
        rimmed(boxed(b.label(p->name() + "_Label", p, {0, 0}, 35, key, 28), {360, 70}));
        if (!handler.empty()) b.hudButton(p->name() + "_OK", p, {0, -50}, 36, handler, "label_ok", {120, 50});
        p->setActive(false);
        return p;
    };
    hud->panel_dont_forget_brakes_left =
        hint("panel_dont_forget_brakes_left", {-380, -130}, "label_dont_forget_brakes", "");
    hud->panel_dont_forget_brakes_middle =
        hint("panel_dont_forget_brakes_middle", {0, -130}, "label_dont_forget_brakes", "");
    hud->panel_brake_helper =
        hint("panel_brake_helper", {-380, -60}, "label_brake_helper", "brakeHelperPressed");
    hud->panel_gas_helper = hint("panel_gas_helper", {380, -60}, "label_gas_helper", "gasHelperPressed");
    hud->panel_auto_acc_helper =
        hint("panel_auto_acc_helper", {0, -60}, "label_auto_acc_helper", "autoAccHelperPressed");

    buildRaceHudEffects(scene, root, panelHud, *hud);

    // --- the black fader: above the HUD, below the screens that open over it ---
    auto* fader =
        b.sprite("Sprite_Black_Fader", root, {0, 0}, {4000, 1000},
                 static_cast<int>(HUDManager::MODAL_LEVEL_1), "white", {0, 0, 0, HUDManager::FADER_ALPHA});
    hud->blackFader = fader;
    hud->blackFaderBlocker = fader->gameObject()->addComponent<engine::UICollider>();

    // --- pause buttons (wait MENU_DIFF to the left) and options (to the right) ---
    GameObject* buttons = b.panel("Panel_Buttons", root, {-HUDManager::MENU_DIFF, 0});
    hud->panelButtons = buttons;
    boxed(b.label("Label_Paused", buttons, {0, 220}, 70, "label_paused", 48), {800, 62});
    b.hudButton("Button_Resume", buttons, {0, 100}, 70, "pausePressed", "label_resume");
    b.hudButton("Button_Options", buttons, {0, 0}, 70, "optionsPressed", "label_options");
    b.hudButton("Button_Restart", buttons, {0, -100}, 70, "restartPressed", "label_restart");
    b.hudButton("Button_MainMenu", buttons, {0, -200}, 70, "mainMenuPressed", "label_main_menu");

    GameObject* options = b.panel("Panel_Options", root, {HUDManager::MENU_DIFF, 0});
    hud->panelOptions = options;
    boxed(b.label("Label_Options", options, {0, 260}, 70, "label_options", 48), {800, 62});
    // Laid out as the main menu's options: a caption on the left of each control, wide enough for
    // the longest of the languages ("BESCHLEUNIGUNG").
    constexpr float CAPTION_WIDTH = 280;
    for (auto [name, key, y] : {std::tuple{"Slider_Sound", "label_sound", 170.0f},
                                std::tuple{"Slider_Music", "label_music", 100.0f}}) {
        boxed(b.label(std::string(name) + "_Caption", options, {-280, y}, 70, key, 26), {CAPTION_WIDTH, 34});
        GameObject* s = b.node(name, options, {80, y});
        auto* slider = s->addComponent<engine::UISlider>();
        slider->size = {400, 40};
        slider->depth = 72;
        s->addComponent<engine::UICollider>();
        // The filled part of the bar, which the options' slider manager shows and hides.
        b.sprite(std::string(name) + "_Foreground", s, {0, 0}, {400, 40}, 73, "slider_fill");
    }
    // The two mode buttons name the current choice; the HUD sets their texts.
    boxed(b.label("Label_Steering_Caption", options, {-280, 20}, 70, "label_steering", 26),
          {CAPTION_WIDTH, 34});
    GameObject* steering =
        b.hudButton("Button_Steering", options, {80, 20}, 70, "steeringTypePressed", "", {300, 70});
    hud->labelSteeringMode = boxed(b.label("Label_Steering_Mode", steering, {0, 0}, 71, "", 26), {280, 34});
    boxed(b.label("Label_Acceleration_Caption", options, {-280, -60}, 70, "label_acceleration", 26),
          {CAPTION_WIDTH, 34});
    GameObject* acceleration =
        b.hudButton("Button_Acceleration", options, {80, -60}, 70, "accelerationTypePressed", "", {300, 70});
    hud->labelAccelerationMode =
        boxed(b.label("Label_Acceleration_Mode", acceleration, {0, 0}, 71, "", 26), {280, 34});
    // The motion-effects switch answers its own clicks and names its state.
    boxed(b.label("Label_Motion_Effects_Caption", options, {-280, -140}, 70, "label_motion_effects", 26),
          {CAPTION_WIDTH, 34});
    GameObject* motion =
        b.hudButton("Button_Motion_Effects", options, {80, -140}, 70, "motionEffectsPressed", "", {300, 70});
    auto* motionSwitch = motion->addComponent<game::MotionEffectsSwitch>();
    motionSwitch->stateLabel = boxed(b.label("Label_Motion_Effects", motion, {0, 0}, 71, "", 26), {280, 34});
    auto* motionButton = motion->getComponent<game::GUIButton>();
    motionButton->instance = motion;
    motionButton->className = "MotionEffectsSwitch";
    b.hudButton("Button_OptionsOK", options, {0, -230}, 70, "optionsOKPressed", "label_ok");

    // --- continue offer (waits below the screen) ---
    GameObject* cont = b.panel("Panel_Daily_Continue", root, {0, -800});
    hud->panelDailyContinue = cont;
    b.sprite("Sprite_Continue_Back", cont, {0, 0}, {620, 420}, 80, "dialog");
    boxed(b.label("Label_Continue", cont, {0, 130}, 81, "label_continue", 40), {560, 60});
    b.hudButton("Button_Continue_Watch", cont, {0, 10}, 82, "watchVideoContinuePressed",
                "label_watch_continue", {360, 90});
    b.hudButton("Button_Continue_No", cont, {0, -120}, 82, "dailyContinueRejected", "label_no_thanks");

    // --- game over (waits below the screen) ---
    GameObject* over = b.panel("Panel_GameOver", root, {0, -900});
    hud->panelGameOver = over;
    // Reaching down to the replay's button below the ways out.
    b.sprite("Sprite_GameOver_Back", over, {0, -35}, {900, 710}, 90, "dialog");
    // The title's box spans the dialog: the longest titles are wider than eight characters.
    boxed(b.label("Label_GameOver", over, {0, 260}, 91, "label_game_over", 52), {820, 66});
    // Score and coins head the results column on the left; the chart of the last runs is on the right.
    using content::RESULTS_CAPTION_WIDTH, content::RESULTS_CAPTION_X, content::RESULTS_ROW_TOP,
        content::RESULTS_VALUE_WIDTH, content::RESULTS_VALUE_X;
    b.makeLabel("Label_Final_Score_Caption", over, {RESULTS_CAPTION_X, RESULTS_ROW_TOP}, 91,
                "label_final_score", 26, WHITE, RESULTS_CAPTION_WIDTH / 26);
    hud->labelFinalScore = b.makeLabel("Label_FINAL_SCORE", over, {RESULTS_VALUE_X, RESULTS_ROW_TOP}, 91, "",
                                       36, WHITE, RESULTS_VALUE_WIDTH / 36);
    b.makeLabel("Label_Coins_Earned_Caption", over, {RESULTS_CAPTION_X, RESULTS_ROW_TOP - 40}, 91,
                "label_coins_earned", 22, WHITE, RESULTS_CAPTION_WIDTH / 22);
    hud->labelCoinsEarned =
        b.makeLabel("Label_value_coins_earned", over, {RESULTS_VALUE_X, RESULTS_ROW_TOP - 40}, 91, "", 30,
                    WHITE, RESULTS_VALUE_WIDTH / 30);
    buildResultsPanel(b, over, 91, hud->resultsPanel);
    b.hudButton("Button_Restart_GameOver", over, {-150, -245}, 92, "restartPressed", "label_restart");
    b.hudButton("Button_MainMenu_GameOver", over, {150, -245}, 92, "mainMenuPressed", "label_main_menu");
    // The race just driven, once more (replays/last.nmreplay), on the dialog's lower edge.
    b.hudButton("Button_Watch_Replay", over, {-290, -330}, 92, "watchReplayPressed", "label_watch_replay",
                {250, 56});
    // The game services' two keys: a podium and a cup.
    for (auto [name, handler, face] :
         {std::tuple{"Button_Leaderboards", "ggsLeaderboardsPressed", "leaderboard_key"},
          std::tuple{"Button_Achievements", "ggsAchievementsPressed", "trophy_key"}}) {
        GameObject* key = b.hudButton(
            name, over, {std::string_view(name) == "Button_Leaderboards" ? -330.0f : 330.0f, -245}, 92,
            handler, "", {90, 90});
        auto* look = key->getComponent<engine::UIImageButton>();
        look->normalSprite = face;
        look->pressedSprite = std::string(face) + "_pressed";
        look->disabledSprite = std::string(face) + "_disabled";
    }
    // The share button forwards to the HUD's share handler through its own component.
    GameObject* share = b.button("WatchAndShare_Button", over, {0, -300}, {260, 80}, 92, "button");
    share->addComponent<game::ShareButton>();
    hud->watchAndShareButton = share;
    boxed(b.label("WatchAndShare_Button_Label", share, {0, 0}, 93, "label_share", 28), {260, 80});
    GameObject* vungle = b.panel("Panel_Vungle", over, {0, -150});
    hud->panelVungle = vungle;
    GameObject* watch =
        b.hudButton("Vungle_Button_AfterGame", vungle, {-150, 0}, 93, "watchVideoPressed", "");
    hud->vungleButtonAfterGame = watch->getComponent<engine::UIImageButton>();
    hud->labelVungleButton =
        boxed(b.label("Label_Vungle_Button", watch, {0, 0}, 94, "label_watch_video", 26), {260, 80});
    hud->button500AfterGame =
        b.hudButton("500_Button_AfterGame", vungle, {150, 0}, 93, "watchVideo500Pressed", "label_watch_500")
            ->getComponent<engine::UIImageButton>();
    // A daily run's results in the videos' place: the day's best and the bests of the last seven.
    GameObject* daily = b.panel("Panel_Daily_Results", over, {0, -150});
    daily->setActive(false);
    hud->panelDailyResults = daily;
    b.makeLabel("Label_Daily_Today_Caption", daily, {-300, 16}, 93, "label_daily_today", 22, WHITE,
                240.0f / 22);
    hud->labelDailyToday =
        b.makeLabel("Label_Daily_Today_Value", daily, {-300, -18}, 93, "", 30, WHITE, 240.0f / 30);
    b.makeLabel("Label_Daily_Week_Caption", daily, {120, 16}, 93, "label_daily_week", 22, WHITE, 520.0f / 22);
    hud->labelDailyWeek =
        b.makeLabel("Label_Daily_Week_Value", daily, {120, -18}, 93, "", 26, WHITE, 520.0f / 26);
    GameObject* money = b.panel("Panel_Top_Right_Money", root, {480, 340});
    hud->panelTopRightMoney = money;
    hud->labelTopRightMoney =
        rimmed(boxed(b.label("Label_Top_Right_Money", money, {0, 0}, 120, "", 32), {300, 42}));
    b.sprite("Sprite_Top_Right_Money", money, {-180, 0}, {48, 32}, 120,
             "cash");  // the cash, as in the garage

    // --- the countdown, above every screen (the resume countdown shows over the pause screens) ---
    hud->countdown = rimmed(boxed(b.label("Countdown", root, {0, 60}, 150, "", 120), {900, 150}));
    hud->countdown->gameObject()->setActive(false);

    // --- the reward dialog, above the fader's modal depth ---
    GameObject* reward = b.panel("Panel_Vungle_Reward", root, {0, 0});
    hud->panelVungleReward = reward;
    b.sprite("Sprite_Reward_Back", reward, {0, 0}, {600, 300}, 300, "dialog");
    hud->labelVungleSuccess = boxed(b.label("Label_Vungle_Success", reward, {0, 45}, 301, "", 34), {550, 90});
    b.hudButton("Button_Reward_OK", reward, {0, -80}, 302, "vungleRewardBackPressed", "label_ok");

    hud->labelYourDailyBonus =
        rimmed(
            boxed(b.label("Label_Your_Daily_Bonus", root, {0, 200}, 120, "label_daily_bonus", 34), {700, 46}))
            ->gameObject();

    // The leaderboard and achievements, opened from the game over: above it, below the reward dialog.
    hud->serviceScreens = buildServiceScreens(b, root, 200);

    // Notices: at the foot of the screen, over every screen but the ad layer's (400).
    b.noticeBoard(root, {0, -330}, 350);

    // Keyboard and gamepad on the race's screens: HUDManager enables it while one is open.
    auto* focus = scene.createObject("MenuFocus")->addComponent<game::MenuFocus>();
    focus->focusFrame =
        b.sprite("Sprite_Race_Focus", root, {0, 0}, {100, 60}, 0, "focus_frame", {1.0f, 0.82f, 0.25f, 1});
    focus->frameRing = {FOCUS_FRAME_RING_X, FOCUS_FRAME_RING_Y};
    focus->setEnabled(false);
    hud->menuFocus = focus;
    return hudObj;
}

}  // namespace content
