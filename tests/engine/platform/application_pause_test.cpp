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

TEST(ApplicationPause, EachCauseHoldsUntilItIsUndone) {
    struct Step {
        SDL_Event event;
        bool paused;
        const char* what;
    };
    const std::vector<Step> steps{
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), true, "focus lost"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), true, "and minimised"},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), true, "restored, another window still has the focus"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), false, "focus back"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), true, "minimised alone"},
        {windowEvent(SDL_WINDOWEVENT_MAXIMIZED), false, "maximised from the task bar"},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), true, "hidden"},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), false, "shown"},
        {appEvent(SDL_APP_WILLENTERBACKGROUND), true, "going to the background"},
        {appEvent(SDL_APP_DIDENTERBACKGROUND), true, "in the background"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true, "focus alone does not undo the background"},
        {appEvent(SDL_APP_WILLENTERFOREGROUND), false, "coming back"},
        {appEvent(SDL_APP_DIDENTERFOREGROUND), false, "back"},
    };
    engine::ApplicationPause causes;
    EXPECT_FALSE(causes.paused()) << "a window starts focused and shown";
    for (const Step& s : steps) {
        engine::ApplicationPause::Cause cause{};
        EXPECT_TRUE(engine::SdlPlatform::pauseEvent(s.event, causes, cause)) << s.what;
        EXPECT_EQ(causes.paused(), s.paused) << s.what;
    }
    engine::ApplicationPause::Cause cause{};
    for (const SDL_Event& other : {windowEvent(SDL_WINDOWEVENT_MOVED), windowEvent(SDL_WINDOWEVENT_ENTER),
                                   windowEvent(SDL_WINDOWEVENT_LEAVE), appEvent(SDL_KEYDOWN)})
        EXPECT_FALSE(engine::SdlPlatform::pauseEvent(other, causes, cause)) << other.type;
    EXPECT_FALSE(causes.paused());
}

class PauseCounter : public engine::Component {
  public:
    std::string_view typeName() const override { return "PauseCounter"; }
    void onApplicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

class PauseSystem final : public engine::EngineSystem {
  public:
    void applicationPause(bool paused) override { calls.push_back(paused); }
    std::vector<bool> calls;
};

TEST(ApplicationPause, TheEngineDeliversEachChangeOnceAtTheStartOfAFrame) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("empty", [](engine::Scene&) {});
    eng.loadSceneNow("empty");
    auto* counter = eng.activeScene().createObject("c")->addComponent<PauseCounter>();
    PauseSystem system;
    eng.addSystem(&system);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) eng.frame(1.0 / 60.0);
    };
    frames(3);
    EXPECT_TRUE(counter->calls.empty()) << "nothing to tell while the game has the screen";

    platform.setApplicationPaused(true);
    EXPECT_TRUE(counter->calls.empty()) << "told in a frame, not from the platform";
    frames(4);
    EXPECT_EQ(counter->calls, std::vector<bool>{true}) << "once, however long it lasts";
    platform.setApplicationPaused(false);
    frames(2);
    EXPECT_EQ(counter->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(system.calls, counter->calls) << "systems hear it too";

    // Taken away and given back between two frames: nothing happened that the game could see.
    platform.setApplicationPaused(true);
    platform.setApplicationPaused(false);
    frames(2);
    EXPECT_EQ(counter->calls.size(), 2u);
    eng.removeSystem(&system);
}

}  // namespace
