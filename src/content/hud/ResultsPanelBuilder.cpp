/*
 * Fills the game-over screen with its results block: a table-driven column of captions and values
 * on the left, a badge and a bar chart on the right. Everything hangs under one panel node, and
 * the panel, values, badge, bars and chart top are stored in out as they are made, so the caller's
 * ResultsPanel holds its widgets once buildResultsPanel returns. Layers are offsets from the
 * caller's depth, which moves the block as a whole without changing the order inside it.
 */
#include "content/hud/ResultsPanelBuilder.h"

#include <string>

#include <fmt/format.h>

#include "content/ui/WidgetBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/race/ResultsPanel.h"

namespace content {

namespace {

using glm::vec2;
using glm::vec4;

constexpr vec4 CAPTION{0.78f, 0.84f, 0.92f, 1};
constexpr vec4 VALUE{1, 1, 1, 1};
constexpr vec4 GOLD{1.0f, 0.78f, 0.0f, 1};
constexpr float CAPTION_FONT = 22;
constexpr float VALUE_FONT = 28;
// Label widths are handed over in multiples of the font size, so 260 units at font 22 become about
// 11.8 and 170 at font 28 about 6.1. Changing a font thus keeps its column's width in units.
constexpr float CAPTION_CHARS = RESULTS_CAPTION_WIDTH / CAPTION_FONT;
constexpr float VALUE_CHARS = RESULTS_VALUE_WIDTH / VALUE_FONT;
constexpr float ROW = 38;

}  // namespace

void buildResultsPanel(WidgetBuilder& b, engine::GameObject* gameOver, int depth, game::ResultsPanel& out) {
    using game::ResultsPanel;
    engine::GameObject* results = b.node("Panel_Results", gameOver, {0, 0});
    results->addComponent<engine::UIPanel>();
    out.panel = results;

    // Below the score and coins rows (the game-over screen's own, at RESULTS_ROW_TOP and one row
    // under it, a little apart from these).
    struct Row {
        const char* caption;
        const char* key;
        const char* value;
        engine::UILabel* ResultsPanel::*field;
    };
    // Each row names the ResultsPanel member that receives its value label, so a further statistic
    // needs a line here and a UILabel pointer there.
    const Row rows[] = {
        {"Label_Best_Score_Caption", "label_best_score", "Value_Best_Score", &ResultsPanel::best},
        {"Label_Distance_Caption", "label_distance", "Value_Distance", &ResultsPanel::distance},
        {"Label_Top_Speed_Caption", "label_top_speed", "Value_Top_Speed", &ResultsPanel::topSpeed},
        {"Label_Time_Driven_Caption", "label_time_driven", "Value_Time_Driven", &ResultsPanel::timeDriven},
        {"Label_Near_Misses_Caption", "label_near_misses", "Value_Near_Misses", &ResultsPanel::nearMisses},
        {"Label_Best_Streak_Caption", "label_best_streak", "Value_Best_Streak", &ResultsPanel::bestStreak}};
    // The first row lands at 190 - 78 = 112 and each next one 38 lower, the sixth at -78.
    float y = RESULTS_ROW_TOP - 78;
    for (const Row& r : rows) {
        b.makeLabel(r.caption, results, {RESULTS_CAPTION_X, y}, depth, r.key, CAPTION_FONT, CAPTION,
                    CAPTION_CHARS);
        out.*r.field =
            b.makeLabel(r.value, results, {RESULTS_VALUE_X, y}, depth, "", VALUE_FONT, VALUE, VALUE_CHARS);
        y -= ROW;
    }

    // The right column: the badge, then the chart of the level's last scores.
    constexpr float CHART_X = 215;
    out.newBest = b.makeLabel("Label_New_Best", results, {CHART_X, 200}, depth + 1, "label_new_best", 36,
                              GOLD, 380 / 36.0f)
                      ->gameObject();
    out.newBest->setActive(false);
    b.makeLabel("Label_Chart_Caption", results, {CHART_X, 160}, depth, "label_last_scores", CAPTION_FONT,
                CAPTION, 380 / CAPTION_FONT);
    engine::GameObject* chart = b.node("Panel_Score_Chart", results, {CHART_X, 30});
    chart->addComponent<engine::UIPanel>();
    b.sprite("Sprite_Chart_Back", chart, {0, 0},
             {ResultsPanel::CHART_WIDTH + 20, ResultsPanel::CHART_HEIGHT + 60}, depth, "white",
             {0.05f, 0.08f, 0.14f, 0.55f});
    // Centred 1 unit below the bars' area and 2 units high, so its top edge meets that area's
    // bottom.
    b.sprite("Sprite_Chart_Base", chart, {0, -ResultsPanel::CHART_HEIGHT / 2 - 1},
             {ResultsPanel::CHART_WIDTH, 2}, depth + 2, "white", {1, 1, 1, 0.6f});
    // Names count from 1 and slots from 0: Sprite_Chart_Bar_1 goes to bars[0].
    for (int i = 1; i <= ResultsPanel::BARS; ++i) {
        engine::UISprite* bar =
            b.sprite(fmt::format("Sprite_Chart_Bar_{}", i), chart, {0, 0}, {1, 1}, depth + 1, "white");
        bar->gameObject()->setActive(false);
        out.bars[static_cast<std::size_t>(i - 1)] = bar;
    }
    // The highest score drawn, at the chart's top left, above the tallest bar.
    out.chartTop = b.makeLabel("Value_Chart_Top", chart,
                               {-ResultsPanel::CHART_WIDTH / 2 + 40, ResultsPanel::CHART_HEIGHT / 2 + 16},
                               depth + 3, "", 18, CAPTION, 80 / 18.0f);
}

}  // namespace content
