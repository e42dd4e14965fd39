#include "engine/core/StartupWork.h"

#include <chrono>
#include <utility>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
StartupWork* g_live = nullptr;
}

StartupWork::StartupWork() {
    g_live = this;
}

StartupWork::~StartupWork() {
    if (g_live == this) g_live = nullptr;
}

float StartupWork::progress() {
    if (!g_live || g_live->queue_.empty()) return 1.0f;
    const int total = g_live->done_ + static_cast<int>(g_live->queue_.size());
    return static_cast<float>(g_live->done_) / static_cast<float>(total);
}

bool StartupWork::finished(std::string_view name) {
    if (!g_live) return true;
    for (const Piece& p : g_live->queue_)
        if (p.name == name) return false;
    return true;
}

void StartupWork::add(std::string name, std::function<void()> work) {
    queue_.push_back({std::move(name), std::move(work)});
}

void StartupWork::runOne() {
    Piece piece = std::move(queue_.front());
    queue_.pop_front();
    const auto t0 = std::chrono::steady_clock::now();
    piece.work();
    ++done_;
    spdlog::debug("startup: {} made in {:.3f} s", piece.name,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

void StartupWork::finish() {
    while (!queue_.empty()) runOne();
}

void StartupWork::frameStart(double /*frameSeconds*/) {
    framed_ = true;
    frameStarted_ = std::chrono::steady_clock::now();
}

void StartupWork::frameEnd() {
    if (!framed_ || queue_.empty()) return;
    // One piece a frame at least, however slow the machine, unless this frame is long already;
    // then more while the frame is young.
    if (std::chrono::steady_clock::now() - frameStarted_ > 2 * FRAME_BUDGET) return;
    do {
        runOne();
    } while (!queue_.empty() && std::chrono::steady_clock::now() - frameStarted_ < FRAME_BUDGET);
}

void StartupWork::sceneUnloading() {
    // The first scene's own load comes before any frame: that one leaves the work queued.
    if (framed_) finish();
}

}  // namespace engine
