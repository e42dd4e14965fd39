/*
 * Keeps one record per player car in a single table, built on first use from the Globals tables
 * and then overwritten car by car as tuning is stored. Lookups return references into that table,
 * so a later store shows through references already handed out. The loaded check passes once each
 * slot has been stored at least once.
 */
#include "game/vehicle/CarRecord.h"

#include <array>
#include <cassert>

#include "game/race/Globals.h"  // the catalogue's tables

namespace game {

namespace {

struct Records {
    std::array<CarRecord, Globals::CAR_COUNT> cars;
    std::array<bool, Globals::CAR_COUNT> stored{};

    Records() {
        for (int i = 0; i < Globals::CAR_COUNT; ++i) catalogue(cars[static_cast<std::size_t>(i)], i);
    }

    static void catalogue(CarRecord& r, int i) {
        const auto idx = static_cast<std::size_t>(i);
        r.index = i;
        r.speedRating = Globals::carSpeeds[idx];
        r.scoreMultiplier = Globals::scoreMultipliers[idx];
        r.cost = Globals::carCosts[idx];
        r.premium = i == Globals::PREMIUM_CAR_INDEX;
    }
};

Records& records() {
    static Records r;
    return r;
}

}  // namespace

const CarRecord& carRecord(int car) {
    assert(car >= 0 && car < Globals::CAR_COUNT);
    return records().cars[static_cast<std::size_t>(car)];
}

bool carRecordsLoaded() {
    for (bool s : records().stored)
        if (!s) return false;
    return true;
}

void storeCarRecord(const CarRecord& record) {
    assert(record.index >= 0 && record.index < Globals::CAR_COUNT);
    const auto idx = static_cast<std::size_t>(record.index);
    CarRecord& r = records().cars[idx];
    r = record;
    // The copy also took the caller's rating, multiplier, price and premium flag, so the table's
    // values are written back over them.
    Records::catalogue(r, record.index);
    records().stored[idx] = true;
}

}  // namespace game
