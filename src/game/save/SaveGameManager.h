#pragma once
// SaveGameManager: the older saved keys, kept as plain text in the storage unit "persistent"
// (preference name "_tavrisk_persistent_" + key). Reads of absent or unparsable values give
// 0 / 0.0 / false / "". No operation forces a disk write, except saveTotalMoney on the new-key path.
//
// Total money and car availability also exist under newer scrambled keys (SecureSaveGameManager);
// playedBefore16() picks, per player, which pair is used. Nothing is ever copied between the two.
// Static only; main thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class SaveGameManager {
  public:
    // Key names. The per-car keys are "car" + car number (decimal) + the suffix: car 3's speed
    // level is "car3_SpeedLevel".
    static constexpr std::string_view MUSIC_VOLUME = "musicVolume";
    static constexpr std::string_view SOUND_VOLUME = "soundVolume";
    static constexpr std::string_view PLAYED_ONCE = "playedOnce";
    static constexpr std::string_view CAR_KEY_PREFIX = "car";
    static constexpr std::string_view SPEED_LEVEL = "_SpeedLevel";
    static constexpr std::string_view HANDLING_LEVEL = "_HandlingLevel";
    static constexpr std::string_view BRAKING_LEVEL = "_BrakingLevel";
    static constexpr std::string_view CUR_COLOR_NO = "_CurColorNo";
    static constexpr std::string_view CUR_WHEEL_NO = "_CurWheelNo";
    static constexpr std::string_view AVAILABLE = "_Available";
    static constexpr std::string_view TOTAL_MONEY = "totalMoney";
    static constexpr std::string_view BEST_SPRINT_SCORE_NORMAL = "bestSprintScoreNormal";
    static constexpr std::string_view STEERING_MODE = "steeringMode";
    static constexpr std::string_view ACCELERATION_MODE = "accelerationMode";
    static constexpr std::string_view LANGUAGE = "language";
    static constexpr std::string_view GRAPHICS_QUALITY = "graphicsQuality";
    // Written by versions before 1.6 only; read here, never written.
    static constexpr std::string_view PLAYED_ONCE_MAIN_MENU = "playedOnceMainMenu";
    static constexpr std::string_view WHATS_NEW_SHOWN_ONCE = "whatsNewShownOnce";
    static constexpr std::string_view TIMES_PLAYED = "mdf64lx20dg";
    static constexpr std::string_view MOTION_EFFECTS = "motionEffects";
    static constexpr std::string_view FIRST_RACE_HINT_SEEN = "firstRaceHintSeen";
    static constexpr std::string_view KEY_BINDINGS = "keyBindings";
    static constexpr std::string_view CAMERA_VIEW = "cameraView";
    static constexpr std::string_view MIRROR = "mirror";

    // "car" + carId + suffix.
    static std::string carKey(int carId, std::string_view suffix);

    // Volumes 0.0 to 1.0 (the sound manager writes 0.75 on the first run). Reads hold a stored value
    // within that range, and a NaN or an infinity reads as 0.0 (logged).
    static void saveMusicVolume(float volume);
    static float getMusicVolume();
    static void saveSoundVolume(float volume);
    static float getSoundVolume();
    static void savePlayedOnce(bool playedOnce);
    static bool getPlayedOnce();

    static void saveSpeedLevelForCar(int carId, int level);
    static int getSpeedLevelForCar(int carId);
    static void saveHandlingLevelForCar(int carId, int level);
    static int getHandlingLevelForCar(int carId);
    static void saveBrakingLevelForCar(int carId, int level);
    static int getBrakingLevelForCar(int carId);
    static void saveCurColorNoForCar(int carId, int colorNo);
    static int getCurColorNoForCar(int carId);
    static void saveCurWheelNoForCar(int carId, int wheelNo);
    static int getCurWheelNoForCar(int carId);

    // Older players: "car" + N + "_Available"; everyone else: the scrambled new key.
    static bool getAvailableForCar(int carId);

    // Total money: a running total of earnings, never spent. Negative money is stored as 0, and a
    // negative stored value reads as 0.
    // Older players: the unit key "totalMoney" (writeToDisk has no effect there); everyone else:
    // the scrambled new key, written to disk when writeToDisk is true.
    static void saveTotalMoney(int money, bool writeToDisk);
    static int getTotalMoney();
    // saveTotalMoney(getTotalMoney() + moneyToAdd, true), the sum held within the int range.
    static void increaseTotalMoney(int moneyToAdd);

    // Reads hold the score at 0 or more; a NaN or an infinity reads as 0.0 (logged).
    static void saveBestSprintScoreNormal(float score);
    static float getBestSprintScoreNormal();
    // "TILT", "TOUCH" or "WHEEL".
    static void saveSteeringMode(std::string_view mode);
    static std::string getSteeringMode();
    // "AUTO" or "MANUAL".
    static void saveAccelerationMode(std::string_view mode);
    static std::string getAccelerationMode();
    // The display language's name.
    static void saveLanguage(std::string_view language);
    static std::string getLanguage();
    // "AUTO", "LOW", "MEDIUM" or "HIGH" (the options' GRAPHICS); "" before it was first chosen.
    static void saveGraphicsQuality(std::string_view quality);
    static std::string getGraphicsQuality();

    static bool getPlayedOnceMainMenu();
    static bool getWhatsNewShownOnce();
    // The migration rule: the player's saved data began under a version before 1.6.
    static bool playedBefore16();

    // Races that have ended; incrementTimesPlayed adds one (held within the int range). Never read
    // as negative.
    static void incrementTimesPlayed();
    static int getTimesPlayed();

    // The motion-effects option: camera shakes and the speed's effects. On when never saved.
    static void saveMotionEffects(bool on);
    static bool getMotionEffects();
    // The race's view, "COCKPIT" or "CHASE"; "" before it was first chosen.
    static void saveCameraView(std::string_view view);
    static std::string getCameraView();
    // The live door mirror of the graphics options. On when never saved.
    static void saveMirror(bool on);
    static bool getMirror();
    // The first race's hint has been shown once on this installation.
    static void saveFirstRaceHintSeen(bool seen);
    static bool getFirstRaceHintSeen();
    // The player's keys for the race's actions (KeyBindings::toText); "" while they are the
    // defaults or were never changed.
    static void saveKeyBindings(std::string_view text);
    static std::string getKeyBindings();
};

}  // namespace game
