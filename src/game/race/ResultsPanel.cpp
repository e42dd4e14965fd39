/*
 * Puts a finished run's figures into the widgets it was handed and lays out the score chart. show
 * formats each number, passes some through a localised template, and then sizes, colours and
 * places one bar per recent score. Null labels, badge and bars are skipped one by one, while a
 * null panel skips the whole update.
 */
#include "game/race/ResultsPanel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/race/RaceResults.h"

namespace game {

namespace {

constexpr glm::vec4 BAR_COLOR{0.45f, 0.72f, 1.0f, 0.85f};
constexpr glm::vec4 LAST_BAR_COLOR{1.0f, 0.78f, 0.0f, 1.0f};

// The localised template (such as "%1 km") with "%1" replaced by value.
void fill(std::string_view key, std::string_view value, std::string& out) {
    out = engine::Localization::get(key);
    // The search resumes after the inserted value, so a value that itself contains "%1" cannot
    // loop.
    for (std::size_t at = out.find("%1"); at != std::string::npos; at = out.find("%1", at + value.size()))
        out.replace(at, 2, value);
}

void setText(engine::UILabel* label, std::string_view text) {
    if (label) label->setText(text);
}

}  // namespace

void ResultsPanel::formatTime(double seconds, std::string& out) {
    out.clear();
    // Negative, infinite and NaN times show as 0:00; 3725.9 becomes 62:05.
    const long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    fmt::format_to(std::back_inserter(out), "{}:{:02}", whole / 60, whole % 60);
}

void ResultsPanel::show(const RaceResults& r, const std::vector<int>& scores) {
    if (!panel) return;
    std::string value;
    fmt::format_to(std::back_inserter(value), "{:.2f}", r.distanceKm);
    fill("label_value_km", value, scratch_);
    setText(distance, scratch_);
    value.clear();
    fmt::format_to(std::back_inserter(value), "{}", std::lround(r.topSpeed));
    fill("label_value_kmh", value, scratch_);
    setText(topSpeed, scratch_);
    formatTime(r.seconds, scratch_);
    setText(timeDriven, scratch_);
    setText(nearMisses, fmt::format("{}", r.nearMisses));
    setText(bestStreak, fmt::format("{}", r.bestStreak));
    setText(best, fmt::format("{}", r.best));
    if (newBest) newBest->setActive(r.newBest);

    // The bars, oldest on the left, this run's last and in gold, scaled to the highest score.
    const int shown = std::min<int>(static_cast<int>(scores.size()), BARS);
    const auto first = scores.end() - shown;
    const int top = shown > 0 ? *std::max_element(first, scores.end()) : 0;
    setText(chartTop, fmt::format("{}", top));
    // (360 - 4 * 19) / 20 = 14.2, so bars start 18.2 apart and the last ends at the chart's right
    // edge.
    const float barWidth = (CHART_WIDTH - BAR_GAP * (BARS - 1)) / BARS;
    for (int i = 0; i < BARS; ++i) {
        engine::UISprite* bar = bars[i];
        if (!bar) continue;
        // With fewer scores than bars the chart fills from the left and the spare bars are hidden.
        if (i >= shown) {
            bar->gameObject()->setActive(false);
            continue;
        }
        const int score = *(first + i);
        // With a top of 2000, a score of 500 gets 37.5 and one of 10 is raised from 0.75 to 3. A
        // top of 0 avoids the division.
        const float h = std::max(
            MIN_BAR_HEIGHT,
            top > 0 ? CHART_HEIGHT * static_cast<float>(score) / static_cast<float>(top) : MIN_BAR_HEIGHT);
        bar->size = {barWidth, h};
        bar->color = i == shown - 1 ? LAST_BAR_COLOR : BAR_COLOR;
        auto& at = bar->transform()->localPosition;
        at.x = -CHART_WIDTH / 2 + barWidth / 2 + static_cast<float>(i) * (barWidth + BAR_GAP);
        // Half the height above the bottom edge, so bars of different heights share one base line.
        at.y = -CHART_HEIGHT / 2 + h / 2;
        bar->gameObject()->setActive(true);
    }
}

}  // namespace game
