/*
 * Keeps race results in one storage unit: a best score per level and car, a list of recent scores
 * per level, and running totals. recordRace reads the old values through the public getters,
 * combines them with the new race and writes them back, so damaged text has become a usable number
 * before it enters a sum. Nothing is cached between calls.
 */
#include "game/save/RaceRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "game/save/Counters.h"     // counters that stop at the top
#include "game/save/StorageUnit.h"  // the unit the records live in
#include "game/save/qnStorage.h"    // which unit that is

namespace game {

namespace {

StorageUnit& unit() {
    return qnStorage::records();
}

// A count or a score: negative texts (a hand edit) read as 0.
int readCount(std::string_view id) {
    const int v = unit().GetInt(id);
    return v < 0 ? 0 : v;
}

}  // namespace

std::string RaceRecords::bestKey(Level level, int car) {
    std::string key = "best_";
    key += toString(level);
    key += "_car";
    key += std::to_string(car);
    return key;
}

std::string RaceRecords::lastScoresKey(Level level) {
    std::string key = "lastScores_";
    key += toString(level);
    return key;
}

int RaceRecords::getBestScore(Level level, int car) {
    return readCount(bestKey(level, car));
}

void RaceRecords::getLastScores(Level level, std::vector<int>& out) {
    out.clear();
    const std::string key = lastScoresKey(level);
    const std::string text = unit().GetString(key);
    bool damaged = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        int v = 0;
        const char* first = text.data() + at;
        const char* last = text.data() + end;
        // from_chars must consume the whole piece, so "12x", " 5", an empty piece and a number too
        // large for int are all rejected.
        const auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && r.ptr == last && v >= 0)
            out.push_back(v);
        else
            damaged = true;
        // Steps over the comma. After the last piece this lands past the end and stops the loop,
        // so a trailing comma adds no empty piece.
        at = end + 1;
    }
    if (damaged) spdlog::warn("records: {} holds texts that are no scores; they are left out", key);
    // Drops from the front because the oldest scores come first: of 23 stored scores the first 3
    // go.
    if (out.size() > static_cast<std::size_t>(LAST_SCORES)) out.erase(out.begin(), out.end() - LAST_SCORES);
}

int RaceRecords::getTotalRaces() {
    return readCount(TOTAL_RACES);
}

int RaceRecords::getTotalNearMisses() {
    return readCount(TOTAL_NEAR_MISSES);
}

std::int64_t RaceRecords::getTotalDistanceMetres() {
    const std::string text = unit().GetString(TOTAL_DISTANCE_METRES);
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) return 0;
    return v;
}

int RaceRecords::recordRace(const Race& race) {
    StorageUnit& u = unit();
    const int score = std::max(race.score, 0);
    // Read before the Set below, since the caller gets the best score from before this race.
    const int bestBefore = getBestScore(race.level, race.car);
    // Strictly greater, so an equal score, or a 0 with no best yet, writes nothing.
    if (score > bestBefore) u.Set(bestKey(race.level, race.car), static_cast<std::int32_t>(score), true);

    std::vector<int> scores;
    getLastScores(race.level, scores);
    scores.push_back(score);
    // getLastScores returns at most LAST_SCORES entries, so after the push one removal is enough.
    if (scores.size() > static_cast<std::size_t>(LAST_SCORES)) scores.erase(scores.begin());
    std::string list;
    for (int s : scores) {
        if (!list.empty()) list += ',';
        list += std::to_string(s);
    }
    u.Set(lastScoresKey(race.level), std::string_view(list), true);

    u.Set(TOTAL_RACES, static_cast<std::int32_t>(saturatingAdd(getTotalRaces(), 1)), true);
    u.Set(TOTAL_NEAR_MISSES,
          static_cast<std::int32_t>(saturatingAdd(getTotalNearMisses(), std::max(race.nearMisses, 0))), true);
    // Whole metres keep the total exact however long it grows.
    const double metres =
        std::isfinite(race.distanceKm) && race.distanceKm > 0 ? race.distanceKm * 1000.0 : 0.0;
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    const std::int64_t before = getTotalDistanceMetres();
    const double add = std::round(metres);
    // before is never negative, so top - before cannot overflow. Comparing in double first keeps
    // the cast and the sum in range: with before at 0 the limit rounds up to 2^63, and an add of
    // exactly 2^63 takes the top branch instead of an invalid cast.
    const std::int64_t total =
        add >= static_cast<double>(top - before) ? top : before + static_cast<std::int64_t>(add);
    u.Set(TOTAL_DISTANCE_METRES, total, true);
    return bestBefore;
}

}  // namespace game
