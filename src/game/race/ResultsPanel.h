#pragma once
// The results on the game-over screen: the run's distance, top speed, time driven, near misses and
// longest streak, the best score of this car on this level with a "NEW BEST!" badge, and a bar chart
// of the level's last scores. The race HUD's scene builder makes the widgets inside
// "Panel_GameOver" and hands them in; a scene without them (panel null) shows none of it.

#include <array>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class UILabel;
class UISprite;
}  // namespace engine

namespace game {

struct RaceResults;

class ResultsPanel {
  public:
    // The chart's geometry, shared with the builder: bars stand on the chart's bottom edge.
    static constexpr int BARS = 20;  // the records' LAST_SCORES
    static constexpr float CHART_WIDTH = 360;
    static constexpr float CHART_HEIGHT = 150;
    static constexpr float BAR_GAP = 4;
    static constexpr float MIN_BAR_HEIGHT = 3;  // a score of 0 still shows its run

    engine::GameObject* panel = nullptr;  // "Panel_Results"
    engine::UILabel* distance = nullptr;
    engine::UILabel* topSpeed = nullptr;
    engine::UILabel* timeDriven = nullptr;
    engine::UILabel* nearMisses = nullptr;
    engine::UILabel* bestStreak = nullptr;
    engine::UILabel* best = nullptr;
    engine::GameObject* newBest = nullptr;  // "Label_New_Best"
    engine::UILabel* chartTop = nullptr;    // the chart's highest score
    std::array<engine::UISprite*, BARS> bars{};

    // Fills the widgets; scores are the level's last ones, oldest first, this run's last.
    void show(const RaceResults& results, const std::vector<int>& scores);

    // "m:ss" of whole seconds (rounded down), hours as minutes.
    static void formatTime(double seconds, std::string& out);

  private:
    std::string scratch_;
};

}  // namespace game
