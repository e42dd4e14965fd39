// HUDManager, third part: the near-miss callout and streak. A near miss scores as it always has
// (playWow); on top of that the player sees "NEAR MISS" on the side the vehicle was passed, a
// streak counter once near misses follow each other within STREAK_WINDOW, and hears a sting that
// rises with the streak. Nothing here changes the score.

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "game/race/GameStateManager.h"
#include "game/race/HUDManager.h"
#include "game/sound/SoundManager.h"

namespace game {

namespace {

// The callout's timeline, seconds of game time: it pops in from a larger size, holds, fades out.
constexpr float POP_TIME = 0.12f, HOLD_UNTIL = 0.75f, GONE_AT = 1.05f;
constexpr float POP_FROM = 1.25f;
// Its place: on the side of the score pop-ups, further out and above where they rise to; at its
// largest it stays inside x = +-512, so a 4:3 screen shows it whole.
constexpr float CALLOUT_X = 270, CALLOUT_Y = 110;
constexpr float TITLE_FONT = 40, STREAK_FONT = 46;
// The largest the callout gets: the longest streak's size at the start of its pop. Its texts are
// rendered at that size once and drawn scaled down (UILabel::drawScale), so the pop and the growth
// render nothing anew, and a race frame allocates nothing for them.
constexpr float LARGEST = 1.4f * POP_FROM;

}  // namespace

float HUDManager::calloutScale(int streak) {
    return std::min(1.0f + 0.1f * static_cast<float>(std::max(streak, 1) - 1), 1.4f);
}

void HUDManager::setUpCallout() {
    if (!nearMissCallout) return;
    calloutPanel_ = nearMissCallout->getComponent<engine::UIPanel>();
    for (engine::UILabel* l : {nearMissLabel, nearMissStreakLabel})
        if (l && l->drawScale == 1.0f) {  // once per scene's labels
            l->size *= LARGEST;
            l->fontSize *= LARGEST;
            l->drawScale = 1.0f / LARGEST;
        }
    nearMissCallout->setActive(false);
}

void HUDManager::resetNearMissStreak() {
    nearMissStreak = 0;
    bestNearMissStreak = 0;
    lastNearMissTime_ = 0;
    calloutAge_ = -1;
    if (nearMissCallout) nearMissCallout->setActive(false);
}

void HUDManager::noteNearMiss(float side) {
    const double now = engine::Time::time();
    nearMissStreak = nearMissStreak > 0 && now - lastNearMissTime_ <= STREAK_WINDOW ? nearMissStreak + 1 : 1;
    lastNearMissTime_ = now;
    bestNearMissStreak = std::max(bestNearMissStreak, nearMissStreak);
    if (soundManager) soundManager->playNearMissSting(nearMissStreak);
    if (!nearMissCallout) return;

    nearMissCallout->transform()->localPosition.x = side < 0 ? -CALLOUT_X : CALLOUT_X;
    nearMissCallout->transform()->localPosition.y = CALLOUT_Y;
    nearMissCallout->setActive(true);
    const float grow = calloutScale(nearMissStreak);
    calloutFont_ = TITLE_FONT * grow;
    streakFont_ = STREAK_FONT * grow;
    if (nearMissLabel) nearMissLabel->color = yellowColorWow;
    if (nearMissStreakLabel) {
        char text[16];
        const auto end =
            nearMissStreak > 1 ? fmt::format_to_n(text, sizeof text, "×{}", nearMissStreak).out : text;
        nearMissStreakLabel->setText(std::string_view(text, static_cast<std::size_t>(end - text)));
        nearMissStreakLabel->color = glm::vec4(1.0f, 0.45f + 0.5f / grow, 0.2f, 1.0f);
    }
    calloutAge_ = 0;
    stepNearMiss(0);
}

void HUDManager::stepNearMiss(float dt) {
    // A streak lapses after the window without a near miss, and a crash ends it.
    if (nearMissStreak > 0 && (GameStateManager::carState == CarState::CRASHED ||
                               engine::Time::time() - lastNearMissTime_ > STREAK_WINDOW))
        nearMissStreak = 0;
    if (calloutAge_ < 0 || !nearMissCallout) return;
    calloutAge_ += dt;
    if (calloutAge_ >= GONE_AT) {
        calloutAge_ = -1;
        nearMissCallout->setActive(false);
        return;
    }
    const float pop = calloutAge_ < POP_TIME ? POP_FROM + (1.0f - POP_FROM) * (calloutAge_ / POP_TIME) : 1.0f;
    const float alpha =
        calloutAge_ <= HOLD_UNTIL ? 1.0f : 1.0f - (calloutAge_ - HOLD_UNTIL) / (GONE_AT - HOLD_UNTIL);
    // The whole callout fades through its panel; the boxes grow with the text.
    if (calloutPanel_) calloutPanel_->color.w = alpha;
    if (nearMissLabel) nearMissLabel->drawScale = calloutFont_ * pop / nearMissLabel->fontSize;
    if (nearMissStreakLabel)
        nearMissStreakLabel->drawScale = streakFont_ * pop / nearMissStreakLabel->fontSize;
}

}  // namespace game
