#pragma once
// Work the first screen does not need, done while it shows: a window's first scene comes up at
// once, and what the next scene needs (pictures painted, sounds made) is built in the frames that
// follow, at the end of each frame as much as keeps the frame short. A scene load after the first
// frame finishes whatever is left first, so the next scene finds everything in place however
// early it comes. Whoever has no first screen to show (a headless run, a quick start) does the
// work at once instead of queuing it.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

class StartupWork : public EngineSystem {
  public:
    StartupWork();
    ~StartupWork() override;
    StartupWork(const StartupWork&) = delete;
    StartupWork& operator=(const StartupWork&) = delete;

    // The share of the queued work done, 0..1, of the live queue (1 when there is none or it
    // is all done): what a loading bar shows.
    static float progress();
    // Whether no piece of that name is still queued (true when there is no queue): what waits on
    // one piece in particular.
    static bool finished(std::string_view name);

    // Queued, to run in a later frame (the first frame after the queue is made shows first).
    void add(std::string name, std::function<void()> work);
    // Everything still queued, now, in order.
    void finish();
    bool pending() const { return !queue_.empty(); }

    // Pieces run at a frame's end: one, then more while the frame is younger than this; none
    // when the frame is twice as old already (a first draw that builds code on a software
    // renderer, say), so that no frame of the first screen runs long.
    static constexpr std::chrono::milliseconds FRAME_BUDGET{25};

    void frameStart(double frameSeconds) override;
    void frameEnd() override;
    void sceneUnloading() override;

  private:
    struct Piece {
        std::string name;
        std::function<void()> work;
    };
    void runOne();
    std::deque<Piece> queue_;
    int done_ = 0;
    bool framed_ = false;  // a frame has begun since the work was queued
    std::chrono::steady_clock::time_point frameStarted_{};
};

}  // namespace engine
