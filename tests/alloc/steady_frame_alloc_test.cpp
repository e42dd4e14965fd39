// A steady race frame allocates nothing: every global operator new is counted while frames run.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

namespace {
void* countedAlloc(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every replaceable form funnels into malloc/free, so news and deletes always match.
void* operator new(std::size_t n) {
    return countedAlloc(n);
}
void* operator new[](std::size_t n) {
    return countedAlloc(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}  // NOLINT: pairs with countedAlloc
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(SteadyFrame, ARaceFrameAllocatesNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "nearmiss-alloc-test";
    std::filesystem::remove_all(dir);
    for (int car : {0, 6}) {
        game::GameStateManager::resetRunState();
        game::Globals::trafficWarmedUp = false;
        app::Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.level = "JAPAN";
        o.car = car;
        o.autopilot = true;
        app::Game game(o);
        game.boot();
        // Warm up: pools fill, the prefs schedule settles, every gear and routine has run once.
        game.runSeconds(40);
        g_allocations = 0;
        g_counting = true;
        game.runSeconds(20);
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << "car " << car;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
