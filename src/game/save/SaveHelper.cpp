/*
 * Turns typed values into text and stores each text twice, under two scrambled names with two
 * scramblings. The typed savers all pass through SaveString and the loaders through loadText, so
 * the rule that both copies must agree lives in those two places. The type itself is not stored; a
 * loader learns of a mismatch only when the text does not parse.
 */
#include "game/save/SaveHelper.h"

#include "engine/prefs/PrefStore.h"     // where both copies live
#include "game/save/StringEncryptor.h"  // the two scramblings
#include "game/save/ValueText.h"        // the texts of numbers and flags

namespace game {

void SaveHelper::SaveString(std::string_view key, std::string_view value) {
    engine::PrefStore& store = engine::PrefStore::instance();
    // The two copies are separate entries. If only one of these writes took effect, the pair would
    // disagree and the value would read as the caller's default.
    store.setString(StringEncryptor::EncryptStr(key), StringEncryptor::EncryptStr(value));
    store.setString(StringEncryptor::EncryptStrControl(key), StringEncryptor::EncryptStrControl(value));
}

void SaveHelper::SaveInt(std::string_view key, std::int32_t value) {
    SaveString(key, formatInt(value));
}

void SaveHelper::SaveFloat(std::string_view key, float value) {
    SaveString(key, formatFloat(value));
}

void SaveHelper::SaveBool(std::string_view key, bool value) {
    SaveString(key, formatBool(value));
}

// On a mismatch text already holds the first copy's content, so callers must use it only when the
// result is true.
bool SaveHelper::loadText(std::string_view key, std::string& text) {
    const engine::PrefStore& store = engine::PrefStore::instance();
    const std::string valueName = StringEncryptor::EncryptStr(key);
    const std::string controlName = StringEncryptor::EncryptStrControl(key);
    // Checked first so that a missing copy counts as absent instead of being compared as some
    // text.
    if (!store.hasKey(valueName) || !store.hasKey(controlName)) return false;
    text = StringEncryptor::DecryptStr(store.getString(valueName));
    return text == StringEncryptor::DecryptStrControl(store.getString(controlName));
}

// Says only that the pair agrees; the text may still fail to parse as the type a loader wants.
bool SaveHelper::HasKey(std::string_view key) {
    std::string text;
    return loadText(key, text);
}

std::string SaveHelper::LoadString(std::string_view key, std::string_view defaultValue) {
    std::string text;
    return loadText(key, text) ? text : std::string(defaultValue);
}

std::int32_t SaveHelper::LoadInt(std::string_view key, std::int32_t defaultValue) {
    std::string text;
    std::int32_t value = defaultValue;
    if (loadText(key, text)) parseInt32(text, value);  // a text that does not parse leaves the default
    return value;
}

float SaveHelper::LoadFloat(std::string_view key, float defaultValue) {
    std::string text;
    float value = defaultValue;
    if (loadText(key, text)) parseFloat(text, value);  // a text that does not parse leaves the default
    return value;
}

bool SaveHelper::LoadBool(std::string_view key, bool defaultValue) {
    std::string text;
    bool value = defaultValue;
    if (loadText(key, text)) parseBool(text, value);  // a text that does not parse leaves the default
    return value;
}

void SaveHelper::WriteToDisc() {
    engine::PrefStore::instance().save();
}

void SaveHelper::DeleteAllKeys() {
    engine::PrefStore::instance().deleteAll();
}

}  // namespace game
