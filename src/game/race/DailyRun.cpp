/*
 * Turns a calendar date into a race setup and random seed that are the same wherever it is
 * computed, and keeps the best score per date in the preference store. start() swaps the day's car
 * and level into the global selections, raceSceneBuilding() then seeds the generator and resets
 * the clock while the scene is built, and leave() puts the player's own selections back. The
 * static s_ fields carry the active date and the saved selections between these calls. Scores live
 * in one text entry that is parsed again on each read.
 */
#include "game/race/DailyRun.h"

#include <array>
#include <charconv>
#include <ctime>
#include <map>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/prefs/PrefStore.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/RaceReplay.h"

namespace game {

namespace {

using GSM = GameStateManager;
constexpr std::string_view BESTS_KEY = "daily_bests";
// The hash picks an index into this array, so reordering or resizing it changes the level of dates
// already played.
constexpr std::array<Level, 4> RACE_LEVELS{Level::JAPAN, Level::SUBURB, Level::DESERT, Level::FOREST};

// Accepts exactly YYYY-MM-DD from 1970 to 9999. The fixed width makes text order equal date order,
// which the sorted map of bests relies on.
bool parseDate(std::string_view s, int& y, int& m, int& d) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        const auto [end, ec] = std::from_chars(s.data() + at, s.data() + at + len, out);
        // Parsing must consume the whole field, otherwise "1x" would pass as 1. A minus sign does
        // parse, but the range checks below reject the negative number.
        return ec == std::errc() && end == s.data() + at + len;
    };
    if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d)) return false;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000-02-29 passes, 2100-02-29 does not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= DAYS[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Days since 1970-01-01 and back (the proleptic Gregorian calendar).
long long daysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, so the leap day falls last and
    // month offsets don't depend on it. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306
    // and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Removes the leap days from doe before dividing by 365. Day 0 has doe 135080: (135080 - 92 +
    // 3 - 0) / 365 gives 369, the inverse of the calculation above.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
    return fmt::format("{:04}-{:02}-{:02}", y, m, d);
}

// "date=score,date=score": the stored bests, by date.
std::map<std::string, int, std::less<>> readBests() {
    std::map<std::string, int, std::less<>> out;
    const std::string text = engine::PrefStore::instance().getString(BESTS_KEY, "");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view entry(text.data() + at, end - at);
        const std::size_t eq = entry.find('=');
        int score = 0;
        // A malformed, negative or overflowing entry is skipped without losing the others; for a
        // repeated date the later entry wins.
        if (eq != std::string_view::npos && DailyRun::isDate(entry.substr(0, eq))) {
            const std::string_view v = entry.substr(eq + 1);
            const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), score);
            if (ec == std::errc() && p == v.data() + v.size() && score >= 0)
                out[std::string(entry.substr(0, eq))] = score;
        }
        at = end + 1;
    }
    return out;
}

}  // namespace

bool DailyRun::isDate(std::string_view text) {
    int y = 0, m = 0, d = 0;
    return parseDate(text, y, m, d);
}

std::string DailyRun::today() {
    const std::string set = engine::Settings::instance().getString("daily.date", "");
    if (!set.empty()) {
        if (isDate(set)) return set;
        spdlog::warn("daily.date: '{}' is no date (YYYY-MM-DD); using today's", set);
    }
    // UTC makes the day change at the same moment in every time zone.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
    return buf;
}

// Goes through the day number, so month ends and leap days come out right: 2024-02-28 plus 2 is
// 2024-03-01. Text that is no date comes back unchanged.
std::string DailyRun::addDays(std::string_view date, int days) {
    int y = 0, m = 0, d = 0;
    if (!parseDate(date, y, m, d)) return std::string(date);
    return civilFromDays(daysFromCivil(y, m, d) + days);
}

std::uint64_t DailyRun::fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Bytes are taken unsigned, since a sign-extended char would alter the high bits of the hash.
    // The multiplication wraps modulo 2^64 by design.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

