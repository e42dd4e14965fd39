// The system taking the game away: the window's focus, minimising, hiding and the application's
// background each count on their own, and the engine tells its components and systems of every
// change of the whole, once, at the start of the next frame.

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/ApplicationPause.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/SdlPlatform.h"

namespace {

// Only the type and the window event id are filled in; the rest stays zero, window ID included, so
// pauseEvent has to decide from those two alone.
SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

SDL_Event appEvent(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// All rows feed one ApplicationPause, so each starts from the state the row before left and their
// order is part of the test. Focus lost and then minimised leaves two causes standing: restoring
// the window undoes the second, so shown turns true while paused stays true until the focus
// returns.
TEST(ApplicationPause, EachCauseHoldsUntilItIsUndone) {
    struct Step {
        SDL_Event event;
        bool paused;
        bool shown;  // what the player can see of the window: nothing is drawn while it is not
        const char* what;
    };
    // A row's paused and shown are the totals after its event, not the effect of that event alone.
    // Losing the focus is the one cause here that pauses without hiding. Maximising undoes a
    // minimise just as restoring does, and the background ends at WILLENTERFOREGROUND, so the
    // DIDENTERFOREGROUND after it changes nothing.
    const std::vector<Step> steps{
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), true, true, "focus lost"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), true, false, "and minimised"},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), true, true, "restored, another window still has the focus"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false, true, "focus back"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), true, false, "minimised alone"},
        {windowEvent(SDL_WINDOWEVENT_MAXIMIZED), false, true, "maximised from the task bar"},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), true, false, "hidden"},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), false, true, "shown"},
        {appEvent(SDL_APP_WILLENTERBACKGROUND), true, false, "going to the background"},
        {appEvent(SDL_APP_DIDENTERBACKGROUND), true, false, "in the background"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true, false, "focus alone does not undo the background"},
        {appEvent(SDL_APP_WILLENTERFOREGROUND), false, true, "coming back"},
        {appEvent(SDL_APP_DIDENTERFOREGROUND), false, true, "back"},
    };
    engine::ApplicationPause causes;
    EXPECT_FALSE(causes.paused()) << "a window starts focused and shown";
    for (const Step& s : steps) {
        engine::ApplicationPause::Cause cause{};
        // True means the event is one that concerns pausing, even when the total stays as it was,
        // as in the "and minimised" row, where paused was already true.
        EXPECT_TRUE(engine::SdlPlatform::pauseEvent(s.event, causes, cause)) << s.what;
        EXPECT_EQ(causes.paused(), s.paused) << s.what;
        EXPECT_EQ(causes.shown(), s.shown) << s.what;
    }
    engine::ApplicationPause::Cause cause{};
    // Events that say nothing about focus or visibility must be turned down and leave the causes
    // alone: after them paused is still false, as the last row left it.
    for (const SDL_Event& other : {windowEvent(SDL_WINDOWEVENT_MOVED), windowEvent(SDL_WINDOWEVENT_ENTER),
                                   windowEvent(SDL_WINDOWEVENT_LEAVE), appEvent(SDL_KEYDOWN)})
        EXPECT_FALSE(engine::SdlPlatform::pauseEvent(other, causes, cause)) << other.type;
    EXPECT_FALSE(causes.paused());
}

// Keeps the values in the order they arrived, so a repeated, missing or swapped call shows up,
// which a bare count would not tell.
class PauseCounter : public engine::Component {
  public:
    std::string_view typeName() const override { return "PauseCounter"; }
    void onApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

// Counts steps and renders apart, so a test can see frames that run without being drawn.
class PauseSystem final : public engine::EngineSystem {
  public:
    void applicationPause(bool paused) override { calls.push_back(paused); }
    void frameStep(float, float) override { ++steps; }
    void render() override { ++renders; }
    std::vector<bool> calls;
    int steps = 0, renders = 0;
};

TEST(ApplicationPause, TheEngineDeliversEachChangeOnceAtTheStartOfAFrame) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("empty", [](engine::Scene&) {});
    eng.loadSceneNow("empty");
    auto* counter = eng.activeScene().createObject("c")->addComponent<PauseCounter>();
    // Declared after the engine, so it is destroyed before it. The engine is given a plain
    // pointer, hence the removeSystem call that ends the test.
    PauseSystem system;
    eng.addSystem(&system);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) eng.frame(1.0 / 60.0);
    };
    frames(3);
    EXPECT_TRUE(counter->calls.empty()) << "nothing to tell while the game has the screen";

    platform.setApplicationPaused(true);
    EXPECT_TRUE(counter->calls.empty()) << "told in a frame, not from the platform";
    // Four frames under one pause: the first delivers true and the other three must add nothing.
    frames(4);
    EXPECT_EQ(counter->calls, std::vector<bool>{true}) << "once, however long it lasts";
    platform.setApplicationPaused(false);
    frames(2);
    EXPECT_EQ(counter->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(system.calls, counter->calls) << "systems hear it too";

    // Taken away and given back between two frames: nothing happened that the game could see.
    platform.setApplicationPaused(true);
    // By the next frame the state equals the one last delivered, false, so the count stays at the
    // 2 calls made above.
    platform.setApplicationPaused(false);
    frames(2);
    EXPECT_EQ(counter->calls.size(), 2u);
    eng.removeSystem(&system);
}

// A minimised or hidden window: the frames go on (events, routines, the clock), nothing is drawn.
TEST(ApplicationPause, AWindowOutOfViewIsNotDrawn) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("empty", [](engine::Scene&) {});
    eng.loadSceneNow("empty");
    PauseSystem system;
    eng.addSystem(&system);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) eng.frame(1.0 / 60.0);
    };
    frames(2);
    EXPECT_EQ(system.renders, 2);
    platform.setApplicationPaused(true);
    // The headless platform sets pause and visibility separately. Both change here, as they do for
    // a minimised window in the table above.
    platform.setWindowShown(false);
    frames(5);
    EXPECT_EQ(system.renders, 2) << "nothing drawn while out of view";
    // The 2 frames before and the 5 out of view make 7 steps, against 2 renders.
    EXPECT_EQ(system.steps, 7) << "the frames themselves go on";
    platform.setApplicationPaused(false);
    platform.setWindowShown(true);
    frames(1);
    EXPECT_EQ(system.renders, 3) << "drawn again in the first frame back";
    eng.removeSystem(&system);
}

}  // namespace
