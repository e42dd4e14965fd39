#pragma once
// The frame order: which components start, update, step and late-update before which, in one
// table keyed by the component's type name (Component::typeName). A lower order runs first; a type
// the table does not list runs at 0; components of one order keep their creation order.
//
// The engine lists its own types (ExecutionOrder.cpp); the game adds its table once, at the
// process's start, before any of its components exists (src/game/FrameOrder.cpp). A component
// may still answer executionOrder() itself, as a test's probe does.

#include <span>
#include <string_view>
#include <vector>

namespace engine {

struct ExecutionOrderRow {
    std::string_view typeName;  // kept as a view: the text must live as long as the process
    int order = 0;
};

class ExecutionOrder {
  public:
    // Adds rows to the table. Listing a type again with another order is a programmer error.
    static void add(std::span<const ExecutionOrderRow> rows);
    // The order of a type; 0 for one the table does not list. Allocates nothing.
    static int of(std::string_view typeName);
    // Every row, the lowest order first (ties by name): the frame as the table has it.
    static std::vector<ExecutionOrderRow> rows();
};

}  // namespace engine
