// The scrambler: vectors worked by hand from its algorithm, the helpers, a literal bit-text
// reading of the algorithm to compare with, and what it does beyond its contract.

#include "game/save/XOREncryptionDecryption.h"

#include <random>

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "game/save/StringEncryptor.h"
#include "support/LogCapture.h"

namespace {

using game::XOREncryptionDecryption;

constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

class XORScrambler : public ::testing::Test {
  protected:
    void SetUp() override { engine::Settings::instance().clear(); }
    void TearDown() override { engine::Settings::instance().clear(); }
    static void useAlphabet(const std::string& alphabet) {
        engine::Settings::instance().set(std::string(XOREncryptionDecryption::ALPHABET_SETTING), alphabet);
    }
};

// The algorithm as written, through the bit texts and the public helpers.
std::string literalEncode(std::string_view text, std::string_view key) {
    const int keyLength = static_cast<int>(key.size());
    std::string bits;
    std::size_t j = 0;
    for (char c : text) {
        const char k = key[j];
        j = (j + 1) % key.size();
        bits += XOREncryptionDecryption::DecToBinary(keyLength + (c ^ k), 8);
    }
    std::string result;
    int t = 0;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        result += XOREncryptionDecryption::GetB64FromN(
            4 * XOREncryptionDecryption::BinToDec(bits.substr(i, 4)) + t);
        t = (t + 1) % 4;
    }
    return result;
}

std::string literalDecode(std::string_view text, std::string_view key) {
    std::string bits;
    int t = 0;
    for (char s : text) {
        const int q = (XOREncryptionDecryption::GetNFromB64(s) - t) / 4;
        bits += XOREncryptionDecryption::DecToBinary(q, 4);
        t = (t + 1) % 4;
    }
    const int keyLength = static_cast<int>(key.size());
    std::string result;
    std::size_t j = 0;
    for (std::size_t i = 0; i + 8 <= bits.size(); i += 8) {
        const int v = XOREncryptionDecryption::BinToDec(bits.substr(i, 8));
        result += static_cast<char>(key[j] ^ (v - keyLength));
        j = (j + 1) % key.size();
    }
    return result;
}

TEST_F(XORScrambler, VectorsWorkedByHand) {
    useAlphabet(kBase64);
    // "A" with key "K": L = 1; 'A' (65) XOR 'K' (75) = 10; v = 11 = 0000 1011;
    // groups 0 and 11 at phases 0 and 1: alphabet[0] = 'A', alphabet[45] = 't'.
    EXPECT_EQ(XOREncryptionDecryption::Encode("A", "K"), "At");
    // "Hi" with key "K": 'H' ^ 'K' = 3, v = 4 = 0000 0100 -> [0] 'A', [17] 'R';
    // 'i' ^ 'K' = 34, v = 35 = 0010 0011 -> [8 + 2] 'K', [12 + 3] 'P'.
    EXPECT_EQ(XOREncryptionDecryption::Encode("Hi", "K"), "ARKP");
    // "Hi" with key "ab": L = 2; 'H' ^ 'a' = 41, v = 43 = 0010 1011 -> [8] 'I', [45] 't';
    // 'i' ^ 'b' = 11, v = 13 = 0000 1101 -> [2] 'C', [55] '3'.
    EXPECT_EQ(XOREncryptionDecryption::Encode("Hi", "ab"), "ItC3");
    EXPECT_EQ(XOREncryptionDecryption::Decode("At", "K"), "A");
    EXPECT_EQ(XOREncryptionDecryption::Decode("ARKP", "K"), "Hi");
    EXPECT_EQ(XOREncryptionDecryption::Decode("ItC3", "ab"), "Hi");
}

TEST_F(XORScrambler, ReleasedAlphabetAndKeysGiveTheseTexts) {
    // Pinned: saved data depends on them. 'A' ^ 'Y' = 24, v = 33 = 0010 0001 -> [8] 'R', [5] 'n'.
    EXPECT_EQ(XOREncryptionDecryption::Encode("A", "Y7mmBTfW0"), "Rn");
    EXPECT_EQ(XOREncryptionDecryption::Encode("True", "Y7mmBTfW0"), "tCUeRn4j");
    EXPECT_EQ(XOREncryptionDecryption::Encode("True", "aE3Ya6c8o"), "O-UhbPUd");
    EXPECT_EQ(XOREncryptionDecryption::Encode("500", "Y7mmBTfW0"), "Ho4hcC");
    EXPECT_EQ(XOREncryptionDecryption::Encode("aaavvvdddeee", "Y7mmBTfW0"), "bnXftoGVOiGs36kJYiUdY64j");
    EXPECT_EQ(XOREncryptionDecryption::Encode("aaavvvdddeee", "aE3Ya6c8o"), "3pG9Y6kqR1UAt1ldtLv9RpXf");
}

TEST_F(XORScrambler, MatchesTheLiteralAlgorithmOnRandomTexts) {
    std::mt19937 random(7);
    for (const std::string key : {"Y7mmBTfW0", "aE3Ya6c8o", "K", "ab"}) {
        for (int n = 0; n < 200; ++n) {
            std::string text(random() % 40, ' ');
            for (char& c : text) c = static_cast<char>(32 + random() % 95);  // printable ASCII
            const std::string scrambled = XOREncryptionDecryption::Encode(text, key);
            ASSERT_EQ(scrambled, literalEncode(text, key)) << text;
            ASSERT_EQ(scrambled.size(), 2 * text.size());
            ASSERT_EQ(XOREncryptionDecryption::Decode(scrambled, key), text);
            ASSERT_EQ(literalDecode(scrambled, key), text);
        }
    }
}

