#pragma once
// qnStorage: the registry of the storage units. They are made together, in this order, the first
// time any of them is used (so after the preference store has been opened), and each loads itself
// from the store then. Saved game data uses persistent(); the results screen's records (bests,
// last scores, lifetime totals) live in records() (RaceRecords.h).

namespace game {

class StorageUnit;

class qnStorage {
  public:
    static StorageUnit& settings();    // "settings", persistent
    static StorageUnit& statistics();  // "statistics", persistent
    static StorageUnit& persistent();  // "persistent", persistent
    static StorageUnit& temporary();   // "temporary", memory only
    static StorageUnit& records();     // "records", persistent

    // Drops the four units; the next use makes them again from what the store holds then. For a
    // store reopened on other data, and for tests that play a restart. References to units taken
    // before must not be used after it.
    static void Reset();
};

}  // namespace game
