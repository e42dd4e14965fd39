/*
 * Builds the widget trees of the "boot" and "menu" scenes in code, from coordinates, depths and
 * sprite names. The two register functions at the end hand the engine a builder for each scene. In
 * buildMenu one MenuBuilder goes through the panel functions; each hangs its panels under the UI
 * root and stores in MManager the pointers that are needed at run time. Clicks go the other way: a
 * button carries a MenuButton with a target object and a handler name, and the target is the
 * MManager object unless the builder replaces it. The tree is built inside one engine batch, so
 * MManager wakes only after its fields are filled.
 */
#include "content/menu/MenuScene.h"

#include "content/ui/ServiceScreensBuilder.h"
#include "content/ui/WidgetBuilder.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "content/sound/Sounds.h"
#include "content/ui/UiArt.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdOrganizer.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/input/KeyBindings.h"
#include "game/menu/BootScreen.h"
#include "game/menu/InitAndGoToMenu.h"
#include "game/menu/KeyBindingScreen.h"
#include "game/menu/MManager.h"
#include "game/menu/MenuButton.h"
#include "game/menu/MenuFocus.h"
#include "game/menu/MirrorSwitch.h"
#include "game/menu/MotionEffectsSwitch.h"
#include "game/menu/OptionsSliderManager.h"
#include "game/menu/PanelParallax.h"
#include "game/menu/PanelRotator.h"
#include "game/promo/CrossPromoManager.h"
#include "game/race/Globals.h"
#include "game/race/LocalizeAtlas.h"

namespace content {

namespace {

using engine::GameObject;
using glm::vec2;
using glm::vec4;

constexpr vec4 WHITE{1, 1, 1, 1};
constexpr vec4 GOLD{1.0f, 0.82f, 0.25f, 1};
constexpr vec4 DIM{0, 0, 0, 0.88f};  // dialog backdrops: the screen beneath stays faintly visible

// Depth bands: main screen 10-40, garage panels 100-140, dialogs 200-299, agreement 400, notice 450.
constexpr int MAIN = 10;
constexpr int GARAGE = 100;
// Each dialog takes a step of ten in this band, so that the layers of two panels never mix: no
// video +0, congratulations +10, exit +20, options +30, rate +40, promotion +50, controls +60,
// about +70, service screens +80. A panel that opens over another needs the higher step, and a new
// one has to stay below AGREEMENT. The garage panels do the same in steps of twenty.
constexpr int DIALOG = 200;
constexpr int AGREEMENT = 400;
constexpr int NOTICE = 450;
constexpr float NOTICE_Y = -330;

// The lowest row of the main screen's buttons.
constexpr float BOTTOM_ROW = -245;

// Adds the menu's own kinds of panel and button to WidgetBuilder. The menu object is kept as the
// target that button() gives to every button it makes. The boot screen passes null for it, which
// works because that screen makes only sprites and labels.
class MenuBuilder : public WidgetBuilder {
  public:
    MenuBuilder(engine::Scene& s, GameObject* menu) : WidgetBuilder(s), menu_(menu) {}

    // A panel that fades: hidden and transparent until MManager fades it in.
    GameObject* fadingPanel(std::string name, GameObject* parent) {
        GameObject* o = node(std::move(name), parent, {0, 0});
        o->addComponent<engine::UIPanel>()->setAlpha(0.0f);
        o->setActive(false);
        return o;
    }
    // A panel shown and hidden at once (notices, the agreement).
    GameObject* plainPanel(std::string name, GameObject* parent, bool shown) {
        GameObject* o = node(std::move(name), parent, {0, 0});
        o->addComponent<engine::UIPanel>();
        o->setActive(shown);
        return o;
    }
    // Pass an empty key for text that the code sets itself, such as a price, a version or a file
    // path; the caller then calls setText on the result or keeps the pointer. Most callers wrap
    // the label in boxed to give it the area it must fit.
    engine::UILabel* label(std::string name, GameObject* parent, vec2 at, int depth, std::string_view key,
                           float fontSize = 30, vec4 color = WHITE) {
        return makeLabel(std::move(name), parent, at, depth, key, fontSize, color, 12);
    }
    // The dimmed backdrop of a dialog: it also keeps touches from the screen beneath.
    void backdrop(GameObject* panel, int depth) {
        // At 4000 by 1000 it reaches far beyond the 1400 by 768 background picture, so the sides
        // of a wide window are dimmed too. Callers pass the lowest depth of their panel, so that
        // the panel's own widgets lie above the collider and still get their presses.
        sprite(panel->name() + "_Backdrop", panel, {0, 0}, {4000, 1000}, depth, "white", DIM)
            ->gameObject()
            ->addComponent<engine::UICollider>();
    }
    // A button whose click calls an MManager handler, with its caption.
    GameObject* button(std::string name, GameObject* parent, vec2 at, int depth, std::string_view handler,
                       std::string_view captionKey, vec2 size = {280, 80},
                       std::string_view sprite = "button") {
        // The name is copied here, not moved, because the caption's name is made from it further
        // down.
        GameObject* o = imageButton(name, parent, at, size, depth, sprite);
        // The handler is only a string, so the compiler can't tell whether the target answers to
        // it: renaming a handler means changing the name here as well. Callers can fetch this
        // component again to set an argument or another target, as the car tiles and the key
        // buttons do.
        auto* m = o->addComponent<game::MenuButton>();
        m->target = menu_;
        m->handler.assign(handler);
        // The caption may use the whole face (less its margin), on two lines if it must.
        if (!captionKey.empty()) boxed(label(name + "_Label", o, {0, 0}, depth + 1, captionKey, 26), size);
        return o;
    }

    // For the pressable pictures that are not made with button(), the exit tiles and the
    // promotion's image, which have to set their MenuButton target by hand.
    GameObject* menu() const { return menu_; }

