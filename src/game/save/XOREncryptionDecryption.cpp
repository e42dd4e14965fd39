/*
 * Scrambles saved texts into symbols of an alphabet and reads them back. Encode and Decode mirror
 * each other: both fetch the alphabet once per text through _b64, step through the key in a cycle
 * and advance a phase of 0 to 3 with every symbol. Key and alphabet must be the same on both
 * sides, as Decode has no way to report a mismatch. The functions for binary digits and single
 * symbols stand apart from that path.
 */
#include "game/save/XOREncryptionDecryption.h"

#include <array>
#include <cstdint>

#include <spdlog/spdlog.h>  // a broken setting warns and falls back

#include "engine/core/Settings.h"  // the alphabet is a setting

namespace game {

namespace {

// Symbols must differ because Decode looks a symbol up by its first position; a repeated one could
// read back as the wrong group.
bool isValidAlphabet(std::string_view alphabet) {
    if (alphabet.size() != XOREncryptionDecryption::ALPHABET_LENGTH) return false;
    std::array<bool, 128> seen{};
    for (char symbol : alphabet) {
        const auto code = static_cast<unsigned char>(symbol);
        // The range tests run first and so keep code within the 128 entries of seen.
        if (code < 0x20 || code > 0x7e || seen[code]) return false;
        seen[code] = true;
    }
    return true;
}

int positionOf(std::string_view alphabet, char symbol) {
    const auto position = alphabet.find(symbol);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string XOREncryptionDecryption::_b64() {
    std::string alphabet =
        engine::Settings::instance().getString(std::string(ALPHABET_SETTING), std::string(RELEASED_ALPHABET));
    if (isValidAlphabet(alphabet)) return alphabet;
    static std::string warnedFor;  // only keeps the log to one line per bad value
    if (warnedFor != alphabet) {
        warnedFor = alphabet;
        spdlog::warn("save: setting {} is not 65 distinct printable ASCII characters; using the released one",
                     ALPHABET_SETTING);
    }
    return std::string(RELEASED_ALPHABET);
}

std::string XOREncryptionDecryption::Encode(std::string_view text, std::string_view key) {
    const std::string alphabet = _b64();
    const auto keyLength = static_cast<unsigned>(key.size());
    std::string result;
    result.reserve(text.size() * 2);
    std::size_t keyPosition = 0;
    unsigned phase = 0;
    for (char character : text) {
        unsigned keyCode = 0;
        if (!key.empty()) {
            keyCode = static_cast<unsigned char>(key[keyPosition]);
            keyPosition = (keyPosition + 1) % key.size();
        }
        // Example: 'a' (97) with key character 'A' (65) and a 9-character key gives 97 XOR 65 =
        // 32, plus 9 is 41, or 0x29. The groups are 2 and 9, so at phases 0 and 1 the symbols at
        // positions 8 and 37 are written.
        const unsigned value = (keyLength + (static_cast<unsigned char>(character) ^ keyCode)) & 0xffu;
        for (unsigned group : {value >> 4, value & 0xfu}) {
            result += alphabet[4 * group + phase];
            phase = (phase + 1) & 3u;
        }
    }
    return result;
}

std::string XOREncryptionDecryption::Decode(std::string_view text, std::string_view key) {
    const std::string alphabet = _b64();
    const auto keyLength = static_cast<unsigned>(key.size());
    std::string result;
    result.reserve(text.size() / 2);
    std::size_t keyPosition = 0;
    int phase = 0;
    int highGroup = -1;  // the first group of the current character, once read
    for (char symbol : text) {
        // Undoes 4 * group + phase: position 37 at phase 1 gives 36 / 4 = 9. An unknown symbol has
        // position -1, which gives 0 at phase 0 but -1 at phase 3; position 64 at phase 0 gives
        // 16. The range test below turns the last two into 0.
        int group = (positionOf(alphabet, symbol) - phase) / 4;  // truncates toward zero
        if (group < 0 || group > 15) group = 0;
        phase = (phase + 1) & 3;
        if (highGroup < 0) {
            highGroup = group;
            continue;
        }
        const auto value = static_cast<unsigned>(highGroup * 16 + group);
        highGroup = -1;
        unsigned keyCode = 0;
        if (!key.empty()) {
            keyCode = static_cast<unsigned char>(key[keyPosition]);
            keyPosition = (keyPosition + 1) % key.size();
        }
        // The mask undoes a wrap: with a 9-character key, 3 - 9 = -6 becomes 250, the value Encode
        // had before adding 9.
        result += static_cast<char>(static_cast<unsigned char>(keyCode ^ ((value - keyLength) & 0xffu)));
    }
    return result;  // a lone last symbol is half a character: dropped
}

std::string XOREncryptionDecryption::DecToBinary(int value, int length) {
    std::string digits;
    // Takes the lowest bit first and puts each digit in front: 5 grows as "1", "01", "101", and
    // length 8 pads it to "00000101".
    for (unsigned rest = value > 0 ? static_cast<unsigned>(value) : 0u; rest != 0; rest >>= 1) {
        digits.insert(digits.begin(), (rest & 1u) ? '1' : '0');
    }
    // The size is cast to int so that a negative length adds no padding.
    if (static_cast<int>(digits.size()) < length) digits.insert(0, length - digits.size(), '0');
    return digits;
}

// "1011" goes 1, 2, 5, 11. Beyond 32 digits the earliest are shifted out, and an empty text gives
// 0.
int XOREncryptionDecryption::BinToDec(std::string_view binary) {
    std::uint32_t value = 0;  // wraps like a 32-bit two's complement read of 32 digits
    for (char digit : binary) value = (value << 1) | (digit == '1' ? 1u : 0u);
    return static_cast<int>(value);
}

std::string XOREncryptionDecryption::GetB64FromN(int n) {
    const std::string alphabet = _b64();
    // Position 64 is accepted too, although Encode never writes that symbol.
    if (n < 0 || n >= static_cast<int>(alphabet.size())) return {};
    return std::string(1, alphabet[static_cast<std::size_t>(n)]);
}

int XOREncryptionDecryption::GetNFromB64(char symbol) {
    return positionOf(_b64(), symbol);
}

}  // namespace game
