#pragma once
// XOREncryptionDecryption: the game's scrambler for saved texts. Each character is XORed with the
// next key character and offset by the key length into an 8-bit value v = L + (c XOR k); v is
// written as two symbols of a 64-symbol alphabet, its high 4 bits first, and the symbol for the
// 4-bit group n at phase t (0, 1, 2, 3, 0, ... over the whole output) is alphabet[4 * n + t].
// So the scrambled text is exactly twice as long as the plain one.
//
// The alphabet is the setting "save.alphabet": 65 distinct printable ASCII characters, of which
// only the first 64 are written. Saved data depends on it; it must never change once released.
// Stateless; main thread only.
//
// Beyond the contract (texts of characters below 247; the system scrambles only ASCII):
// - v is taken modulo 256 and unscrambling subtracts modulo 256, so every byte round-trips;
// - an unscrambled 4-bit group outside 0..15 (an unknown symbol, or the 65th symbol at phase 0)
//   reads as 0000;
// - an empty key scrambles with L = 0 and no XOR.

#include <string>
#include <string_view>

namespace game {

class XOREncryptionDecryption {
  public:
    static constexpr std::string_view ALPHABET_SETTING = "save.alphabet";
    // The released alphabet, also the setting's default in assets/settings.json.
    static constexpr std::string_view RELEASED_ALPHABET =
        "31vhtn4jRZGaO0kwbLUVYoXdcClgH_8Sx7MqrpDAQKW5m6EsTBzJFi29u-yeIPNf.";
    static constexpr std::size_t ALPHABET_LENGTH = 65;

    static std::string Encode(std::string_view text, std::string_view key);
    static std::string Decode(std::string_view text, std::string_view key);

    // value's binary digits, most significant first, padded with "0" in front to length; a value
    // of 0 or less has no digits. A value needing more than length digits gets all of them.
    static std::string DecToBinary(int value, int length);
    // The value of a text of binary digits; any character other than '1' counts as a 0 digit.
    static int BinToDec(std::string_view binary);
    // The one-symbol text of the alphabet symbol at position n, or "" outside the alphabet.
    static std::string GetB64FromN(int n);
    // The position of symbol in the alphabet, or -1.
    static int GetNFromB64(char symbol);

    // The alphabet in use: the setting when it is a valid alphabet, otherwise (warned once per
    // value) the released one.
    static std::string _b64();
};

}  // namespace game
