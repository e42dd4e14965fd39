// The scrambled-text codec: decoding hostile text never crashes, and every text survives a round
// trip through both scramblings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/save/StringEncryptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)game::StringEncryptor::DecryptStr(text);
    (void)game::StringEncryptor::DecryptStrControl(text);
    if (game::StringEncryptor::DecryptStr(game::StringEncryptor::EncryptStr(text)) != text) __builtin_trap();
    if (game::StringEncryptor::DecryptStrControl(game::StringEncryptor::EncryptStrControl(text)) != text)
        __builtin_trap();
    return 0;
}
