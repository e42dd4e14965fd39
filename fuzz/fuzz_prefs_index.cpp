// A storage unit's index and entries as a damaged or hostile store might hold them: loading never
// crashes, and what loads can be read and written back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/save/StorageUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // First half: the index text; second half: the text every listed entry holds.
    const std::string index = input.substr(0, size / 2);
    const std::string value = input.substr(size / 2);
    engine::PrefStore& store = engine::PrefStore::instance();  // in memory: never opened here
    store.deleteAll();
    store.setString(std::string(game::StorageUnit::INDEX_PREFIX) + "fuzz", index);
    std::size_t start = 0;
    for (int n = 0; n < 64 && start <= index.size(); ++n) {
        const std::size_t end = index.find('%', start);
        const std::string id =
            index.substr(start, end == std::string::npos ? std::string::npos : end - start);
        store.setString(std::string(game::StorageUnit::KEY_PREFIX) + "fuzz_" + id, value);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    game::StorageUnit unit("fuzz", true);
    for (auto& [id, text] : unit.GetAll()) {
        (void)unit.GetInt(id);
        (void)unit.GetFloat(id);
        (void)unit.GetBool(id);
        if (unit.GetString(id) != text) __builtin_trap();
    }
    unit.Set("fresh", 42, true);
    if (unit.GetInt("fresh") != 42) __builtin_trap();
    return 0;
}
