#include "game/save/CheckedValues.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>  // a repaired value is a warning, never an error to the caller

namespace game {

namespace {

// True the first time a key is met with this stored value.
bool firstTime(std::string_view key, std::string_view value) {
    static std::set<std::string, std::less<>> seen;
    std::string entry(key);
    entry += '=';
    entry += value;
    return seen.insert(std::move(entry)).second;
}

}  // namespace

float checkedFloat(std::string_view key, float value, float min, float max, float fallback) {
    float checked = value;
    if (!std::isfinite(value)) {
        checked = fallback;
    } else if (value < min) {
        checked = min;
    } else if (value > max) {
        checked = max;
    }
    if (checked != value) {  // a NaN never equals itself
        const std::string stored = fmt::format("{}", value);
        if (firstTime(key, stored))
            spdlog::warn("save: {} holds {}, outside {}..{}; {} is used", key, stored, min, max, checked);
    }
    return checked;
}

int checkedAtLeast(std::string_view key, int value, int min) {
    if (value >= min) return value;
    if (firstTime(key, std::to_string(value)))
        spdlog::warn("save: {} holds {}, below {}; {} is used", key, value, min, min);
    return min;
}

}  // namespace game
