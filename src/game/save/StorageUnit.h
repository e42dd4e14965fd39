#pragma once
// StorageUnit: a named dictionary of text values. A persistent unit mirrors itself into the
// preference store in plain text:
//   "_tavrisk_" + unit name + "_" + id    the value's text
//   "_tavrisk_allkeys_" + unit name       the index: every id followed by "%"
// The unit reads the store once, when it is made; values it sets reach the store at once, and the
// disk whenever the store writes itself (or SaveHelper::WriteToDisc()). An id must not contain "%".
// Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace game {

class StorageUnit {
  public:
    // Enumerated in id order; the index lists the ids in this order.
    using Dictionary = std::map<std::string, std::string, std::less<>>;

    static constexpr std::string_view KEY_PREFIX = "_tavrisk_";
    static constexpr std::string_view INDEX_PREFIX = "_tavrisk_allkeys_";

    // Keeps both, starts empty, then Load().
    StorageUnit(std::string key, bool persistent);

    // Adds every id of the stored index whose entry exists. Memory-only units load nothing.
    void Load();

    // Stores the value's text under id unless id has one and overwrite is false; a persistent unit
    // then writes id and the index to the store (also when the old text was kept).
    // Texts: integers in decimal, floats in the fixed form of ValueText.h, "True"/"False".
    void Set(std::string_view id, std::string_view value, bool overwrite);
    void Set(std::string_view id, const char* value, bool overwrite);  // not taken as a bool
    void Set(std::string_view id, std::int32_t value, bool overwrite);
    void Set(std::string_view id, std::int64_t value, bool overwrite);
    void Set(std::string_view id, float value, bool overwrite);
    void Set(std::string_view id, bool value, bool overwrite);

    bool Has(std::string_view id) const;
    // Writes id's text and the whole index to the store (persistent units only).
    void SaveValue(std::string_view id);

    // Reads from the dictionary only: "" / 0 / 0.0 / false when id is missing or does not parse.
    std::string GetString(std::string_view id) const;
    std::int32_t GetInt(std::string_view id) const;
    float GetFloat(std::string_view id) const;
    bool GetBool(std::string_view id) const;

    // Persistent units: deletes every value's entry and empties the dictionary. The index entry
    // stays until the next SaveValue; Load() skips its ids meanwhile. Memory-only: does nothing.
    void Delete();
    // Persistent units: deletes id's entry and drops id; the index is not rewritten.
    void Delete(std::string_view id);

    std::string GetSaveKey(std::string_view id) const;
    const std::string& StorageKey() const { return _key; }
    // The dictionary itself, not a copy.
    Dictionary& GetAll() { return _variables; }

  private:
    void setText(std::string_view id, std::string text, bool overwrite);
    std::string indexKey() const;

    std::string _key;
    bool _persistent;
    Dictionary _variables;
};

}  // namespace game