  private:
    GameObject* menu_;
};

// Indexed by car number, like carSpeeds, scoreMultipliers and carCosts. If CAR_COUNT grows without
// a new key here, the array still compiles, and the added car gets an empty key and so no name on
// its tile.
constexpr std::array<std::string_view, game::Globals::CAR_COUNT> CAR_NAME_KEYS{
    "label_car_0", "label_car_1", "label_car_2", "label_car_3", "label_car_4", "label_car_5", "label_car_6"};

// Panel_Main is shown from the start, unlike the panels of the build functions that follow, since
// it is the screen the others open over. Labels made here with an empty key stay blank until they
// are filled through their MManager fields.
void buildMainScreen(MenuBuilder& b, game::MManager& m, GameObject* root) {
    GameObject* main = b.plainPanel("Panel_Main", root, true);
    b.sprite("Sprite_Menu_Background", main, {0, 0}, {1400, 768}, MAIN - 5, "menu_background");
    boxed(b.label("Label_Title", main, {0, 290}, MAIN, "label_menu_title", 60, GOLD), {760, 80});
    b.sprite("Sprite_Cash_Menu", main, {420, 330}, {50, 36}, MAIN, "cash");
    m.totalCoinsLabelMenu =
        boxed(b.label("Label_Total_Coins", main, {545, 330}, MAIN, "", 34, GOLD), {200, 46});
    // The best score, under the cash: where a player looks before choosing a car.
    m.bestScoreLabel = boxed(b.label("Label_Best_Score", main, {500, 280}, MAIN, "", 26, WHITE), {280, 36});

    b.button("Button_Play", main, {0, 80}, MAIN + 10, "playPressed", "label_play", {360, 110});
    GameObject* free = b.button("Button_FreeCoins", main, {0, -50}, MAIN + 10, "freeCoinsPressed",
                                "label_free_coins", {300, 80});
    free->addComponent<game::PanelRotator>();
    // A child of the button, so its place is counted from the button's centre: the half size is
    // 150 by 40, which puts the mark at (140, 35) on the upper right corner. Depth MAIN + 12 lifts
    // it over the caption at MAIN + 11.
    m.freeCoinsRedMark =
        b.sprite("Sprite_FreeCoins_RedMark", free, {140, 35}, {30, 30}, MAIN + 12, "red_mark")->gameObject();
    m.freeCoinsRedMark->setActive(false);
    b.button("Button_Options", main, {0, -150}, MAIN + 10, "optionsPressed", "label_options", {300, 80});
    // The day's race, the same traffic for everyone: its car and level come from the date.
    b.button("Button_Daily_Run", main, {420, 80}, MAIN + 10, "dailyRunPressed", "label_daily_run", {300, 96});

    // The language button shows the flag of the current language.
    GameObject* lang = b.button("Button_Language", main, {-560, 330}, MAIN + 10, "switchLanguagePressed", "",
                                {110, 70}, "round_button");
    // Ties a flag's name to the MManager field that is to hold its object. The pointer to member
    // lets one loop fill all the fields.
    struct Flag {
        GameObject* game::MManager::*field;
        std::string_view name;
    };
    // There must be exactly LANGUAGE_COUNT rows. One too many does not compile, but one too few
    // does: the last entry then has an empty name, on which substr(5) throws, and a null field
    // pointer.
    const std::array<Flag, game::MManager::LANGUAGE_COUNT> flags{{
        {&game::MManager::languageButtonTurkish, "Flag_Turkish"},
        {&game::MManager::languageButtonEnglish, "Flag_English"},
        {&game::MManager::languageButtonGerman, "Flag_German"},
        {&game::MManager::languageButtonFrench, "Flag_French"},
        {&game::MManager::languageButtonItalian, "Flag_Italian"},
        {&game::MManager::languageButtonRussian, "Flag_Russian"},
        {&game::MManager::languageButtonSpanish, "Flag_Spanish"},
        {&game::MManager::languageButtonDutch, "Flag_Dutch"},
        {&game::MManager::languageButtonBrazil, "Flag_Brazilian_Portuguese"},
        {&game::MManager::languageButtonSwedish, "Flag_Swedish"},
        {&game::MManager::languageButtonChinese, "Flag_Chinese"},
        {&game::MManager::languageButtonJapanese, "Flag_Japanese"},
        {&game::MManager::languageButtonKorean, "Flag_Korean"},
    }};
    for (const Flag& f : flags) {
        // Drops the five characters of "Flag_" and puts the lower-case prefix of the art in front:
        // "Flag_Brazilian_Portuguese" gives the sprite "flag_Brazilian_Portuguese". The rest keeps
        // its capitals, so the sprite names have to match in case.
        std::string spriteName = "flag_" + std::string(f.name.substr(5));
        GameObject* o =
            b.sprite(std::string(f.name), lang, {0, 0}, {90, 56}, MAIN + 11, spriteName)->gameObject();
        // All the flags lie on the same spot of the button, so they start hidden and no more than
        // one should be shown at a time.
        o->setActive(false);
        m.*f.field = o;
    }

    m.starRateButton =
        b.button("Button_Rate", main, {-560, 240}, MAIN + 10, "rateOnlyPressed", "label_rate", {180, 70});
    // The row steps by 220 with buttons 200 wide, which leaves gaps of 20. The exit button is
    // narrower: centred at 580 with a width of 140 it begins at 510, just 10 past the end of the
    // more games button, so the row has no room for another.
    b.button("Button_SignIn", main, {-480, BOTTOM_ROW}, MAIN + 10, "googleSignInPressed", "label_sign_in",
             {200, 64});
    b.button("Button_SignOut", main, {-260, BOTTOM_ROW}, MAIN + 10, "googleSignOutPressed", "label_sign_out",
             {200, 64});
    b.button("Button_Scores", main, {-40, BOTTOM_ROW}, MAIN + 10, "scoresPressed", "label_scores", {200, 64});
    b.button("Button_Trophies", main, {180, BOTTOM_ROW}, MAIN + 10, "trophiesPressed", "label_trophies",
             {200, 64});
    GameObject* more = b.button("Button_MoreGames", main, {400, BOTTOM_ROW}, MAIN + 10, "moreAppsPressed",
                                "label_more_games", {200, 64});
    // A badge on the button's corner: the icon of a promoted game, when the service has one.
    auto* icon = b.node("Sprite_MoreGames_Icon", more, {96, 46})->addComponent<engine::UITexture>();
    // The texture has no picture yet; it gets one through crossIcon. Its centre (96, 46) lies by
    // the upper right corner of a button whose half size is 100 by 32, so the badge stands out
    // over the top edge.
    icon->size = {52, 52};
    icon->depth = MAIN + 12;
    icon->preserveAspect = true;
    m.crossIcon = icon;
    b.button("Button_Exit", main, {580, BOTTOM_ROW}, MAIN + 10, "exitPressed", "label_exit", {140, 64});

    // Only the hidden panel itself is made, with no widgets in it, so that the field points to an
    // object.
    m.iCloudPanel = b.plainPanel("Panel_iCloud", root, false);
}

// Makes one tile per car in a loop. A tile's index is at once its MenuButton argument and its
// place in ownedMarks and buyCarButtons, so a press on a tile leads straight to the marks that
// belong to it.
void buildCarsPanel(MenuBuilder& b, game::MManager& m, GameObject* root) {
    GameObject* cars = b.fadingPanel("Panel_Cars", root);
    m.carsDialog = cars;
    b.backdrop(cars, GARAGE);
    boxed(b.label("Label_Choose_Car", cars, {0, 320}, GARAGE + 1, "label_choose_car", 44, GOLD), {980, 58});
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        const std::string id = "Car_" + std::to_string(i);
        // Four tiles in the top row, three below.
        const float x =
            i < 4 ? -480.0f + 320.0f * static_cast<float>(i) : -320.0f + 320.0f * static_cast<float>(i - 4);
        // Both rows are centred: four tiles at -480, -160, 160 and 480, three at -320, 0 and 320.
        // Car 5, for example, stands at x = -320 + 320 * (5 - 4) = 0 in the lower row. Tiles of
        // 290 by 260 leave gaps of 30 across and 10 between the rows. An eighth car would still
        // fit in the lower row, but off centre.
        const float y = i < 4 ? 130.0f : -140.0f;
        GameObject* tile = b.button(id, cars, {x, y}, GARAGE + 2, "carPressed", "", {290, 260}, "tile");
        // All cars share the handler "carPressed", and only this number tells them apart. The
        // level tiles do it the other way, with a handler for each.
        tile->getComponent<game::MenuButton>()->argument = i;
        // Top to bottom: the name (and the premium mark), the picture, speed and score, then the
        // price or the owned mark; each in a band of its own, so none runs into the next.
        b.sprite(id + "_Picture", tile, {0, 18}, {246, 128}, GARAGE + 3, "car_preview_" + std::to_string(i));
        boxed(b.label(id + "_Name", tile, {0, 110}, GARAGE + 4, CAR_NAME_KEYS[idx], 24), {200, 32});
        boxed(b.label(id + "_Speed_Caption", tile, {-68, -57}, GARAGE + 4, "label_speed_rating", 18),
              {128, 24});
        // The cast to int keeps to_string from printing decimals; any fraction of the speed is cut
        // off, not rounded.
        boxed(b.label(id + "_Speed", tile, {-68, -82}, GARAGE + 4, "", 24), {128, 32})
            ->setText(std::to_string(static_cast<int>(game::Globals::carSpeeds[idx])));
        boxed(b.label(id + "_Multiplier_Caption", tile, {68, -57}, GARAGE + 4, "label_score_multiplier", 18),
              {128, 24});
        boxed(b.label(id + "_Multiplier", tile, {68, -82}, GARAGE + 4, "", 24), {128, 32})
            ->setText("x" + std::to_string(game::Globals::scoreMultipliers[idx]));
        if (i == game::Globals::PREMIUM_CAR_INDEX) {
            b.sprite(id + "_Premium_Badge", tile, {112, 108}, {40, 40}, GARAGE + 5, "premium_star", GOLD);
            boxed(b.label(id + "_Premium", tile, {0, 83}, GARAGE + 5, "label_premium", 16, GOLD), {200, 21});
        }
        // It takes the same band at y -110 as the price in the buy overlay, so showing both on one
        // tile would print one over the other. It is left active here; the field is there to
        // switch it.
        GameObject* owned =
            boxed(b.label(id + "_Owned", tile, {0, -110}, GARAGE + 4, "label_owned", 22, GOLD), {240, 30})
                ->gameObject();
        m.ownedMarks[idx] = owned;
        // The buy overlay: a lock and the price, hidden once the car is owned. Car 0 has none to
        // show, and the premium car is never sold: their overlays start hidden.
        GameObject* buy = b.node(id + "_Buy", tile, {0, 0});
        // The lock, the cash picture and the price hang under the one node, so switching that node
        // off removes all three. The price is written for every car, also for the two whose
        // overlay starts hidden.
        b.sprite(id + "_Lock", buy, {100, -10}, {56, 56}, GARAGE + 6, "lock");  // beside the car, not over it
        b.sprite(id + "_Price_Cash", buy, {-60, -110}, {30, 22}, GARAGE + 6, "cash");
        boxed(b.label(id + "_Price", buy, {10, -110}, GARAGE + 6, "", 24, GOLD), {110, 30})
            ->setText(std::to_string(game::Globals::carCosts[idx]));
        buy->setActive(i != 0 && i != game::Globals::PREMIUM_CAR_INDEX);
        m.buyCarButtons[idx] = buy;
    }
    b.button("Button_Cars_Close", cars, {600, 320}, GARAGE + 10, "carClosePressed", "", {80, 80}, "close");
}

// Its depths start at GARAGE + 20, above the cars panel's highest at GARAGE + 10, so the levels
// cover the cars when both are showing, for instance during a fade.
void buildLevelsPanel(MenuBuilder& b, game::MManager& m, GameObject* root) {
    GameObject* levels = b.fadingPanel("Panel_Levels", root);
    m.levelsDialog = levels;
    b.backdrop(levels, GARAGE + 20);
    boxed(b.label("Label_Choose_Level", levels, {0, 320}, GARAGE + 21, "label_choose_level", 44, GOLD),
          {980, 58});
    struct LevelTile {
        std::string_view handler, nameKey, picture;
    };
    // The order is the level number: the row's place gives the tile its id and decides the kind of
    // lock it gets below. The loop counts to a literal 4, which has to change together with the
    // size of this array.
    const std::array<LevelTile, 4> tiles{{{"level0Pressed", "label_level_japan", "level_preview_japan"},
                                          {"level1Pressed", "label_level_suburb", "level_preview_suburb"},
                                          {"level2Pressed", "label_level_desert", "level_preview_desert"},
                                          {"level3Pressed", "label_level_forest", "level_preview_forest"}}};
    for (int i = 0; i < 4; ++i) {
        const LevelTile& t = tiles[static_cast<std::size_t>(i)];
        const std::string id = "Level_" + std::to_string(i);
        GameObject* tile = b.button(id, levels, {-480.0f + 320.0f * static_cast<float>(i), 0}, GARAGE + 22,
                                    t.handler, "", {290, 400}, "tile");
        b.sprite(id + "_Picture", tile, {0, 25}, {250, 250}, GARAGE + 23, t.picture);  // below the name
        boxed(b.label(id + "_Name", tile, {0, 174}, GARAGE + 24, t.nameKey, 28), {270, 34});
        // The lock is a separate node over the tile: its shade at GARAGE + 25 covers both the
        // picture at + 23 and the name at + 24. No collider is added to it, so a press on a locked
        // tile still goes to the tile's own button and handler.
        GameObject* lock = b.node(id + "_Lock", tile, {0, 0});
        b.sprite(id + "_Lock_Shade", lock, {0, 0}, {290, 400}, GARAGE + 25, "white", DIM);
        b.sprite(id + "_Lock_Icon", lock, {0, 40}, {90, 90}, GARAGE + 26, "lock");
        // The kinds of lock: level 1 opens by a video, level 3 for FOREST_PRICE. Level 2 has a
        // plain lock that starts hidden, but its field is filled all the same, so code that
        // switches the field finds an object. Level 0's lock is also hidden and goes to no field.
        if (i == 1) {
            boxed(b.label(id + "_Unlock", lock, {0, -140}, GARAGE + 26, "label_unlock_video", 20, GOLD),
                  {262, 54});
            m.buyLevel1Button = lock;
        } else if (i == 3) {
            b.sprite(id + "_Price_Cash", lock, {-70, -130}, {30, 22}, GARAGE + 26, "cash");
            boxed(b.label(id + "_Price", lock, {10, -130}, GARAGE + 26, "", 26, GOLD), {140, 34})
                ->setText(std::to_string(game::MManager::FOREST_PRICE));
            m.buyLevel3Button = lock;
        } else if (i == 2) {
            m.buyLevel2Button = lock;
        }
        lock->setActive(i == 1 || i == 3);
    }
    b.button("Button_Levels_Close", levels, {600, 320}, GARAGE + 30, "levelClosePressed", "", {80, 80},
             "close");
}

// Builds three panels in two bands. The offer itself fades and belongs to the garage band at + 40;
// the no video and congratulations notices appear at once and use the dialog band, so they lie
// over the offer while it is still open.
void buildFreeCoins(MenuBuilder& b, game::MManager& m, GameObject* root) {
    GameObject* free = b.fadingPanel("Panel_FreeCoins", root);
    m.freeCoinsDialog = free;
    b.backdrop(free, GARAGE + 40);
    b.sprite("Sprite_FreeCoins_Back", free, {0, 0}, {700, 420}, GARAGE + 41, "dialog");
    boxed(b.label("Label_FreeCoins_Title", free, {0, 150}, GARAGE + 42, "label_free_coins", 40, GOLD),
          {540, 52});
    boxed(b.label("Label_FreeCoins_Text", free, {0, 60}, GARAGE + 42, "label_free_coins_text", 26),
          {640, 72});
    b.button("Button_Watch_Video", free, {0, -50}, GARAGE + 43, "watchVideoPressed", "label_watch_video",
             {340, 90});
    b.button("Button_FreeCoins_Close", free, {320, 180}, GARAGE + 43, "freeCoinsClosePressed", "", {70, 70},
             "close");

    GameObject* noVid = b.plainPanel("Panel_NoVideo", root, false);
    m.noVidDialog = noVid;
    b.backdrop(noVid, DIALOG);
    b.sprite("Sprite_NoVideo_Back", noVid, {0, 0}, {600, 300}, DIALOG + 1, "dialog");
    boxed(b.label("Label_NoVideo", noVid, {0, 40}, DIALOG + 2, "label_no_video", 28), {550, 90});
    b.button("Button_NoVid_OK", noVid, {0, -80}, DIALOG + 3, "noVidOkPressed", "label_ok", {200, 70});

    GameObject* congrats = b.plainPanel("Panel_Congrats", root, false);
    m.congratsRewardDialog = congrats;
    b.backdrop(congrats, DIALOG + 10);
    b.sprite("Sprite_Congrats_Back", congrats, {0, 0}, {700, 300}, DIALOG + 11, "dialog");
    // It has no key, so the panel would be blank below its backdrop picture: the text has to be
    // set through this field before the panel is shown.
    m.label_congrats_text =
        boxed(b.label("Label_Congrats_Text", congrats, {0, 45}, DIALOG + 12, "", 30, GOLD), {650, 90});
    b.button("Button_Congrats_OK", congrats, {0, -80}, DIALOG + 13, "congratsRewardOkPressed", "label_ok",
             {200, 70});
}

// The controls: what each key and gamepad button does, over the options dialog, where the race's
// keys are rebound (KeyBindingScreen). The key and button names are shown as they stand in every
// language; the actions are translated.
void buildControlsHelp(MenuBuilder& b, game::MManager& m, GameObject* root) {
    // Above the options dialog, which ends at DIALOG + 34 and stays beneath while this panel is
    // open.
    constexpr int D = DIALOG + 60;
    GameObject* help = b.fadingPanel("Panel_Controls", root);
    m.controlsDialog = help;
    // The component sits on the panel itself. The loop below fills its slotLabels and padLabels
    // and sends the key buttons' presses to this object, so rebinding does not pass through
    // MManager.
    auto* screen = help->addComponent<game::KeyBindingScreen>();
    b.backdrop(help, D);
    b.sprite("Sprite_Controls_Back", help, {0, 0}, {1000, 700}, D + 1, "dialog");
    boxed(b.label("Label_Controls_Title", help, {0, 305}, D + 2, "label_controls", 40, GOLD), {900, 50});
    // Four columns: the action (-470..-150), two keys (-125..35 and 55..215) and the pad (245..455).
    constexpr float ACTION_X = -310, KEY1_X = -45, KEY2_X = 135, KEYS_X = 45, PAD_X = 350;
    // KEYS_X is the middle of the two key columns, (-45 + 135) / 2 = 45, and KEYS_BOX spans both,
    // from -125 to 215. The keyboard heading and the keys that can't be rebound use that pair.
    // Faces 34 high in rows of 40 leave 6 between them.
    constexpr vec2 ACTION_BOX{320, 34}, KEY_FACE{160, 34}, KEYS_BOX{340, 34}, PAD_BOX{210, 34};
    constexpr float ROW = 40;
    boxed(b.label("Label_Controls_Keyboard", help, {KEYS_X, 255}, D + 2, "label_ctl_keyboard", 22, GOLD),
          KEYS_BOX);
    boxed(b.label("Label_Controls_Gamepad", help, {PAD_X, 255}, D + 2, "label_ctl_gamepad", 22, GOLD),
          PAD_BOX);
    // One running y serves both loops and the two lines after them, so a new action pushes
    // everything below it down, except the buttons, which are fixed at -300. Ten rows in all end
    // with y at -185, and the prompt's box then reaches down to -249, above the buttons' top edge
    // at -270. With an eleventh it would reach -289 and run into them.
    float y = 215;
    // The race's actions: two key buttons each, and the pad's buttons.
    for (int a = 0; a < game::ACTION_COUNT; ++a, y -= ROW) {
        const auto action = game::Action(static_cast<std::uint8_t>(a));
        std::string id(game::actionName(action));
        // Raises the first letter by ASCII arithmetic, so "brake" would become "Brake" and the id
        // "Controls_Brake". The name must not be empty and has to begin with a small letter a to
        // z, or a wrong character comes out.
        id[0] = static_cast<char>(id[0] - 'a' + 'A');
        id = "Controls_" + id;
        boxed(b.label("Label_" + id + "_Action", help, {ACTION_X, y}, D + 2,
                      game::KeyBindingScreen::ACTION_KEYS[static_cast<std::size_t>(a)], 22),
              ACTION_BOX);
        // There are only two columns: slot 0 goes to KEY1_X and any other to KEY2_X, so a third
        // slot would land on top of the second.
        for (int slot = 0; slot < game::KeyBindings::SLOTS; ++slot) {
            // substr(9) takes off "Controls_" again, and slots are counted from 1 in the name:
            // "Controls_Brake" gives "Button_Bind_Brake_1" and "Button_Bind_Brake_2".
            const std::string name = "Button_Bind_" + id.substr(9) + "_" + std::to_string(slot + 1);
            GameObject* key =
                b.button(name, help, {slot == 0 ? KEY1_X : KEY2_X, y}, D + 3, "bindPressed", "", KEY_FACE);
            auto* press = key->getComponent<game::MenuButton>();
            // Replaces the menu object that button() has set, since the presses are meant for this
            // panel.
            press->target = help;
            // Action and slot are packed into one number: with two slots, action 3 and slot 1 give
            // 3 * 2 + 1 = 7. Dividing by SLOTS gives back the action, and the remainder the slot.
            // The label is stored under the same number, so a press leads to the text it has to
            // change.
            press->argument = a * game::KeyBindings::SLOTS + slot;
            screen->slotLabels[static_cast<std::size_t>(a * game::KeyBindings::SLOTS + slot)] =
                boxed(b.label(name + "_Label", key, {0, 0}, D + 4, "", 22), KEY_FACE);
        }
        screen->padLabels[static_cast<std::size_t>(a)] =
            boxed(b.label("Label_" + id + "_Pad", help, {PAD_X, y}, D + 2, "", 22), PAD_BOX);
    }
    // Keys of their own, not rebound.
    struct Row {
        const char* id;
        const char* actionKey;
        const char* keys;
        const char* pad;
    };
    // A dash stands in the pad column where the gamepad has no button for the action. These texts
    // are set directly and have no translation key.
    constexpr std::array<Row, 3> rows{{
        {"Back", "label_ctl_back", "Esc", "B   Back"},
        {"Screenshot", "label_ctl_screenshot", "F9", "-"},
        {"Fullscreen", "label_ctl_fullscreen", "F11   Alt+Enter", "-"},
    }};
    for (const Row& r : rows) {
        const std::string id = std::string("Controls_") + r.id;
        boxed(b.label("Label_" + id + "_Action", help, {ACTION_X, y}, D + 2, r.actionKey, 22), ACTION_BOX);
        boxed(b.label("Label_" + id + "_Keys", help, {KEYS_X, y}, D + 2, "", 22), KEYS_BOX)->setText(r.keys);
        boxed(b.label("Label_" + id + "_Pad", help, {PAD_X, y}, D + 2, "", 22), PAD_BOX)->setText(r.pad);
        y -= ROW;
    }
    boxed(b.label("Label_Controls_Touch", help, {0, y - 2}, D + 2, "label_ctl_touch", 18), {920, 40});
    screen->prompt =
        boxed(b.label("Label_Controls_Prompt", help, {0, y - 44}, D + 2, "", 20, GOLD), {920, 40});
    // Reset goes to the panel's object, where KeyBindingScreen holds the labels that have to
    // change. Back keeps the default target, since MManager holds controlsDialog and does the
    // fading.
    b.button("Button_Controls_Reset", help, {-150, -300}, D + 3, "resetKeysPressed", "label_ctl_reset",
             {260, 60})
        ->getComponent<game::MenuButton>()
        ->target = help;
    b.button("Button_Controls_Back", help, {150, -300}, D + 3, "controlsBackPressed", "label_back",
             {260, 60});
}

// The about panel: the version, and where the game keeps saves, settings, the log and screenshots.
void buildAbout(MenuBuilder& b, game::MManager& m, GameObject* root) {
    // Above the options dialog too, whose about button opens this panel.
    constexpr int D = DIALOG + 70;
    const engine::AppInfo& info = engine::AppInfo::get();
    GameObject* about = b.fadingPanel("Panel_About", root);
    m.aboutDialog = about;
    b.backdrop(about, D);
    b.sprite("Sprite_About_Back", about, {0, 0}, {1000, 560}, D + 1, "dialog");
    boxed(b.label("Label_About_Title", about, {0, 225}, D + 2, "label_about", 44, GOLD), {900, 56});
    boxed(b.label("Label_About_Version", about, {0, 170}, D + 2, "", 24), {900, 30})
        ->setText("Nearmiss " + info.version);
    struct Row {
        const char* id;
        const char* key;
        // A reference into the AppInfo, not a copy. The rows live only for the loop below, and
        // info outlasts them.
        const std::filesystem::path& path;
    };
    float y = 110;
    for (const Row& r : {Row{"Saves", "label_about_saves", info.dataFolder},
                         Row{"Settings", "label_about_settings", info.settingsFile},
                         Row{"Log", "label_about_log", info.logFile},
                         Row{"Screenshots", "label_about_screenshots", info.screenshotFolder}}) {
        const std::string id = std::string("About_") + r.id;
        boxed(b.label("Label_" + id + "_Caption", about, {0, y}, D + 2, r.key, 22, GOLD), {900, 28});
        // A path is as long as the machine makes it: it may shrink further than words do.
        engine::UILabel* path =
            boxed(b.label("Label_" + id + "_Path", about, {0, y - 30}, D + 2, "", 20), {940, 26});
        path->minFontScale = 0.5f;
        // A dash keeps the row from looking broken when no such path is known.
        path->setText(r.path.empty() ? std::string("-") : r.path.string());
        // The caption stands at y and the path 30 lower. The fourth path is at 110 - 3 * 72 - 30 =
        // -136, clear of the back button's top edge at -180. A fifth row would have its caption at
        // -178, on the button, so the layout has to change before one is added.
        y -= 72;
    }
    b.button("Button_About_Back", about, {0, -215}, D + 3, "aboutBackPressed", "label_back", {240, 70});
}

// The controls and about panels are built from here because the options dialog opens them. The
// agreement is the one panel here that does not fade, and it lies in a band above all these
// dialogs. The sliders' fields are filled here, which buildMenu relies on afterwards.
void buildDialogs(MenuBuilder& b, game::MManager& m, GameObject* root) {
    GameObject* exit = b.fadingPanel("Panel_Exit", root);
    m.confirmExitDialog = exit;
    b.backdrop(exit, DIALOG + 20);
    b.sprite("Sprite_Exit_Back", exit, {0, 0}, {900, 560}, DIALOG + 21, "dialog");
    boxed(b.label("Label_Exit_Question", exit, {0, 220}, DIALOG + 22, "label_exit_question", 34), {840, 46});
    // The heading is a child of the dialog and not of the tiles, so hiding the tiles leaves it
    // standing; its object is kept so that it can be switched as well.
    m.exitMoreLabel =
        boxed(b.label("Label_Exit_More", exit, {0, 170}, DIALOG + 22, "label_more_games", 22, GOLD),
              {600, 30})
            ->gameObject();
    // Two framed tiles, each shown only while it has a promoted game's picture (MManager).
    for (int i = 0; i < 2; ++i) {
        const std::string id = "Exit_Ad_" + std::to_string(i + 1);
        GameObject* tile = b.node(id, exit, {-190.0f + 380.0f * static_cast<float>(i), 0});
        b.sprite(id + "_Frame", tile, {0, 0}, {290, 290}, DIALOG + 22, "tile");
        // The caption lies on the same spot as the picture but one depth lower, so it shows while
        // the texture is empty and is covered once a picture has come.
        boxed(b.label(id + "_Caption", tile, {0, 0}, DIALOG + 23, "label_more_games", 24), {250, 64});
        auto* t = tile->addComponent<engine::UITexture>();
        t->size = {250, 250};
        t->depth = DIALOG + 24;
        t->preserveAspect = true;
        // The collider has the size of the frame, 290, not of the picture, 250, so that a press on
        // the border counts too.
        tile->addComponent<engine::UICollider>()->size = {290, 290};
        auto* mb = tile->addComponent<game::MenuButton>();
        mb->target = b.menu();
        mb->handler = i == 0 ? "exitCross1Pressed" : "exitCross2Pressed";
        (i == 0 ? m.exitAd1 : m.exitAd2) = t;
    }
    b.button("Button_Exit_Yes", exit, {-160, -205}, DIALOG + 25, "exitYesPressed", "label_yes", {220, 76});
    b.button("Button_Exit_No", exit, {160, -205}, DIALOG + 25, "exitNoPressed", "label_no", {220, 76});

    GameObject* options = b.fadingPanel("Panel_Options", root);
    m.optionsDialog = options;
    b.backdrop(options, DIALOG + 30);
    b.sprite("Sprite_Options_Back", options, {0, 0}, {800, 660}, DIALOG + 31, "dialog");
    boxed(b.label("Label_Options_Title", options, {0, 282}, DIALOG + 32, "label_options", 44, GOLD),
          {700, 56});
    // Rows of 64 from the sound slider down, the last above the controls and about buttons.
    struct SliderSpec {
        // Works like the flags of the main screen: the pointer to member says which MManager field
        // gets the slider, so one loop builds both rows.
        const char* name;
        const char* key;
        const char* handler;
        float y;
        engine::UISlider* game::MManager::*field;
    };
    for (const SliderSpec& s : {SliderSpec{"Slider_Menu_Sound", "label_sound", "soundSliderChanged", 216,
                                           &game::MManager::soundSlider},
                                SliderSpec{"Slider_Menu_Music", "label_music", "musicSliderChanged", 152,
                                           &game::MManager::musicSlider}}) {
        // Captions span x from -377 to -147. The widest control, the slider of 400 centred at 80,
        // begins at -120, so the two columns don't touch. The rows below keep to the same places.
        boxed(b.label(std::string(s.name) + "_Caption", options, {-262, s.y}, DIALOG + 32, s.key, 26),
              {230, 56});
        GameObject* o = b.node(s.name, options, {80, s.y});
        auto* slider = o->addComponent<engine::UISlider>();
        slider->size = {400, 40};
        slider->depth = DIALOG + 33;
        o->addComponent<engine::UICollider>();
        // The listener has only its handler's name here. Its target is set at the end of
        // buildMenu, and a slider added later needs that as well.
        auto* l = o->addComponent<game::SliderListener>();
        l->handler = s.handler;
        b.sprite(std::string(s.name) + "_Foreground", o, {0, 0}, {400, 40}, DIALOG + 34, "slider_fill");
        m.*s.field = slider;
    }
    boxed(b.label("Label_Steering_Caption", options, {-262, 88}, DIALOG + 32, "label_steering", 26),
          {230, 56});
    GameObject* steer = b.button("Button_Control_Method", options, {80, 88}, DIALOG + 33,
                                 "controlMethodPressed", "", {300, 58});
    // No key: the steering names are shown as they stand, and the label keeps this text until the
    // first press.
    m.controlModeLabel =
        boxed(b.label("Label_Control_Method", steer, {0, 0}, DIALOG + 34, "", 26), {300, 58});
    boxed(b.label("Label_Graphics_Caption", options, {-262, 24}, DIALOG + 32, "label_graphics", 26),
          {230, 56});
    GameObject* graphics =
        b.button("Button_Graphics", options, {80, 24}, DIALOG + 33, "graphicsPressed", "", {300, 58});
    // The quality's name; MManager sets its key to the quality in force.
    m.graphicsLabel =
        boxed(b.label("Label_Graphics", graphics, {0, 0}, DIALOG + 34, "label_graphics_auto", 26), {300, 58});
    // The live mirror's switch, under the quality it is apart from; it answers its own clicks.
    boxed(b.label("Label_Mirror_Caption", options, {-262, -40}, DIALOG + 32, "label_mirror", 26), {230, 56});
    GameObject* mirror =
        b.button("Button_Mirror", options, {80, -40}, DIALOG + 33, "mirrorPressed", "", {300, 58});
    // The button is its own target, because the MirrorSwitch added to the same object answers the
    // click, and MManager takes no part. The motion effects button is wired in the same way.
    mirror->getComponent<game::MenuButton>()->target = mirror;
    mirror->addComponent<game::MirrorSwitch>()->stateLabel =
        boxed(b.label("Label_Mirror", mirror, {0, 0}, DIALOG + 34, "", 26), {300, 58});
    // The motion-effects switch answers its own clicks and names its state.
    boxed(b.label("Label_Motion_Effects_Caption", options, {-262, -104}, DIALOG + 32, "label_motion_effects",
                  26),
          {230, 56});
    GameObject* motion = b.button("Button_Motion_Effects", options, {80, -104}, DIALOG + 33,
                                  "motionEffectsPressed", "", {300, 58});
    motion->getComponent<game::MenuButton>()->target = motion;
    motion->addComponent<game::MotionEffectsSwitch>()->stateLabel =
        boxed(b.label("Label_Motion_Effects", motion, {0, 0}, DIALOG + 34, "", 26), {300, 58});
    // The switch row above ends at -133 and these two begin at -135, and the back button follows 5
    // below them. Another row of options means moving the lower buttons and making the dialog
    // taller.
    b.button("Button_Controls", options, {-160, -170}, DIALOG + 33, "controlsPressed", "label_controls",
             {300, 70});
    b.button("Button_About", options, {160, -170}, DIALOG + 33, "aboutPressed", "label_about", {300, 70});
    b.button("Button_Options_Back", options, {0, -250}, DIALOG + 33, "optionsBackPressed", "label_back",
             {240, 80});
    buildControlsHelp(b, m, root);
    buildAbout(b, m, root);

    GameObject* rate = b.fadingPanel("Panel_Rate", root);
    m.rateOnlyDialog = rate;
    b.backdrop(rate, DIALOG + 40);
    b.sprite("Sprite_Rate_Back", rate, {0, 0}, {700, 380}, DIALOG + 41, "dialog");
    boxed(b.label("Label_Rate_Text", rate, {0, 90}, DIALOG + 42, "label_rate_text", 28), {640, 80});
    b.button("Button_Rate_Yes", rate, {0, -40}, DIALOG + 43, "rateMeSupportPressed", "label_rate_now",
             {300, 80});
    b.button("Button_Rate_Close", rate, {0, -140}, DIALOG + 43, "rateOnlyClosePressed", "label_later",
             {240, 70});

    GameObject* cross = b.fadingPanel("Panel_Cross_Main", root);
    m.crossMainDialog = cross;
    b.backdrop(cross, DIALOG + 50);
    // A framed card: a heading, the promoted game's picture (fitted, never stretched; a press on
    // it opens the game) and a round close button on the frame's corner.
    b.sprite("Sprite_Cross_Main_Back", cross, {0, -10}, {860, 540}, DIALOG + 51, "dialog");
    boxed(b.label("Label_Cross_Main_Title", cross, {0, 222}, DIALOG + 52, "label_more_games", 30, GOLD),
          {700, 40});
    GameObject* image = b.node("Cross_Main_Image", cross, {0, -35});
    // Empty until a picture is given to it through crossAd. The box of 780 by 410 lies inside the
    // card and ends at y 170, below the title, whose box begins at 202.
    auto* t = image->addComponent<engine::UITexture>();
    t->size = {780, 410};
    t->depth = DIALOG + 52;
    t->preserveAspect = true;
    image->addComponent<engine::UICollider>();
    auto* press = image->addComponent<game::MenuButton>();
    press->target = b.menu();
    press->handler = "CrossMainPressed";
    m.crossAd = t;
    // The card's upper right corner is at (430, 260), as it is 860 by 540 and centred at y -10.
    // The button's centre lies 15 inside it both ways, so the round face overlaps the corner.
    GameObject* close = b.button("Button_Cross_Close", cross, {415, 245}, DIALOG + 53,
                                 "CloseCrossMainPressed", "", {76, 76}, "round_button");
    // The multiplication sign serves as the cross. It is set as plain text, so it is the same in
    // every language.
    boxed(b.label("Label_Cross_Close", close, {0, 2}, DIALOG + 54, "", 40), {76, 76})->setText("\u00D7");

    // It has no close button: of its three buttons two open the terms and the privacy policy, and
    // only the last is for going on. The backdrop holds back presses on what lies beneath.
    GameObject* agree = b.plainPanel("Panel_Agreement", root, false);
    m.agreementPanel = agree;
    b.backdrop(agree, AGREEMENT);
    b.sprite("Sprite_Agreement_Back", agree, {0, 0}, {900, 560}, AGREEMENT + 1, "dialog");
    boxed(b.label("Label_Welcome", agree, {0, 210}, AGREEMENT + 2, "label_welcome", 44, GOLD), {820, 56});
    boxed(b.label("Label_Agreement_Text", agree, {0, 110}, AGREEMENT + 2, "label_agreement_text", 24),
          {820, 72});
    b.button("Button_Terms", agree, {-200, -20}, AGREEMENT + 3, "termsOfServicePressed", "label_terms",
             {340, 70});
    b.button("Button_Privacy", agree, {200, -20}, AGREEMENT + 3, "privacyPolicyPressed", "label_privacy",
             {340, 70});
    b.button("Button_Agree_Start", agree, {0, -180}, AGREEMENT + 3, "AgreeStartPressed", "label_agree_start",
             {380, 90});
}

// The order matters. The MManager object comes first, as the builder and every panel function need
// it; then the UI root, the parent of all panels; then the panels; and last the wiring that uses
// fields the panels have filled.
void buildMenu(engine::Scene& scene) {
    auto& eng = engine::Engine::get();
    // Every field is set before MManager's awake runs (at the batch's end).
    eng.beginBatch();
    scene.createObject("LocalizeAtlas")->addComponent<game::LocalizeAtlas>();
    GameObject* menuObj = scene.createObject("MManager");
    auto* m = menuObj->addComponent<game::MManager>();

    GameObject* cam = scene.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<engine::Camera>();
    cam->addComponent<game::PanelParallax>()->cameraTransform = cam->transform();

    GameObject* root = scene.createObject("UI Root");
    root->addComponent<engine::UIRoot>();
    MenuBuilder b(scene, menuObj);
    buildMainScreen(b, *m, root);
    buildCarsPanel(b, *m, root);
    buildLevelsPanel(b, *m, root);
    buildFreeCoins(b, *m, root);
    buildDialogs(b, *m, root);
    // Over the dialogs, below the agreement and the notice.
    m->serviceScreens = buildServiceScreens(b, root, DIALOG + 80);
    // Keyboard use: arrows move a frame between the buttons in reach, Return clicks.
    auto* focus = scene.createObject("MenuFocus")->addComponent<game::MenuFocus>();
    focus->focusFrame = b.sprite("Sprite_Menu_Focus", root, {0, 0}, {100, 60}, 0, "focus_frame", GOLD);
    focus->frameRing = {FOCUS_FRAME_RING_X, FOCUS_FRAME_RING_Y};
    // Below the bottom row of buttons, over every panel (the agreement's links give notices too).
    b.noticeBoard(root, {0, NOTICE_Y}, NOTICE);
    // Only after buildDialogs, which creates both sliders and stores them: before it the two
    // fields have nothing to work with. Without a target the listeners would have a handler name
    // but no object to call it on.
    for (GameObject* o : {m->soundSlider->gameObject(), m->musicSlider->gameObject()})
        o->getComponent<game::SliderListener>()->target = menuObj;
    // The label was made without a key, so it would be blank until the first press. It starts with
    // the name of steering 0.
    m->controlModeLabel->setText(game::MManager::steeringLabel(0));
    // MManager's awake runs here. A field that it reads has to be filled above this line; one
    // filled below would come too late for it.
    eng.endBatch();

    // Outside the batch, so whatever is created here comes after MManager's awake.
    buildSoundManager(scene, true);
}

// The boot's title card: the menu's title in its place, the menu's background fading in once it
// is painted, and a loading bar near the bottom (a house panel track, a plain fill).
void buildBootScreen(engine::Scene& s) {
    constexpr float BAR_WIDTH = 420, BAR_Y = -300;
    GameObject* root = s.createObject("UI Root");
    root->addComponent<engine::UIRoot>()->hostsScreens = false;  // a consent form waits for the menu
    // There is no menu object in this scene, hence the null. Don't call button() on this builder,
    // as the button would have no target.
    MenuBuilder b(s, nullptr);
    auto* screen = root->addComponent<game::BootScreen>();
    // The night of the menu's picture, until the picture comes.
    b.sprite("Sprite_Boot_Backdrop", root, {0, 0}, {4000, 1000}, MAIN - 6, "white", {0.03f, 0.03f, 0.07f, 1});
    screen->background =
        b.sprite("Sprite_Boot_Background", root, {0, 0}, {1400, 768}, MAIN - 5, "menu_background");
    screen->background->setAlpha(0.0f);
    screen->background->gameObject()->setActive(false);
    // The same key, place, font size and box as Label_Title in buildMainScreen. Change the two
    // together, or the title jumps when the menu takes the place of this card; the same goes for
    // the background's size.
    boxed(b.label("Label_Boot_Title", root, {0, 290}, MAIN, "label_menu_title", 60, GOLD), {760, 80});
    // The track is 432 by 24 around a fill of 420 by 10, which leaves a rim of 6 at the ends and 7
    // above and below.
    b.sprite("Sprite_Boot_Bar_Track", root, {0, BAR_Y}, {BAR_WIDTH + 12, 24}, MAIN, "tile");
    // Starts with no width at the track's left end. Sprites are placed by their centre, so a
    // growing bar has to move as well as widen to keep that end still: half full it is 210 wide
    // with its centre at -210 + 105 = -105. barLeft and barWidth below give BootScreen the two
    // numbers for this.
    screen->bar =
        b.sprite("Sprite_Boot_Bar", root, {-BAR_WIDTH * 0.5f, BAR_Y}, {0, 10}, MAIN + 1, "white", GOLD);
    screen->barWidth = BAR_WIDTH;
    screen->barLeft = -BAR_WIDTH * 0.5f;
}

}  // namespace

// Only registers the builder; the objects are made when the engine runs the lambda for the scene
// "boot". The lambda captures nothing, so it can be kept for as long as the engine likes.
void registerBootScene() {
    engine::Engine::get().registerScene("boot", [](engine::Scene& s) {
        // Each of these survives scene loads by itself and lives for the whole process.
        s.createObject("LocalizeAtlas")->addComponent<game::LocalizeAtlas>();
        s.createObject("MyGameCenterManagerGlobal")->addComponent<game::MyGameCenterManagerGlobal>();
        s.createObject("AdOrganizer")->addComponent<game::AdOrganizer>();
        // Created now so that the promotion can be ready when the boot's 1.5 s are up.
        s.createObject("CrossPromoManager")->addComponent<game::CrossPromoManager>();
        s.createObject("InitAndGoToMenu")->addComponent<game::InitAndGoToMenu>();
        buildBootScreen(s);  // after "LocalizeAtlas", which chooses the language its title shows in
    });
}

// buildMenu keeps nothing between runs, so each load of "menu" makes a fresh tree and a fresh
// MManager whose pointers belong to that load.
void registerMenuScene() {
    engine::Engine::get().registerScene("menu", buildMenu);
}

}  // namespace content
