/*
 * Gives the game's protected values, such as coins, total money, owned cars and levels, their key
 * names and defaults on top of SaveHelper's paired copies. A getter falls back to its default when
 * the pair is missing or disagrees, and the two money reads are also held at 0 or more. Savers
 * that take writeToDisk change the store first and then ask for the disk write; the others leave
 * the timing to the store.
 */
#include "game/save/SecureSaveGameManager.h"

#include "game/save/CheckedValues.h"  // cash and money never read as negative
#include "game/save/SaveHelper.h"     // the scrambled pairs

namespace game {

namespace {

// Has to run after the value is saved, or the disk write it asks for could miss that value.
void writeIfAsked(bool writeToDisk) {
    if (writeToDisk) SaveHelper::WriteToDisc();
}

}  // namespace

// The car number sits between two fixed parts, unlike hasCarKey, where it comes last.
std::string SecureSaveGameManager::availableNewKey(int carId) {
    std::string key(AVAILABLE_NEW_PREFIX);
    key += std::to_string(carId);
    key += AVAILABLE_NEW;
    return key;
}

std::string SecureSaveGameManager::hasCarKey(int carIndex) {
    std::string key(HAS_CAR);
    key += std::to_string(carIndex);
    return key;
}

// Stores the amount as given; a negative one is kept and reads back as 0 through getTotalCoins.
void SecureSaveGameManager::saveTotalCoins(int money, bool writeToDisk) {
    SaveHelper::SaveInt(TOTAL_COINS, money);
    writeIfAsked(writeToDisk);
}
int SecureSaveGameManager::getTotalCoins() {
    // The default stands in for a missing or mismatched pair only. A player who has spent
    // everything has a valid stored 0 and keeps it.
    return checkedAtLeast(TOTAL_COINS, SaveHelper::LoadInt(TOTAL_COINS, DEFAULT_TOTAL_COINS), 0);
}

void SecureSaveGameManager::saveTotalMoneyNew(int money, bool writeToDisk) {
    SaveHelper::SaveInt(TOTAL_MONEY_NEW, money);
    writeIfAsked(writeToDisk);
}
// Damage and a new player look alike here: both give 0.
int SecureSaveGameManager::getTotalMoneyNew() {
    return checkedAtLeast(TOTAL_MONEY_NEW, SaveHelper::LoadInt(TOTAL_MONEY_NEW, 0), 0);
}

bool SecureSaveGameManager::getAvailableForCarNew(int carId) {
    return SaveHelper::LoadBool(availableNewKey(carId), false);
}

void SecureSaveGameManager::saveHasCar(int carIndex, bool has, bool writeToDisk) {
    SaveHelper::SaveBool(hasCarKey(carIndex), has);
    writeIfAsked(writeToDisk);
}
bool SecureSaveGameManager::getHasCar(int carIndex) {
    return SaveHelper::LoadBool(hasCarKey(carIndex), false);
}

// This getter and the three below read by fixed key constants instead of building the name with
// hasCarKey.
bool SecureSaveGameManager::getHasCar2() {
    return SaveHelper::LoadBool(HAS_CAR_2, false);
}
bool SecureSaveGameManager::getHasCar3() {
    return SaveHelper::LoadBool(HAS_CAR_3, false);
}
bool SecureSaveGameManager::getHasCar4() {
    return SaveHelper::LoadBool(HAS_CAR_4, false);
}
bool SecureSaveGameManager::getHasCar5() {
    return SaveHelper::LoadBool(HAS_CAR_5, false);
}

void SecureSaveGameManager::saveHasLevel1(bool has, bool writeToDisk) {
    SaveHelper::SaveBool(HAS_LEVEL_1, has);
    writeIfAsked(writeToDisk);
}
bool SecureSaveGameManager::getHasLevel1() {
    return SaveHelper::LoadBool(HAS_LEVEL_1, false);
}

void SecureSaveGameManager::saveHasLevel3(bool has, bool writeToDisk) {
    SaveHelper::SaveBool(HAS_LEVEL_3, has);
    writeIfAsked(writeToDisk);
}
bool SecureSaveGameManager::getHasLevel3() {
    return SaveHelper::LoadBool(HAS_LEVEL_3, false);
}

// Takes no writeToDisk, so a caller that needs the flag on disk at once must ask SaveHelper for
// it; the savers below are alike.
void SecureSaveGameManager::saveInstalledAfter160(bool installedAfter160) {
    SaveHelper::SaveBool(INSTALLED_AFTER_160, installedAfter160);
}
bool SecureSaveGameManager::getInstalledAfter160() {
    return SaveHelper::LoadBool(INSTALLED_AFTER_160, false);
}

void SecureSaveGameManager::saveAgreement(bool agreement) {
    SaveHelper::SaveBool(AGREEMENT, agreement);
}
bool SecureSaveGameManager::getAgreement() {
    return SaveHelper::LoadBool(AGREEMENT, false);
}

void SecureSaveGameManager::saveWillAuthGoogle(bool willAuth) {
    SaveHelper::SaveBool(WILL_AUTH_GOOGLE, willAuth);
}
bool SecureSaveGameManager::getWillAuthGoogle() {
    // The one flag here that defaults to true: until a false has been saved and both its copies
    // agree, the answer is yes.
    return SaveHelper::LoadBool(WILL_AUTH_GOOGLE, true);
}

void SecureSaveGameManager::saveRatedApp(bool rated) {
    SaveHelper::SaveBool(RATED_APP, rated);
}
bool SecureSaveGameManager::getRatedApp() {
    return SaveHelper::LoadBool(RATED_APP, false);
}

}  // namespace game
