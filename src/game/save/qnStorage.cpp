/*
 * Holds the storage units in one optional that stays empty until an accessor is called. units()
 * then builds the whole set at once, and later calls return references into that same object until
 * Reset() destroys it.
 */
#include "game/save/qnStorage.h"

#include <optional>

#include "game/save/StorageUnit.h"  // the units the registry holds

namespace game {

namespace {

struct Units {
    // Member order is the order of creation and loading.
    StorageUnit settings{"settings", true};
    StorageUnit statistics{"statistics", true};
    StorageUnit persistent{"persistent", true};
    StorageUnit temporary{"temporary", false};
    StorageUnit records{"records", true};
};

std::optional<Units>& registry() {
    static std::optional<Units> units;
    return units;
}

Units& units() {
    auto& units = registry();
    if (!units) units.emplace();
    return *units;
}

}  // namespace

StorageUnit& qnStorage::settings() {
    return units().settings;
}
StorageUnit& qnStorage::statistics() {
    return units().statistics;
}
StorageUnit& qnStorage::persistent() {
    return units().persistent;
}
StorageUnit& qnStorage::temporary() {
    return units().temporary;
}

StorageUnit& qnStorage::records() {
    return units().records;
}

// Values set through the persistent units are already in the store and load again; those of the
// temporary unit are lost.
void qnStorage::Reset() {
    registry().reset();
}

}  // namespace game
