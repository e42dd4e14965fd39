/*
 * Keeps a unit's values as texts in a sorted map and, for a persistent unit, copies each change to
 * the preference store. The constructor runs Load(), which walks the stored index to find the
 * entries; from then on the getters read the map alone. The typed Set overloads turn their value
 * into text and meet in setText, which ends in SaveValue for a persistent unit. The index is
 * rebuilt from the map there, so the map decides which ids the next start will find.
 */
#include "game/save/StorageUnit.h"

#include <utility>

#include "engine/prefs/PrefStore.h"  // where persistent units mirror themselves
#include "game/save/ValueText.h"     // the texts of numbers and flags

namespace game {

StorageUnit::StorageUnit(std::string key, bool persistent) : _key(std::move(key)), _persistent(persistent) {
    Load();
}

void StorageUnit::Load() {
    if (!_persistent) return;
    const engine::PrefStore& store = engine::PrefStore::instance();
    const std::string indexName = indexKey();
    if (!store.hasKey(indexName)) return;
    const std::string index = store.getString(indexName);
    // Every piece between "%" marks counts, the empty one after the last mark too; pieces without
    // an entry (that one, or ids whose entry was deleted) are skipped.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = index.find('%', start);
        const std::string_view id =
            std::string_view(index).substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string name = GetSaveKey(id);
        // A stored text replaces one already in memory; ids that only memory holds stay, as
        // nothing is cleared first.
        if (store.hasKey(name)) _variables.insert_or_assign(std::string(id), store.getString(name));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void StorageUnit::setText(std::string_view id, std::string text, bool overwrite) {
    auto it = _variables.find(id);
    if (it == _variables.end()) {
        _variables.emplace(id, std::move(text));
    } else if (overwrite) {
        it->second = std::move(text);
    }
    if (_persistent) SaveValue(id);
}

void StorageUnit::Set(std::string_view id, std::string_view value, bool overwrite) {
    setText(id, std::string(value), overwrite);
}

void StorageUnit::Set(std::string_view id, const char* value, bool overwrite) {
    setText(id, std::string(value), overwrite);
}

void StorageUnit::Set(std::string_view id, std::int32_t value, bool overwrite) {
    setText(id, formatInt(value), overwrite);
}

// GetInt reads 32 bits only: 3000000000 set here comes back whole from GetString but as 0 from
// GetInt.
void StorageUnit::Set(std::string_view id, std::int64_t value, bool overwrite) {
    setText(id, formatInt(value), overwrite);
}

void StorageUnit::Set(std::string_view id, float value, bool overwrite) {
    setText(id, formatFloat(value), overwrite);
}

void StorageUnit::Set(std::string_view id, bool value, bool overwrite) {
    setText(id, formatBool(value), overwrite);
}

bool StorageUnit::Has(std::string_view id) const {
    return _variables.find(id) != _variables.end();
}

void StorageUnit::SaveValue(std::string_view id) {
    if (!_persistent) return;
    engine::PrefStore& store = engine::PrefStore::instance();
    auto it = _variables.find(id);
    if (it != _variables.end()) store.setString(GetSaveKey(id), it->second);
    // The whole index is written anew from the map, so an id dropped by Delete leaves the index
    // here. Ids "b" and "a" give "a%b%".
    std::string index;
    for (const auto& entry : _variables) {
        index += entry.first;
        index += '%';
    }
    store.setString(indexKey(), index);
}

std::string StorageUnit::GetString(std::string_view id) const {
    auto it = _variables.find(id);
    return it == _variables.end() ? std::string() : it->second;
}

std::int32_t StorageUnit::GetInt(std::string_view id) const {
    std::int32_t value = 0;
    auto it = _variables.find(id);
    // A failed parse leaves value at 0, so a text such as "2.5" reads as 0, not as 2.
    if (it != _variables.end()) parseInt32(it->second, value);
    return value;
}

float StorageUnit::GetFloat(std::string_view id) const {
    float value = 0.0f;
    auto it = _variables.find(id);
    if (it != _variables.end()) parseFloat(it->second, value);
    return value;
}

bool StorageUnit::GetBool(std::string_view id) const {
    bool value = false;
    auto it = _variables.find(id);
    if (it != _variables.end()) parseBool(it->second, value);
    return value;
}

void StorageUnit::Delete() {
    if (!_persistent) return;
    engine::PrefStore& store = engine::PrefStore::instance();
    for (const auto& entry : _variables) store.deleteKey(GetSaveKey(entry.first));
    // The map is emptied last because its ids are needed to name the entries to delete.
    _variables = Dictionary();
}

void StorageUnit::Delete(std::string_view id) {
    if (!_persistent) return;
    auto it = _variables.find(id);
    if (it == _variables.end()) return;
    // The store entry goes first: id may be a view of the map's own key, which is gone after the
    // erase.
    engine::PrefStore::instance().deleteKey(GetSaveKey(id));
    _variables.erase(it);
}

// Unit "records" and id "x" give "_tavrisk_records_x". Loading, saving and deleting all build the
// name here, so a changed form would leave stored values unfound.
std::string StorageUnit::GetSaveKey(std::string_view id) const {
    std::string name(KEY_PREFIX);
    name += _key;
    name += '_';
    name += id;
    return name;
}

std::string StorageUnit::indexKey() const {
    std::string name(INDEX_PREFIX);
    name += _key;
    return name;
}

}  // namespace game
