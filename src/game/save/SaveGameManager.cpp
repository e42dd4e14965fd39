/*
 * Reads and writes the player's plain-text settings, car setup and progress in one storage unit,
 * with a fresh lookup on each call and no cached copy. Total money and car availability are the
 * exception: playedBefore16 is asked each time and sends the call either to this unit or to
 * SecureSaveGameManager. Volumes, the sprint score, money and the play count are held in range
 * when read, while other values come back as the unit gives them.
 */
#include "game/save/SaveGameManager.h"

#include <limits>

#include "game/save/CheckedValues.h"          // saved numbers held in their ranges
#include "game/save/Counters.h"               // sums that do not wrap
#include "game/save/SecureSaveGameManager.h"  // the new keys of the migration pairs
#include "game/save/StorageUnit.h"            // the unit the old keys live in
#include "game/save/qnStorage.h"              // which unit that is

namespace game {

namespace {

StorageUnit& unit() {
    return qnStorage::persistent();
}

// The same key picks the value and names it in the log. A stored 1.7 reads as 1.0, -0.2 as 0.0 and
// a NaN as 0.0.
float checkedVolume(std::string_view key) {
    return checkedFloat(key, unit().GetFloat(key), 0.0f, 1.0f, 0.0f);
}

}  // namespace

// carId goes in as given, without a range check, so each number has its own set of entries.
// Changing the prefix or a suffix would leave the values already saved under the old name unread.
std::string SaveGameManager::carKey(int carId, std::string_view suffix) {
    std::string key(CAR_KEY_PREFIX);
    key += std::to_string(carId);
    key += suffix;
    return key;
}

void SaveGameManager::saveMusicVolume(float volume) {
    unit().Set(MUSIC_VOLUME, volume, true);
}
float SaveGameManager::getMusicVolume() {
    return checkedVolume(MUSIC_VOLUME);
}
void SaveGameManager::saveSoundVolume(float volume) {
    unit().Set(SOUND_VOLUME, volume, true);
}
float SaveGameManager::getSoundVolume() {
    return checkedVolume(SOUND_VOLUME);
}
void SaveGameManager::savePlayedOnce(bool playedOnce) {
    unit().Set(PLAYED_ONCE, playedOnce, true);
}
bool SaveGameManager::getPlayedOnce() {
    return unit().GetBool(PLAYED_ONCE);
}

void SaveGameManager::saveSpeedLevelForCar(int carId, int level) {
    unit().Set(carKey(carId, SPEED_LEVEL), level, true);
}
// An absent level reads as 0, the same as a stored 0. No range is applied here or in the other
// per-car getters, so limits are the caller's to keep.
int SaveGameManager::getSpeedLevelForCar(int carId) {
    return unit().GetInt(carKey(carId, SPEED_LEVEL));
}

void SaveGameManager::saveHandlingLevelForCar(int carId, int level) {
    unit().Set(carKey(carId, HANDLING_LEVEL), level, true);
}
int SaveGameManager::getHandlingLevelForCar(int carId) {
    return unit().GetInt(carKey(carId, HANDLING_LEVEL));
}

void SaveGameManager::saveBrakingLevelForCar(int carId, int level) {
    unit().Set(carKey(carId, BRAKING_LEVEL), level, true);
}
int SaveGameManager::getBrakingLevelForCar(int carId) {
    return unit().GetInt(carKey(carId, BRAKING_LEVEL));
}

void SaveGameManager::saveCurColorNoForCar(int carId, int colorNo) {
    unit().Set(carKey(carId, CUR_COLOR_NO), colorNo, true);
}
// Color 0 is also what a car without a saved choice gives; the wheel number below behaves the same
// way.
int SaveGameManager::getCurColorNoForCar(int carId) {
    return unit().GetInt(carKey(carId, CUR_COLOR_NO));
}

void SaveGameManager::saveCurWheelNoForCar(int carId, int wheelNo) {
    unit().Set(carKey(carId, CUR_WHEEL_NO), wheelNo, true);
}
int SaveGameManager::getCurWheelNoForCar(int carId) {
    return unit().GetInt(carKey(carId, CUR_WHEEL_NO));
}

// Only the pair chosen by playedBefore16 is consulted. A car marked available under the other key
// does not count, and there is no fallback from one to the other.
bool SaveGameManager::getAvailableForCar(int carId) {
    if (playedBefore16()) return unit().GetBool(carKey(carId, AVAILABLE));
    return SecureSaveGameManager::getAvailableForCarNew(carId);
}

void SaveGameManager::saveTotalMoney(int money, bool writeToDisk) {
    // Done before the branch so that both the old and the new key get a value of 0 or more.
    if (money < 0) money = 0;
    // Must make the same choice as getTotalMoney. If the two differed, money would be saved under
    // one key and read from the other, and increaseTotalMoney would keep adding to a stale total.
    if (!playedBefore16()) {
        SecureSaveGameManager::saveTotalMoneyNew(money, writeToDisk);
    } else {
        unit().Set(TOTAL_MONEY, money, true);
    }
}

int SaveGameManager::getTotalMoney() {
    if (playedBefore16()) return checkedAtLeast(TOTAL_MONEY, unit().GetInt(TOTAL_MONEY), 0);
    return SecureSaveGameManager::getTotalMoneyNew();
}

// Reads, adds and saves in one step. With 2147483600 saved, adding 100 gives 2147483647 rather
// than a negative number; with 50 saved, adding -80 gives -30, which saveTotalMoney stores as 0.
void SaveGameManager::increaseTotalMoney(int moneyToAdd) {
    saveTotalMoney(saturatingAdd(getTotalMoney(), moneyToAdd), true);
}

// Stores the score as given, whether or not it beats the old one; comparing is up to the caller,
// and the range is applied on reading.
void SaveGameManager::saveBestSprintScoreNormal(float score) {
    unit().Set(BEST_SPRINT_SCORE_NORMAL, score, true);
}
float SaveGameManager::getBestSprintScoreNormal() {
    // A NaN would never be beaten (no score compares greater), so it reads as no best score.
    return checkedFloat(BEST_SPRINT_SCORE_NORMAL, unit().GetFloat(BEST_SPRINT_SCORE_NORMAL), 0.0f,
                        std::numeric_limits<float>::max(), 0.0f);
}

void SaveGameManager::saveSteeringMode(std::string_view mode) {
    unit().Set(STEERING_MODE, mode, true);
}
// Gives back the stored text without matching it against the known modes, so the caller must
// handle an empty or unknown text. The quality, acceleration, language and camera getters work the
// same way.
std::string SaveGameManager::getSteeringMode() {
    return unit().GetString(STEERING_MODE);
}

void SaveGameManager::saveGraphicsQuality(std::string_view quality) {
    unit().Set(GRAPHICS_QUALITY, quality, true);
}
std::string SaveGameManager::getGraphicsQuality() {
    return unit().GetString(GRAPHICS_QUALITY);
}

void SaveGameManager::saveAccelerationMode(std::string_view mode) {
    unit().Set(ACCELERATION_MODE, mode, true);
}
std::string SaveGameManager::getAccelerationMode() {
    return unit().GetString(ACCELERATION_MODE);
}

void SaveGameManager::saveLanguage(std::string_view language) {
    unit().Set(LANGUAGE, language, true);
}
std::string SaveGameManager::getLanguage() {
    return unit().GetString(LANGUAGE);
}

bool SaveGameManager::getPlayedOnceMainMenu() {
    return unit().GetBool(PLAYED_ONCE_MAIN_MENU);
}
bool SaveGameManager::getWhatsNewShownOnce() {
    return unit().GetBool(WHATS_NEW_SHOWN_ONCE);
}

// Either flag is enough. No method here writes them, which keeps the answer steady from call to
// call; setting one later would switch the player to the other pair of keys, and the money saved
// so far would seem to vanish.
bool SaveGameManager::playedBefore16() {
    return getWhatsNewShownOnce() || getPlayedOnceMainMenu();
}

// The read is already held at 0 or more, so a stored -3 counts as 0 and the next call writes 1.
void SaveGameManager::incrementTimesPlayed() {
    unit().Set(TIMES_PLAYED, saturatingAdd(getTimesPlayed(), 1), true);
}
int SaveGameManager::getTimesPlayed() {
    return checkedAtLeast(TIMES_PLAYED, unit().GetInt(TIMES_PLAYED), 0);
}

void SaveGameManager::saveMotionEffects(bool on) {
    unit().Set(MOTION_EFFECTS, on, true);
}
bool SaveGameManager::getMotionEffects() {
    // Absent: on, as a new player finds the game. A stored text that is no bool reads as false
    // through GetBool, which is the comfortable side to err on.
    return unit().Has(MOTION_EFFECTS) ? unit().GetBool(MOTION_EFFECTS) : true;
}

void SaveGameManager::saveKeyBindings(std::string_view text) {
    unit().Set(KEY_BINDINGS, text, true);
}
std::string SaveGameManager::getKeyBindings() {
    return unit().GetString(KEY_BINDINGS);
}

void SaveGameManager::saveCameraView(std::string_view view) {
    unit().Set(CAMERA_VIEW, view, true);
}
std::string SaveGameManager::getCameraView() {
    return unit().GetString(CAMERA_VIEW);
}

void SaveGameManager::saveMirror(bool on) {
    unit().Set(MIRROR, on, true);
}
bool SaveGameManager::getMirror() {
    // GetBool alone gives false both for a missing entry and for a stored false; Has tells them
    // apart, so a player who turned the mirror off keeps it off.
    return unit().Has(MIRROR) ? unit().GetBool(MIRROR) : true;
}

void SaveGameManager::saveFirstRaceHintSeen(bool seen) {
    unit().Set(FIRST_RACE_HINT_SEEN, seen, true);
}
bool SaveGameManager::getFirstRaceHintSeen() {
    return unit().GetBool(FIRST_RACE_HINT_SEEN);
}

}  // namespace game
