#pragma once
// The results block of the game-over screen, built into "Panel_GameOver": a column of captions and
// values (best score with its "NEW BEST!" badge, distance, top speed, time driven, near misses,
// longest streak) below the score and coins rows, and the chart of the level's last scores on the
// right, handed to the game-over screen's game::ResultsPanel as they are made.

namespace engine {
class GameObject;
}  // namespace engine

namespace game {
class ResultsPanel;
}

namespace content {

class WidgetBuilder;

// Rows of the left column, in UI units of the game-over panel: the first is the score's.
constexpr float RESULTS_ROW_TOP = 190;
constexpr float RESULTS_CAPTION_X = -300;
constexpr float RESULTS_CAPTION_WIDTH = 260;
constexpr float RESULTS_VALUE_WIDTH = 170;
constexpr float RESULTS_VALUE_X = -80;

void buildResultsPanel(WidgetBuilder& b, engine::GameObject* gameOver, int depth, game::ResultsPanel& out);

}  // namespace content
