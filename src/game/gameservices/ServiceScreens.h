#pragma once
// The local game services' own screens: the leaderboard (the player's ten best scores with rank,
// car, level and date, the best one highlighted, "No scores yet" while there are none) and the
// achievements (the five score achievements with their thresholds, locked or unlocked, and the
// day each was unlocked). One component on the object "ServiceScreens" of the menu and of every
// race scene with a HUD; the scene builder sets the widget fields.
//
// GPGSManager's ShowLeaderboardUI/ShowAchievementsUI leave a request with the local provider;
// update() takes it and opens the screen. Back (its button, or the Back key through the screen's
// owner) closes it. The owner (the menu or the race HUD) learns of every change through onChanged,
// to point its Back key and its keyboard focus at the screen.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/gameservices/GameServices.h"

namespace engine {
class GameObject;
class UILabel;
}  // namespace engine

namespace game {

class ServiceScreens : public engine::Component {
  public:
    std::string_view typeName() const override { return "ServiceScreens"; }

    enum class Screen { None, Leaderboard, Achievements };
    static constexpr int SCORE_ROWS = 10;
    static constexpr int TROPHY_ROWS = 5;

    struct ScoreRow {
        engine::GameObject* row = nullptr;
        engine::UILabel *rank = nullptr, *score = nullptr, *car = nullptr, *level = nullptr, *date = nullptr;
        engine::GameObject* highlight = nullptr;
    };
    struct TrophyRow {
        engine::GameObject* row = nullptr;
        engine::UILabel *name = nullptr, *state = nullptr, *date = nullptr;
        engine::GameObject *lockIcon = nullptr, *unlockedIcon = nullptr;
    };

    // --- set in the scene ---
    engine::GameObject* leaderboardPanel = nullptr;
    engine::GameObject* achievementsPanel = nullptr;
    engine::GameObject* noScoresLabel = nullptr;
    std::array<ScoreRow, SCORE_ROWS> scoreRows{};
    std::array<TrophyRow, TROPHY_ROWS> trophyRows{};

    // Called after a screen opened or closed, with the screen now open.
    std::function<void(Screen)> onChanged;

    void awake() override;
    void start() override;
    void update() override;

    Screen openScreen() const { return open_; }
    // The open screen's panel, or nullptr.
    engine::GameObject* openPanel() const;
    virtual void open(Screen screen);
    virtual void backPressed();

    // What the open leaderboard lists (best first) and which row is highlighted (-1: none).
    const std::vector<LeaderboardEntry>& shownScores() const { return scores_; }
    int highlightedRow() const { return highlighted_; }

    // A day as the screens show it: YYYY-MM-DD in local time; "-" for 0 (unknown).
    static std::string formatDay(long long secondsSince1970);
    static std::string_view screenName(Screen s);

  private:
    void fillLeaderboard(const LocalGameServices& local);
    void fillAchievements(const LocalGameServices& local);
    void notify();

    Screen open_ = Screen::None;
    std::vector<LeaderboardEntry> scores_;
    int highlighted_ = -1;
};

}  // namespace game
