// Scrambled pairs: both copies must exist and agree, or the caller's default is read.

#include "game/save/SaveHelper.h"

#include "SaveFixture.h"
#include "game/save/StringEncryptor.h"

namespace {

using game::SaveHelper;
using game::StringEncryptor;

// Values saved through SaveHelper land in the store twice, each copy with its own scrambling of
// name and text, and these tests check the round trip and what a load does once the pair no longer
// matches. Plain calls go through SaveHelper, while store() reaches the raw entries and restart()
// shows what a new session reads. Tests that alter an entry work out its name with StringEncryptor
// first, because the plain name is not in the store. A pair with a missing or disagreeing half
// counts as absent, so the load returns the caller's default.
class SaveHelperTest : public nmtest::SaveFixture {};

TEST_F(SaveHelperTest, AFreshStoreReadsTheCallersDefaults) {
    EXPECT_FALSE(SaveHelper::HasKey("k"));
    EXPECT_EQ(SaveHelper::LoadString("k", "d"), "d");
    EXPECT_EQ(SaveHelper::LoadInt("k", 500), 500);
    EXPECT_EQ(SaveHelper::LoadFloat("k", 1.5f), 1.5f);
    EXPECT_TRUE(SaveHelper::LoadBool("k", true));
}

TEST_F(SaveHelperTest, ValuesRoundTripThroughARestart) {
    SaveHelper::SaveString("s", "hello");
    SaveHelper::SaveInt("i", -20);
    SaveHelper::SaveFloat("f", 0.75f);
    SaveHelper::SaveBool("b", true);
    restart();
    EXPECT_TRUE(SaveHelper::HasKey("s"));
    EXPECT_EQ(SaveHelper::LoadString("s", ""), "hello");
    EXPECT_EQ(SaveHelper::LoadInt("i", 0), -20);
    EXPECT_EQ(SaveHelper::LoadFloat("f", 0.0f), 0.75f);
    EXPECT_TRUE(SaveHelper::LoadBool("b", false));
}

TEST_F(SaveHelperTest, BothCopiesAreStoredUnderScrambledNames) {
    SaveHelper::SaveInt("aaavvvdddeee", 500);
    // Pinned with the released keys and alphabet: the very entries a player's store holds.
    EXPECT_EQ(store().getString("bnXftoGVOiGs36kJYiUdY64j"), "Ho4hcC");
    EXPECT_EQ(store().getString("3pG9Y6kqR1UAt1ldtLv9RpXf"), "Yi8e3B");
    // EncryptStr scrambles both the name and the text of the first copy, and EncryptStrControl
    // does both for the control copy, so one plain key leads to two unrelated-looking entries.
    EXPECT_EQ(store().getString(StringEncryptor::EncryptStr("aaavvvdddeee")),
              StringEncryptor::EncryptStr("500"));
    EXPECT_EQ(store().getString(StringEncryptor::EncryptStrControl("aaavvvdddeee")),
              StringEncryptor::EncryptStrControl("500"));
    EXPECT_FALSE(store().hasKey("aaavvvdddeee"));
}

TEST_F(SaveHelperTest, TextsOfEachType) {
    SaveHelper::SaveBool("b", false);
    SaveHelper::SaveFloat("f", 12345.0f);
    SaveHelper::SaveInt("i", 7);
    // Every type is stored as text, so LoadString can show the exact form: a flag has a capital
    // first letter and a whole float has no decimal part.
    EXPECT_EQ(SaveHelper::LoadString("b", ""), "False");
    EXPECT_EQ(SaveHelper::LoadString("f", ""), "12345");
    EXPECT_EQ(SaveHelper::LoadString("i", ""), "7");
}

TEST_F(SaveHelperTest, AFloatWithADecimalCommaFromAnOlderVersionIsRead) {
    SaveHelper::SaveString("volume", "0,75");
    EXPECT_EQ(SaveHelper::LoadFloat("volume", 0.0f), 0.75f);
    // Saving again writes the point form, so the comma text lasts only until the next save of that
    // key.
    SaveHelper::SaveFloat("volume", 0.5f);
    EXPECT_EQ(SaveHelper::LoadString("volume", ""), "0.5");
}

TEST_F(SaveHelperTest, TextsThatDoNotParseReadTheDefault) {
    SaveHelper::SaveString("k", "many");
    // HasKey asks only whether the two copies agree, not whether the text suits a type: "many" is
    // present, yet it is no number or flag.
    EXPECT_TRUE(SaveHelper::HasKey("k"));
    EXPECT_EQ(SaveHelper::LoadInt("k", 3), 3);
    EXPECT_EQ(SaveHelper::LoadFloat("k", 2.5f), 2.5f);
    EXPECT_TRUE(SaveHelper::LoadBool("k", true));
    SaveHelper::SaveString("k", "TRUE");
    EXPECT_TRUE(SaveHelper::LoadBool("k", false));
}

TEST_F(SaveHelperTest, AnAlteredCopyIsRejectedAndANewWriteRestoresBoth) {
    SaveHelper::SaveInt("aaavvvdddeee", 1000);
    const std::string valueName = StringEncryptor::EncryptStr("aaavvvdddeee");
    const std::string controlName = StringEncryptor::EncryptStrControl("aaavvvdddeee");

    // A player writes a bigger cash into the first copy, scrambled correctly even.
    store().setString(valueName, StringEncryptor::EncryptStr("999999"));
    // The first copy now unscrambles to 999999 while the control copy still says 1000. Neither is
    // preferred; the key reads as absent.
    EXPECT_FALSE(SaveHelper::HasKey("aaavvvdddeee"));
    EXPECT_EQ(SaveHelper::LoadInt("aaavvvdddeee", 500), 500);
    restart();  // and it stays rejected on disk
    EXPECT_EQ(SaveHelper::LoadInt("aaavvvdddeee", 500), 500);

    // A save writes both copies, so the pair agrees again without deleting anything first.
    SaveHelper::SaveInt("aaavvvdddeee", 1200);
    EXPECT_EQ(SaveHelper::LoadInt("aaavvvdddeee", 500), 1200);

    // Altering the control copy, or a single symbol, or swapping the copies: rejected too.
    std::string control = store().getString(controlName);
    // Picks a symbol that is sure to differ from the present one. A fixed 'R' would change nothing
    // in a text that already starts with 'R'.
    control[0] = control[0] == 'R' ? 'Z' : 'R';
    store().setString(controlName, control);
    EXPECT_EQ(SaveHelper::LoadInt("aaavvvdddeee", 500), 500);
    // Makes the pair valid again, so that the swap below is the only thing wrong with it.
    SaveHelper::SaveInt("aaavvvdddeee", 1200);
    const std::string value = store().getString(valueName);
    store().setString(valueName, store().getString(controlName));
    store().setString(controlName, value);
    EXPECT_EQ(SaveHelper::LoadInt("aaavvvdddeee", 500), 500);
}

TEST_F(SaveHelperTest, ADeletedCopyIsRejected) {
    SaveHelper::SaveBool("hascar998813", true);
    store().deleteKey(StringEncryptor::EncryptStrControl("hascar998813"));
    EXPECT_FALSE(SaveHelper::HasKey("hascar998813"));
    EXPECT_FALSE(SaveHelper::LoadBool("hascar998813", false));
    // Restores both copies, so the next check is about the first copy missing alone.
    SaveHelper::SaveBool("hascar998813", true);
    store().deleteKey(StringEncryptor::EncryptStr("hascar998813"));
    EXPECT_FALSE(SaveHelper::LoadBool("hascar998813", false));
    SaveHelper::SaveBool("hascar998813", true);
    EXPECT_TRUE(SaveHelper::LoadBool("hascar998813", false));
}

TEST_F(SaveHelperTest, WriteToDiscWritesAtOnce) {
    SaveHelper::SaveInt("i", 1);
    EXPECT_TRUE(store().hasPendingChanges());
    SaveHelper::WriteToDisc();
    EXPECT_FALSE(store().hasPendingChanges());
}

TEST_F(SaveHelperTest, DeleteAllKeysEmptiesTheStore) {
    SaveHelper::SaveInt("i", 1);
    // This entry is put in directly, outside the scrambled pairs, to show that the wipe covers the
    // whole store and not just the keys saved through SaveHelper.
    store().setString("_tavrisk_persistent_a", "5");
    SaveHelper::DeleteAllKeys();
    EXPECT_FALSE(SaveHelper::HasKey("i"));
    EXPECT_FALSE(store().hasKey("_tavrisk_persistent_a"));
    restart();
    EXPECT_FALSE(SaveHelper::HasKey("i"));
}

}  // namespace
