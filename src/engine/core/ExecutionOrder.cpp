#include "engine/core/ExecutionOrder.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// The engine's own rows; the game's are in src/game/FrameOrder.cpp.
constexpr ExecutionOrderRow ENGINE_ROWS[] = {
    // Turns this frame's touches into presses and clicks ahead of the game's components, so a
    // press reaches them in the frame it happens.
    {"UIRoot", -300},
    // Its lateUpdate follows every Notice::show of the frame, so a notice given during a frame
    // is drawn in it.
    {"NoticeBoard", 900},
};

bool byName(const ExecutionOrderRow& a, const ExecutionOrderRow& b) {
    return a.typeName < b.typeName;
}

// Sorted by name. A function's static, so that rows added while other files' statics are being
// initialised find it built.
std::vector<ExecutionOrderRow>& table() {
    static std::vector<ExecutionOrderRow> rows = [] {
        std::vector<ExecutionOrderRow> r(std::begin(ENGINE_ROWS), std::end(ENGINE_ROWS));
        std::sort(r.begin(), r.end(), byName);
        return r;
    }();
    return rows;
}

}  // namespace

void ExecutionOrder::add(std::span<const ExecutionOrderRow> rows) {
    auto& t = table();
    for (const ExecutionOrderRow& row : rows) {
        auto at = std::lower_bound(t.begin(), t.end(), row, byName);
        if (at != t.end() && at->typeName == row.typeName) {
            assert(at->order == row.order && "a type listed twice with different orders");
            continue;
        }
        t.insert(at, row);
    }
}

int ExecutionOrder::of(std::string_view typeName) {
    const auto& t = table();
    auto at = std::lower_bound(t.begin(), t.end(), ExecutionOrderRow{typeName, 0}, byName);
    return at != t.end() && at->typeName == typeName ? at->order : 0;
}

std::vector<ExecutionOrderRow> ExecutionOrder::rows() {
    std::vector<ExecutionOrderRow> r = table();
    std::stable_sort(r.begin(), r.end(), [](const ExecutionOrderRow& a, const ExecutionOrderRow& b) {
        return a.order < b.order;
    });
    return r;
}

}  // namespace engine
