// The two keys: released values in code and in assets/settings.json, read from the settings.

#include "game/save/StringEncryptor.h"

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "game/save/XOREncryptionDecryption.h"
#include "support/LogCapture.h"

namespace {

using game::StringEncryptor;
using game::XOREncryptionDecryption;

// These tests settle where the two scrambling keys come from and that a text opens only with the
// key it was scrambled with. ValueKey() and ControlKey() read engine::Settings and fall back to
// the released constants when a setting is absent, malformed or the same for both. The settings
// are one instance shared by the whole process, so they are cleared before and after each test; a
// key left behind would change the scrambling in later ones.
class StringEncryptorTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Settings::instance().clear(); }
    void TearDown() override { engine::Settings::instance().clear(); }
};

TEST_F(StringEncryptorTest, TheAssetSettingsHoldTheReleasedValues) {
    // The asset file and the constants have to agree, because entries scrambled with one set of
    // keys cannot be found or read with another.
    ASSERT_TRUE(engine::Settings::instance().mergeFile(NM_SOURCE_ASSET_DIR "/settings.json"));
    const auto& settings = engine::Settings::instance();
    EXPECT_EQ(settings.getString("save.valueKey"), StringEncryptor::RELEASED_VALUE_KEY);
    EXPECT_EQ(settings.getString("save.controlKey"), StringEncryptor::RELEASED_CONTROL_KEY);
    EXPECT_EQ(settings.getString("save.alphabet"), XOREncryptionDecryption::RELEASED_ALPHABET);
}

TEST_F(StringEncryptorTest, WithoutSettingsTheReleasedKeysAreUsed) {
    EXPECT_EQ(StringEncryptor::ValueKey(), "Y7mmBTfW0");
    EXPECT_EQ(StringEncryptor::ControlKey(), "aE3Ya6c8o");
    // Fixed results for both keys. A change to a key, the alphabet or the scrambling fails here,
    // and it would also make existing saves unreadable.
    EXPECT_EQ(StringEncryptor::EncryptStr("True"), "tCUeRn4j");
    EXPECT_EQ(StringEncryptor::EncryptStrControl("True"), "O-UhbPUd");
}

TEST_F(StringEncryptorTest, EachCopyUnscramblesWithItsOwnKeyOnly) {
    const std::string plain = "aaavvvdddeee";
    EXPECT_NE(StringEncryptor::EncryptStr(plain), StringEncryptor::EncryptStrControl(plain));
    EXPECT_EQ(StringEncryptor::DecryptStr(StringEncryptor::EncryptStr(plain)), plain);
    EXPECT_EQ(StringEncryptor::DecryptStrControl(StringEncryptor::EncryptStrControl(plain)), plain);
    // Unscrambling with the other key does not give the plain text back, which is why two swapped
    // copies do not pass as a valid pair.
    EXPECT_NE(StringEncryptor::DecryptStrControl(StringEncryptor::EncryptStr(plain)), plain);
    EXPECT_NE(StringEncryptor::DecryptStr(StringEncryptor::EncryptStrControl(plain)), plain);
}

TEST_F(StringEncryptorTest, KeysComeFromTheSettings) {
    // Both keys have nine characters, like the released ones, and differ from each other, so they
    // are accepted.
    engine::Settings::instance().set("save.valueKey", "abcdefghi");
    engine::Settings::instance().set("save.controlKey", "123456789");
    EXPECT_EQ(StringEncryptor::EncryptStr("True"), XOREncryptionDecryption::Encode("True", "abcdefghi"));
    EXPECT_EQ(StringEncryptor::EncryptStrControl("True"),
              XOREncryptionDecryption::Encode("True", "123456789"));
}

TEST_F(StringEncryptorTest, KeysOutsideTheirFormWarnAndFallBack) {
    nmtest::LogCapture log;
    // A bad value is warned about once per process: each run of this test brings new ones.
    static int run = 0;
    // The first run uses "short1" and "has space1", a repeated run in the same process "short2"
    // and "has space2".
    ++run;
    engine::Settings::instance().set("save.valueKey", "short" + std::to_string(run));
    engine::Settings::instance().set("save.controlKey", "has space" + std::to_string(run));
    EXPECT_EQ(StringEncryptor::ValueKey(), StringEncryptor::RELEASED_VALUE_KEY);
    EXPECT_EQ(StringEncryptor::ControlKey(), StringEncryptor::RELEASED_CONTROL_KEY);
    EXPECT_TRUE(log.contains("save.valueKey")) << log.text();
    EXPECT_TRUE(log.contains("save.controlKey")) << log.text();

    // Each key has an acceptable form by itself, but equal keys would make the two copies
    // identical. Both fall back, not just one.
    engine::Settings::instance().set("save.valueKey", "sameSame1");
    engine::Settings::instance().set("save.controlKey", "sameSame1");
    EXPECT_EQ(StringEncryptor::ValueKey(), StringEncryptor::RELEASED_VALUE_KEY);
    EXPECT_EQ(StringEncryptor::ControlKey(), StringEncryptor::RELEASED_CONTROL_KEY);
}

}  // namespace
