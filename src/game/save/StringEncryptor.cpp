/*
 * Chooses the two scrambling keys and runs texts through the scrambler with one of them. Each call
 * goes through currentKeys, which reads the settings afresh, so no key is cached here. To get a
 * text back, use the function that matches the one that scrambled it, with the same key and
 * alphabet in force. The only state kept between calls is the last bad values already logged.
 */
#include "game/save/StringEncryptor.h"

#include <spdlog/spdlog.h>  // a broken setting warns and falls back

#include "engine/core/Settings.h"               // the keys are settings
#include "game/save/XOREncryptionDecryption.h"  // the scrambler itself

namespace game {

namespace {

// The range tests do not depend on the locale, and a byte above 127 fails them, so an accented
// letter makes the key invalid.
bool isValidKey(std::string_view key) {
    if (key.size() != StringEncryptor::KEY_LENGTH) return false;
    for (char c : key) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

// warnedFor holds just the last value logged, so a bad value that returns after a different one is
// logged again.
void warnOnce(std::string& warnedFor, const std::string& value, std::string_view message) {
    if (warnedFor == value) return;  // one log line per bad value, not one per scrambled text
    warnedFor = value;
    spdlog::warn("save: {}", message);
}

// Both keys from the settings, checked together: each must have the key form, and they must differ.
void currentKeys(std::string& valueKey, std::string& controlKey) {
    const auto& settings = engine::Settings::instance();
    valueKey = settings.getString(std::string(StringEncryptor::VALUE_KEY_SETTING),
                                  std::string(StringEncryptor::RELEASED_VALUE_KEY));
    controlKey = settings.getString(std::string(StringEncryptor::CONTROL_KEY_SETTING),
                                    std::string(StringEncryptor::RELEASED_CONTROL_KEY));
    static std::string warnedValue, warnedControl, warnedPair;
    if (!isValidKey(valueKey)) {
        // The warning comes before the replacement, as it must remember the bad setting and not
        // the released key.
        warnOnce(warnedValue, valueKey,
                 "setting save.valueKey is not 9 ASCII letters and digits; using the released key");
        valueKey = StringEncryptor::RELEASED_VALUE_KEY;
    }
    if (!isValidKey(controlKey)) {
        warnOnce(warnedControl, controlKey,
                 "setting save.controlKey is not 9 ASCII letters and digits; using the released key");
        controlKey = StringEncryptor::RELEASED_CONTROL_KEY;
    }
    // This test follows the two replacements because a fallback can itself create a match: a
    // malformed value key becomes the released one, which the control key setting may already
    // equal. Replacing both restores a pair that differs.
    if (valueKey == controlKey) {
        warnOnce(warnedPair, valueKey,
                 "settings save.valueKey and save.controlKey are equal; using the released keys");
        valueKey = StringEncryptor::RELEASED_VALUE_KEY;
        controlKey = StringEncryptor::RELEASED_CONTROL_KEY;
    }
}

}  // namespace

// Both keys are worked out although one is returned, since a clash between them can change either.
std::string StringEncryptor::ValueKey() {
    std::string valueKey, controlKey;
    currentKeys(valueKey, controlKey);
    return valueKey;
}

std::string StringEncryptor::ControlKey() {
    std::string valueKey, controlKey;
    currentKeys(valueKey, controlKey);
    return controlKey;
}

std::string StringEncryptor::EncryptStr(std::string_view text) {
    return XOREncryptionDecryption::Encode(text, ValueKey());
}

std::string StringEncryptor::DecryptStr(std::string_view text) {
    return XOREncryptionDecryption::Decode(text, ValueKey());
}

std::string StringEncryptor::EncryptStrControl(std::string_view text) {
    return XOREncryptionDecryption::Encode(text, ControlKey());
}

// Decoding reports no failure: a text scrambled with the value key yields other characters here,
// not an error.
std::string StringEncryptor::DecryptStrControl(std::string_view text) {
    return XOREncryptionDecryption::Decode(text, ControlKey());
}

}  // namespace game
