#pragma once
// SecureSaveGameManager: the newer saved keys, each kept by SaveHelper as two scrambled copies
// that must agree; a missing or altered copy reads as the default. The operations that take
// writeToDisk write the store to disk afterwards when it is true (cash, total money, car and level
// ownership: every caller passes true). The mirrors in Globals are kept by the callers.
// Static only; main thread only.

#include <string>
#include <string_view>

namespace game {

class SecureSaveGameManager {
  public:
    // Key names (before scrambling).
    static constexpr std::string_view TOTAL_COINS = "aaavvvdddeee";  // default 500
    static constexpr std::string_view TOTAL_MONEY_NEW = "a4rb67nh12p0";
    // "tf2" + car number + "qw52v504sdfr".
    static constexpr std::string_view AVAILABLE_NEW_PREFIX = "tf2";
    static constexpr std::string_view AVAILABLE_NEW = "qw52v504sdfr";
    // "hascar99881" + car number (0 to 6).
    static constexpr std::string_view HAS_CAR = "hascar99881";
    // Ownership flags of an older version, for cars 1, 2, 3 and 4.
    static constexpr std::string_view HAS_CAR_2 = "3567771sssss";
    static constexpr std::string_view HAS_CAR_3 = "3454541ssssa";
    static constexpr std::string_view HAS_CAR_4 = "3454541sffgd";
    static constexpr std::string_view HAS_CAR_5 = "3454gssv2222";
    static constexpr std::string_view HAS_LEVEL_1 = "3567455bbbbf";  // SUBURB unlocked by a video
    static constexpr std::string_view HAS_LEVEL_3 = "35600021aamn";  // FOREST bought
    static constexpr std::string_view INSTALLED_AFTER_160 = "hj66634fdnn9";
    static constexpr std::string_view AGREEMENT = "5653agreefaa";
    static constexpr std::string_view WILL_AUTH_GOOGLE = "1133dfvy6dzx";  // default true
    static constexpr std::string_view RATED_APP = "g56hh3djsvb1";

    static constexpr int DEFAULT_TOTAL_COINS = 500;

    static std::string availableNewKey(int carId);
    static std::string hasCarKey(int carIndex);

    // Cash, stored as given; cash and total money never read as negative (a stored negative reads as
    // 0, logged).
    static void saveTotalCoins(int money, bool writeToDisk);
    static int getTotalCoins();
    static void saveTotalMoneyNew(int money, bool writeToDisk);
    static int getTotalMoneyNew();
    static bool getAvailableForCarNew(int carId);
    static void saveHasCar(int carIndex, bool has, bool writeToDisk);
    static bool getHasCar(int carIndex);
    static bool getHasCar2();
    static bool getHasCar3();
    static bool getHasCar4();
    static bool getHasCar5();
    static void saveHasLevel1(bool has, bool writeToDisk);
    static bool getHasLevel1();
    static void saveHasLevel3(bool has, bool writeToDisk);
    static bool getHasLevel3();
    static void saveInstalledAfter160(bool installedAfter160);
    static bool getInstalledAfter160();
    static void saveAgreement(bool agreement);
    static bool getAgreement();
    static void saveWillAuthGoogle(bool willAuth);
    static bool getWillAuthGoogle();
    static void saveRatedApp(bool rated);
    static bool getRatedApp();
};

}  // namespace game
