#include "game/vehicle/SpeedStreaks.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/vehicle/CarMover.h"
#include "game/vehicle/SpeedFeel.h"

namespace game {

namespace {

// Where each streak runs (its height on screen, UI units from the centre) and where along its run
// it starts, so the bars never move in step. Even entries are on the left, odd ones on the right.
constexpr std::array<float, SpeedStreaks::COUNT> ROW{-250, 210,  -120, -300, 40,   -30,
                                                     300,  -200, 150,  90,   -330, 260};
constexpr std::array<float, SpeedStreaks::COUNT> START{0.00f, 0.45f, 0.62f, 0.18f, 0.30f, 0.83f,
                                                       0.91f, 0.07f, 0.52f, 0.71f, 0.36f, 0.24f};
// Runs per second per speed unit, a little different for each bar.
constexpr float RUNS_PER_SPEED = 0.012f;

}  // namespace

void SpeedStreaks::start() {
    if (engine::GameObject* body = engine::Engine::get().findWithTag("body"))
        carMover = body->getComponent<CarMover>();
    run_ = START;
    hideAll();
}

void SpeedStreaks::hideAll() {
    for (engine::UISprite* s : streaks)
        if (s) s->setAlpha(0.0f);
    hidden_ = true;
}

void SpeedStreaks::update() {
    const bool on = Globals::motionEffects && carMover && GameStateManager::gameState == GameState::RUNNING &&
                    GameStateManager::carState != CarState::CRASHED;
    strength = on ? SpeedFeel::streakStrength(carMover->getSpeed()) : 0.0f;
    if (strength <= 0.0f) {
        if (!hidden_) hideAll();
        return;
    }
    hidden_ = false;
    const float dt = engine::Time::deltaTime();
    const float speed = carMover->getSpeed();
    // The screen's half width in UI units (the UI is UI_HEIGHT high, as wide as the screen's shape).
    const float h = static_cast<float>(engine::Screen::height());
    const float halfWidth =
        h > 0 ? 0.5f * engine::UIRoot::UI_HEIGHT * static_cast<float>(engine::Screen::width()) / h : 683.0f;
    const float inner = halfWidth * 0.7f;
    for (int i = 0; i < COUNT; ++i) {
        engine::UISprite* s = streaks[static_cast<std::size_t>(i)];
        if (!s) continue;
        float& u = run_[static_cast<std::size_t>(i)];
        u += dt * speed * RUNS_PER_SPEED * (0.85f + 0.03f * static_cast<float>(i));
        u -= std::floor(u);
        const float side = (i % 2 == 0) ? -1.0f : 1.0f;
        const float length = LENGTH * (0.35f + 0.65f * u);
        // Out from the inner line to past the screen's edge, spreading a little from the centre
        // as lines seen in perspective do.
        const float x = side * (inner + u * (halfWidth - inner + length * 0.5f));
        const float y = ROW[static_cast<std::size_t>(i)] * (1.0f + 0.2f * u);
        s->transform()->localPosition.x = x;
        s->transform()->localPosition.y = y;
        s->size = {length, THICKNESS};
        // Fading in over the first part of the run, so a bar never pops up at full strength.
        s->setAlpha(MAX_ALPHA * strength * std::min(1.0f, u * 4.0f));
    }
}

}  // namespace game
