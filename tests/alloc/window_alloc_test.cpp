// A steady race frame in the window allocates nothing: the whole C heap of the process is counted
// (support/CountingMalloc.h: our code, SDL and SDL_ttf, fontconfig, Xlib, Mesa, OpenAL) while the
// game draws a race on Mesa's software renderer in a private Xvfb display, the HUD's score and
// speed changing several times a second.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "game/race/GameStateManager.h"
#include "game/race/HUDManager.h"
#include "support/CountingMalloc.h"  // counts every allocation of this program
#include "support/QuickRace.h"

// Xlib's macros come last.
#include "e2e/X11Session.h"

namespace {

namespace fs = std::filesystem;

class WindowedRace : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!xvfb_.start(1280, 720, error)) GTEST_SKIP() << "no virtual display: " << error;
        setenv("DISPLAY", xvfb_.name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // Mesa llvmpipe, two threads, as the speed goal says
        setenv("LP_NUM_THREADS", "2", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = fs::temp_directory_path() / ("nearmiss-window-alloc-" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    app::Options raceOptions(const char* level, int car) {
        app::Options o = nmtest::quickRaceOptions(dir_.string(), level, car);
        o.headless = false;
        o.windowed = true;
        o.autopilot = true;
        o.seed = 20261225;
        return o;
    }

    XvfbDisplay xvfb_;
    fs::path dir_;
};

const engine::UILabel* label(engine::Engine& eng, const char* name) {
    engine::GameObject* obj = eng.find(name);
    return obj ? obj->getComponent<engine::UILabel>() : nullptr;
}

TEST_F(WindowedRace, ASteadyDrawnFrameAllocatesNothing) {
    app::Game game(raceOptions("JAPAN", 6));
    game.boot();
    engine::EngineSystem* renderer = game.renderer();
    ASSERT_NE(renderer, nullptr) << "the game opened no renderer";
    auto& eng = game.engine();
    // The race's own warm-up (pools filled, top speed, the prefs schedule settled) without
    // drawing, as the headless test has it; then the first seconds drawn.
    eng.removeSystem(renderer);
    game.runSeconds(40);
    eng.addSystem(renderer);
    game.runSeconds(5);
    ASSERT_EQ(game::GameStateManager::gameState, game::GameState::RUNNING);
    engine::GameObject* hud = eng.find("HUDManager");
    ASSERT_NE(hud, nullptr);
    const engine::UILabel* score = label(eng, "Value_Score");
    ASSERT_NE(score, nullptr);

    // Near misses from the test as well as the autopilot's: the score and its pop-ups change
    // all the time; then a pause (its dialog shown, hidden again) and the resume countdown.
    const auto round = [&] {
        for (int i = 0; i < 12; ++i) {
            eng.sendMessage(hud, "playWow", engine::HandlerArg::ofFloat(i % 2 ? -20.0 : 20.0));
            game.runSeconds(0.25);
        }
        for (int press = 0; press < 2; ++press) {  // pause, then resume once it has settled
            engine::Input::queueKey(engine::Key::Escape, true);
            game.runFrames(1);
            engine::Input::queueKey(engine::Key::Escape, false);
            game.runSeconds(1);
            if (press == 0) {
                EXPECT_LT(engine::Time::timeScale(), 1e-6f) << "paused";
            }
        }
        game.runSeconds(2.5);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "resumed";
    };
    round();
    const std::string scoreBefore = score->text;
    const long long framesBefore = engine::Time::frameCount();
    nmtest::startCounting();
    round();
    nmtest::stopCounting();
    const long long frames = engine::Time::frameCount() - framesBefore;
    EXPECT_NE(score->text, scoreBefore) << "the score label changed while counting";
    const long long ours = nmtest::g_ours.load(), driver = nmtest::g_driver.load();
    EXPECT_EQ(ours, 0) << ours << " allocations in " << frames << " frames (see below)";
    // The driver's own, for the record: llvmpipe's per draw and upload, xcb's per swap.
    std::printf("window: %lld frames, %lld allocations of ours, %.1f per frame by the GL driver and X\n",
                frames, ours, static_cast<double>(driver) / static_cast<double>(frames));
    if (ours != 0) nmtest::printAllocations();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