DailyRun::Day DailyRun::forDate(std::string_view date) {
    Day day;
    day.date = std::string(date);
    // Seed, level and car all derive from this text, so changing a character of the prefix changes
    // every day's race.
    const std::uint64_t h = fnv1a("nearmiss daily run " + day.date);
    day.seed = h;
    day.level = RACE_LEVELS[static_cast<std::size_t>(h % RACE_LEVELS.size())];
    // Shifted so that the car doesn't come from the same low bits as the level.
    day.car = static_cast<int>((h >> 16) % Globals::CAR_COUNT);
    return day;
}

void DailyRun::start() {
    const Day day = forDate(today());
    // Saves the player's selections only on the first start; a second one before leave() would
    // otherwise save the daily car and level as theirs.
    if (!s_active) {
        s_carBefore = Globals::selectedCar;
        s_levelBefore = GSM::selectedLevel;
        s_multiplierBefore = GSM::scoreMultiplier;
        s_speedBefore = GSM::carSpeed;
    }
    s_active = true;
    // The date is held from here on, so a race that runs past midnight still belongs to the day it
    // started.
    s_date = day.date;
    const auto car = static_cast<std::size_t>(day.car);
    Globals::selectedCar = day.car;
    GSM::selectedLevel = day.level;
    GSM::scoreMultiplier = Globals::scoreMultipliers[car];
    GSM::carSpeed = Globals::carSpeeds[car];
    spdlog::info("daily run {}: {} with car {}", day.date, toString(day.level), day.car);
    GSM::menuToLoad = "game";
    engine::Engine::get().loadScene("menu_loader");
}

std::string DailyRun::currentDate() {
    if (RaceReplay::playing()) return RaceReplay::replay().dailyDate;
    return s_active ? s_date : std::string();
}

void DailyRun::raceSceneBuilding() {
    if (RaceReplay::playing()) return;  // the replay brings its own generator and clock
    // Also set for an ordinary race, where the empty text clears the date of an earlier daily run.
    RaceReplay::setDailyDate(s_active ? s_date : std::string());
    if (!s_active) return;
    // The day's numbers from the first one the race draws, and game time from zero with fixed
    // steps in step with its frames from the first: the same traffic at the same times, whatever
    // was played before (the traffic's times are floats, whose rounding depends on the clock's
    // reading). Real time and the frame count go on.
    engine::Random::seed(forDate(s_date).seed);
    engine::Engine::ClockState c = engine::Engine::get().clockState();
    c.time = c.fixedTime = 0;
    c.fixedOwed = 0;
    c.frameCount = engine::Time::frameCount();
    engine::Engine::get().restoreClock(c);
}

void DailyRun::leave() {
    // Without an active run the saved values are stale or unset and must not overwrite the current
    // selections.
    if (!s_active) return;
    s_active = false;
    Globals::selectedCar = s_carBefore;
    GSM::selectedLevel = s_levelBefore;
    GSM::scoreMultiplier = s_multiplierBefore;
    GSM::carSpeed = s_speedBefore;
}

int DailyRun::bestOf(std::string_view date) {
    const auto bests = readBests();
    const auto it = bests.find(date);
    return it == bests.end() ? 0 : it->second;
}

void DailyRun::recordScore(std::string_view date, int score) {
    if (!isDate(date) || score <= 0) return;
    auto bests = readBests();
    // A new date is inserted with 0, which any score reaching this point beats.
    int& best = bests[std::string(date)];
    if (score <= best) return;
    best = score;
    while (bests.size() > DAYS_KEPT) bests.erase(bests.begin());  // the oldest go
    std::string text;
    for (const auto& [d, s] : bests) {
        if (!text.empty()) text += ',';
        text += d + "=" + std::to_string(s);
    }
    engine::PrefStore::instance().setString(BESTS_KEY, text);
}

// Oldest first, ending with the given date; days without a score give 0. For 2024-03-01 and 3
// days: 02-28, 02-29, 03-01.
std::vector<int> DailyRun::lastDays(std::string_view date, int days) {
    const auto bests = readBests();
    std::vector<int> out;
    for (int i = days - 1; i >= 0; --i) {
        const auto it = bests.find(addDays(date, -i));
        out.push_back(it == bests.end() ? 0 : it->second);
    }
    return out;
}

}  // namespace game
