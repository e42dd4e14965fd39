#pragma once
// Process-wide values shared by boot, menu and race. Never saved themselves: the mirrors
// (totalCoins, hasCar, hasLevel1, hasLevel3, motionEffects, cameraView) are written together with
// their saved keys.

#include <array>

namespace game {

struct Globals {
    static constexpr int CAR_COUNT = 7;
    static constexpr int PREMIUM_CAR_INDEX = 4;

    // The catalogue, indexed by car number; the game reads it through each car's record
    // (game/vehicle/CarRecord.h). Table order is not performance order.
    static constexpr std::array<float, CAR_COUNT> carSpeeds{95, 115, 135, 145, 155, 150, 165};
    static constexpr std::array<int, CAR_COUNT> scoreMultipliers{10, 15, 20, 25, 30, 25, 30};
    static constexpr std::array<int, CAR_COUNT> carCosts{0, 7500, 15000, 25000, 999999, 40000, 75000};

    static inline int totalCoins = 0;
    static inline std::array<bool, CAR_COUNT> hasCar{true, false, false, false, true, false, false};
    static inline bool hasLevel1 = false;
    static inline bool hasLevel2 = true;
    static inline bool hasLevel3 = false;
    static inline int selectedCar = 0;
    static inline bool trafficWarmedUp = false;
    static inline bool openedMainMenu = false;
    // The motion-effects option (camera shakes, the speed's field of view, streaks and vibration);
    // mirror of the saved key, loaded at boot, on by default.
    static inline bool motionEffects = true;
    // The race's view: from the driver's seat, or the chase view behind and above the car; mirror
    // of the saved key, loaded at boot, the cockpit by default.
    enum class CameraView { COCKPIT, CHASE };
    static inline CameraView cameraView = CameraView::COCKPIT;
};

}  // namespace game