TEST_F(XORScrambler, TheEmptyTextStaysEmpty) {
    EXPECT_EQ(XOREncryptionDecryption::Encode("", "Y7mmBTfW0"), "");
    EXPECT_EQ(XOREncryptionDecryption::Decode("", "Y7mmBTfW0"), "");
}

TEST_F(XORScrambler, ATextScrambledWithOneKeyDoesNotUnscrambleWithTheOther) {
    const std::string plain = "hascar998813";
    const std::string withValueKey = XOREncryptionDecryption::Encode(plain, "Y7mmBTfW0");
    const std::string withControlKey = XOREncryptionDecryption::Encode(plain, "aE3Ya6c8o");
    EXPECT_NE(withValueKey, withControlKey);
    EXPECT_EQ(XOREncryptionDecryption::Decode(withValueKey, "Y7mmBTfW0"), plain);
    EXPECT_EQ(XOREncryptionDecryption::Decode(withControlKey, "aE3Ya6c8o"), plain);
    EXPECT_NE(XOREncryptionDecryption::Decode(withValueKey, "aE3Ya6c8o"), plain);
    EXPECT_NE(XOREncryptionDecryption::Decode(withControlKey, "Y7mmBTfW0"), plain);
}

TEST_F(XORScrambler, Helpers) {
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(5, 8), "00000101");
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(255, 8), "11111111");
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(15, 4), "1111");
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(0, 4), "0000");
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(-1, 4), "0000");
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(16, 4), "10000");  // more digits than asked: all of them
    EXPECT_EQ(XOREncryptionDecryption::DecToBinary(3, 0), "11");
    EXPECT_EQ(XOREncryptionDecryption::BinToDec("00000101"), 5);
    EXPECT_EQ(XOREncryptionDecryption::BinToDec("1111"), 15);
    EXPECT_EQ(XOREncryptionDecryption::BinToDec(""), 0);
    EXPECT_EQ(XOREncryptionDecryption::GetB64FromN(0), "3");
    EXPECT_EQ(XOREncryptionDecryption::GetB64FromN(63), "f");
    EXPECT_EQ(XOREncryptionDecryption::GetB64FromN(64), ".");
    EXPECT_EQ(XOREncryptionDecryption::GetB64FromN(65), "");
    EXPECT_EQ(XOREncryptionDecryption::GetB64FromN(-1), "");
    EXPECT_EQ(XOREncryptionDecryption::GetNFromB64('3'), 0);
    EXPECT_EQ(XOREncryptionDecryption::GetNFromB64('.'), 64);
    EXPECT_EQ(XOREncryptionDecryption::GetNFromB64('%'), -1);
}

TEST_F(XORScrambler, TheReleasedAlphabetHas65DistinctPrintableSymbols) {
    const std::string alphabet = XOREncryptionDecryption::_b64();
    EXPECT_EQ(alphabet, XOREncryptionDecryption::RELEASED_ALPHABET);
    ASSERT_EQ(alphabet.size(), 65u);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        EXPECT_GE(alphabet[i], 0x20);
        EXPECT_LE(alphabet[i], 0x7e);
        EXPECT_EQ(alphabet.find(alphabet[i]), i) << "symbol " << alphabet[i] << " twice";
    }
}

TEST_F(XORScrambler, SymbolsOutsideTheAlphabetReadAsZeroGroups) {
    useAlphabet(kBase64);
    // Zero groups give v = 0, and k XOR (0 - L) taken in 8 bits: 'K' ^ 0xFF.
    const std::string zero = XOREncryptionDecryption::Decode("%%", "K");
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(zero[0]), static_cast<unsigned char>('K' ^ 0xFF));
    // The 65th symbol at phase 0 would be group 16: read as 0 too, like an unknown symbol.
    EXPECT_EQ(XOREncryptionDecryption::Decode("=t", "K"), XOREncryptionDecryption::Decode("%t", "K"));
    // Half a character at the end is dropped.
    EXPECT_EQ(XOREncryptionDecryption::Decode("AtA", "K"), "A");
}

TEST_F(XORScrambler, EveryByteRoundTripsBeyondTheContract) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (const std::string key : {"Y7mmBTfW0", "K"}) {
        EXPECT_EQ(XOREncryptionDecryption::Decode(XOREncryptionDecryption::Encode(all, key), key), all);
    }
    EXPECT_EQ(XOREncryptionDecryption::Decode(XOREncryptionDecryption::Encode("abc", ""), ""), "abc");
}

TEST_F(XORScrambler, ABrokenAlphabetSettingWarnsAndUsesTheReleasedOne) {
    nmtest::LogCapture log;
    static int run = 0;  // a bad value is warned about once per process: a new one each run
    useAlphabet("too short " + std::to_string(++run));
    EXPECT_EQ(XOREncryptionDecryption::_b64(), XOREncryptionDecryption::RELEASED_ALPHABET);
    EXPECT_TRUE(log.contains("save.alphabet")) << log.text();
    std::string repeated(kBase64);
    repeated.back() = 'A';  // 65 symbols, one twice
    useAlphabet(repeated);
    EXPECT_EQ(XOREncryptionDecryption::_b64(), XOREncryptionDecryption::RELEASED_ALPHABET);
}

}  // namespace
