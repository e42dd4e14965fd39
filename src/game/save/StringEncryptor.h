#pragma once
// StringEncryptor: the two keys of the scrambled saved pairs. One copy of a value is scrambled with
// the value key, the other with the control key.
//
// The keys are the settings "save.valueKey" and "save.controlKey": two different texts of 9 ASCII
// letters and digits. Saved data depends on them; they must never change once released. A setting
// outside that form warns once and the released key is used.

#include <string>
#include <string_view>

namespace game {

class StringEncryptor {
  public:
    static constexpr std::string_view VALUE_KEY_SETTING = "save.valueKey";
    static constexpr std::string_view CONTROL_KEY_SETTING = "save.controlKey";
    // The released keys, also the settings' defaults in assets/settings.json.
    static constexpr std::string_view RELEASED_VALUE_KEY = "Y7mmBTfW0";
    static constexpr std::string_view RELEASED_CONTROL_KEY = "aE3Ya6c8o";
    static constexpr std::size_t KEY_LENGTH = 9;

    static std::string EncryptStr(std::string_view text);
    static std::string DecryptStr(std::string_view text);
    static std::string EncryptStrControl(std::string_view text);
    static std::string DecryptStrControl(std::string_view text);

    // The keys in use.
    static std::string ValueKey();
    static std::string ControlKey();
};

}  // namespace game
