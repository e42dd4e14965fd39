#pragma once
// SaveHelper: values kept as two scrambled copies that must agree. For a key name K and a value
// text V the preference store holds
//   EncryptStr(K)         -> EncryptStr(V)
//   EncryptStrControl(K)  -> EncryptStrControl(V)
// A read accepts the value only when both copies exist and unscramble to the same text; otherwise
// it returns the caller's default, so a hand-edited or half-deleted value falls back. Writes reach
// the store at once and the disk on the store's schedule, or at once with WriteToDisc().
// Value texts as in a storage unit (ValueText.h). Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"  // the batch that groups writes

namespace game {

class SaveHelper {
  public:
    static void SaveString(std::string_view key, std::string_view value);
    static void SaveInt(std::string_view key, std::int32_t value);
    static void SaveFloat(std::string_view key, float value);
    static void SaveBool(std::string_view key, bool value);

    static std::string LoadString(std::string_view key, std::string_view defaultValue);
    static std::int32_t LoadInt(std::string_view key, std::int32_t defaultValue);
    static float LoadFloat(std::string_view key, float defaultValue);
    static bool LoadBool(std::string_view key, bool defaultValue);

    // Both copies exist and agree.
    static bool HasKey(std::string_view key);
    // Asks the preference store to write itself to disk now; inside a Batch, at the batch's end.
    static void WriteToDisc();
    // Every change that moves value (a purchase, a reward, a race's pay) is made inside one:
    //   { SaveHelper::Batch batch; saveHasCar(...); saveTotalCoins(...); }
    // Its values reach the disk together, in one durable write when it ends, so a process killed
    // at any moment leaves the state before it or the state after it, never a mix.
    using Batch = engine::PrefStore::Batch;
    // Deletes every entry of the preference store, storage units included.
    static void DeleteAllKeys();

  private:
    // The agreed value text of key, when both copies exist and agree.
    static bool loadText(std::string_view key, std::string& text);
};

}  // namespace game
