/*
 * Builds the widget trees of two panels that start hidden, a score table and an achievement list,
 * and hands the ServiceScreens component pointers to the parts that vary. One helper makes the
 * frame both panels share; the main function then adds the rows and stores their objects, labels
 * and icons in the component's arrays. No score or trophy data is read here: the row labels are
 * created empty, to be filled through those pointers. Draw order rests on fixed offsets from the
 * caller's depth, so overlapping widgets must keep their relative offsets.
 */
#include "content/ui/ServiceScreensBuilder.h"

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "content/ui/WidgetBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/gameservices/ServiceScreens.h"
#include "game/menu/MenuButton.h"

namespace content {

namespace {

using engine::GameObject;
using glm::vec2;
using glm::vec4;

constexpr vec4 WHITE{1, 1, 1, 1};
constexpr vec4 GOLD{1.0f, 0.82f, 0.25f, 1};
constexpr vec4 DIM{0, 0, 0, 0.88f};
constexpr vec2 PLATE{1180, 700};

// A plain panel over everything beneath it, with its plate, title and back button.
GameObject* screenPanel(WidgetBuilder& b, GameObject* root, GameObject* screensObj, const std::string& id,
                        const char* titleKey, int depth) {
    GameObject* panel = b.node("Panel_" + id, root, {0, 0});
    panel->addComponent<engine::UIPanel>();
    // Far larger than the 1180 by 700 plate, so the darkening and the touch collider also cover
    // the area around it.
    b.sprite("Sprite_" + id + "_Backdrop", panel, {0, 0}, {4000, 1000}, depth, "white", DIM)
        ->gameObject()
        ->addComponent<engine::UICollider>();
    b.sprite("Sprite_" + id + "_Back", panel, {0, 0}, PLATE, depth + 1, "dialog");
    b.makeLabel("Label_" + id + "_Title", panel, {0, 312}, depth + 2, titleKey, 44, GOLD, 20);
    // Offsets +5 and +6 put the button and its label above the row content, which goes up to +3.
    GameObject* back =
        b.imageButton("Button_" + id + "_Back", panel, {0, -255}, {240, 70}, depth + 5, "button");
    auto* mb = back->addComponent<game::MenuButton>();
    // The target is the object holding the ServiceScreens component, not the panel, so both back
    // buttons name the same receiver and handler.
    mb->target = screensObj;
    mb->handler = "backPressed";
    b.makeLabel("Button_" + id + "_Back_Label", back, {0, 0}, depth + 6, "label_back", 26, WHITE, 8);
    panel->setActive(false);
    return panel;
}

}  // namespace

game::ServiceScreens* buildServiceScreens(WidgetBuilder& b, GameObject* root, int depth) {
    // A sibling of the two panels under root, so hiding a panel does not deactivate the component
    // that controls it.
    GameObject* obj = b.node("ServiceScreens", root, {0, 0});
    auto* screens = obj->addComponent<game::ServiceScreens>();

    // --- the leaderboard: rank, score, car, level, date ---
    GameObject* board = screenPanel(b, root, obj, "Leaderboard", "label_scores", depth);
    screens->leaderboardPanel = board;
    struct Column {
        float x, width;
    };
    // Heading and cells both take their x and width from these entries, so moving a column here
    // keeps them aligned.
    constexpr Column RANK{-470, 70}, SCORE{-300, 220}, CAR{-60, 240}, LEVEL{190, 240}, DATE{420, 200};
    constexpr float HEAD_Y = 262, FIRST_Y = 218, ROW_STEP = 44, FONT = 24;
    auto head = [&](const char* name, Column c, const char* key, const char* text) {
        // The last argument is the column width in multiples of the font size: 220 at size 20
        // gives 11.
        engine::UILabel* l = b.makeLabel(std::string("Label_Leaderboard_") + name, board, {c.x, HEAD_Y},
                                         depth + 2, key, 20, GOLD, c.width / 20);
        if (text) l->setText(text);
    };
    head("Rank", RANK, "", "#");
    head("Score", SCORE, "label_score", nullptr);
    head("Car", CAR, "label_col_car", nullptr);
    head("Level", LEVEL, "label_col_level", nullptr);
    head("Date", DATE, "label_col_date", nullptr);
    for (int i = 0; i < game::ServiceScreens::SCORE_ROWS; ++i) {
        const std::string id = "Leaderboard_Row_" + std::to_string(i + 1);
        // Rows step downwards, row 0 at 218 and row 1 at 174. The cells use y 0 because they are
        // placed relative to their row.
        GameObject* row = b.node(id, board, {0, FIRST_Y - ROW_STEP * static_cast<float>(i)});
        game::ServiceScreens::ScoreRow& r = screens->scoreRows[static_cast<std::size_t>(i)];
        r.row = row;
        // At 40 high in a 44 step, neighbouring highlights stay 4 apart; depth +2 keeps them
        // behind the cells.
        r.highlight = b.sprite(id + "_Highlight", row, {0, 0}, {PLATE.x - 60, ROW_STEP - 4}, depth + 2,
                               "white", {1.0f, 0.82f, 0.25f, 0.28f})
                          ->gameObject();
        auto cell = [&](const char* name, Column c) {
            return b.makeLabel(id + "_" + name, row, {c.x, 0}, depth + 3, "", FONT, WHITE, c.width / FONT);
        };
        r.rank = cell("Rank", RANK);
        r.score = cell("Score", SCORE);
        r.car = cell("Car", CAR);
        r.level = cell("Level", LEVEL);
        r.date = cell("Date", DATE);
        row->setActive(false);
    }
    screens->noScoresLabel =
        b.makeLabel("Label_No_Scores", board, {0, 0}, depth + 3, "label_no_scores", 34, WHITE, 28)
            ->gameObject();

    // --- the achievements: icon, what it asks, locked or unlocked, the day ---
    GameObject* trophies = screenPanel(b, root, obj, "Achievements", "label_trophies", depth);
    screens->achievementsPanel = trophies;
    for (int i = 0; i < game::ServiceScreens::TROPHY_ROWS; ++i) {
        const std::string id = "Achievement_" + std::to_string(i + 1);
        // Rows are 92 apart and their plates 80 high, which leaves a gap of 12.
        GameObject* row = b.node(id, trophies, {0, 190 - 92 * static_cast<float>(i)});
        game::ServiceScreens::TrophyRow& r = screens->trophyRows[static_cast<std::size_t>(i)];
        r.row = row;
        b.sprite(id + "_Plate", row, {0, 0}, {PLATE.x - 80, 80}, depth + 2, "tile");
        // Lock and trophy share one place and one depth, so the pair is meant to show one at a
        // time; neither is hidden here.
        r.lockIcon = b.sprite(id + "_Lock", row, {-480, 0}, {56, 56}, depth + 3, "lock")->gameObject();
        r.unlockedIcon =
            b.sprite(id + "_Trophy", row, {-480, 0}, {60, 60}, depth + 3, "trophy")->gameObject();
        r.name = b.makeLabel(id + "_Name", row, {-150, 0}, depth + 3, "", 28, WHITE, 480.0f / 28);
        r.state = b.makeLabel(id + "_State", row, {220, 0}, depth + 3, "", 22, GOLD, 230.0f / 22);
        r.date = b.makeLabel(id + "_Date", row, {430, 0}, depth + 3, "", 22, WHITE, 180.0f / 22);
    }
    return screens;
}

}  // namespace content
