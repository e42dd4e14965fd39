#pragma once
// The daily run: a race whose seed, level and car come from the date (UTC), so that every player
// meets the same traffic on that day, on any machine. The date is turned into them by FNV-1a, a
// fixed hash with the same result everywhere. The day's car and level are lent for the run: the
// garage's choice comes back when the player leaves it for the menu, and nothing is bought.
//
// The day is today's in UTC, or the setting `daily.date` (YYYY-MM-DD) where one is given (tests,
// and a player who wants to race a past day). Each day's best score is kept in the preference
// store (key "daily_bests", the last 30 days that have one).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/race/Enums.h"

namespace game {

class DailyRun {
  public:
    struct Day {
        std::string date;  // YYYY-MM-DD
        std::uint64_t seed = 0;
        Level level = Level::JAPAN;
        int car = 0;
    };
    static constexpr std::size_t DAYS_KEPT = 30;

    // "2026-12-25" is a date; anything else (another shape, month 13, 31 April) is not.
    static bool isDate(std::string_view text);
    // Today in UTC, or the setting daily.date when it holds a date (a wrong one is logged and
    // today used).
    static std::string today();
    // The day before a date, or after it (days < 0 goes back).
    static std::string addDays(std::string_view date, int days);
    static Day forDate(std::string_view date);
    static std::uint64_t fnv1a(std::string_view text);

    // The main menu's "DAILY RUN": lends the day's car and level and starts the race.
    static void start();
    static bool active() { return s_active; }
    // The day of the race on the road: the daily run's, a replayed daily run's, or empty.
    static std::string currentDate();
    // A race scene is being built: a daily run's draws its random numbers from the day's seed.
    static void raceSceneBuilding();
    // Back to the menu: the lent car and level go back to the garage's choice.
    static void leave();
    // A new run of the game (tests run many in one process): no daily run on the road.
    static void reset() {
        s_active = false;
        s_date.clear();
    }

    // --- bests ---
    static int bestOf(std::string_view date);  // 0 when none
    // Keeps score as the day's best when it beats it.
    static void recordScore(std::string_view date, int score);
    // The bests of the `days` days up to and including `date`, the oldest first (0 for none).
    static std::vector<int> lastDays(std::string_view date, int days);

  private:
    static inline bool s_active = false;
    static inline std::string s_date;
    static inline int s_carBefore = 0;
    static inline Level s_levelBefore = Level::JAPAN;
    static inline int s_multiplierBefore = 10;
    static inline float s_speedBefore = 95;
};

}  // namespace game
