#pragma once
// One player car, as the game knows it: its catalogue entry (price, speed rating, score
// multiplier), the tuning of its motion and cockpit, its exhaust tips and its steering wheel. The
// content layer reads each car's tuning file (assets/cars/carN.json) once per boot into the
// records (content/CarRecords.h); the car template, the cockpit's looks, the garage and a quick
// race all read them from here.

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace game {

// What a tuning file sets on the car's CarMover, which is one (the defaults stand for a missing
// key). Speeds in speedometer units, lengths in scene units, angles in degrees.
struct CarTuning {
    // Pulling power, launch speed, and scene units covered per second at speed 1.
    float powerConstant = 1, baseSpeed = 25, speedFactor = 3.23f;
    float baseRpm = 800, maxRpm = 3000;
    float carWidth = 6.2f, frontLength = 17.2f;  // half the car's width; its nose ahead of the origin
    // Body tilt: fore and aft at rest and under the pedals, to the side, and its smoothing.
    float defaultOneEgiklik = 0, oneArkayaYatmaAcisi = 3.15f, yanaYatmaKatsayisiNew = 2, yanaYatmaSmooth = 10;
    float DONME_KATSAYISI = 0.5f;  // turning
    int DONME_SABITI = 0;
    bool hasBlowOff = false;
    float engineVolume = 0.5f, extraPitch = 0, hornPitch = 1;
    float sensH = 6;  // tilt steering's sensitivity
    // Cockpit
    std::string steerWheelAxle = "Y";
    int steerWheelAxleDir = 1;
    std::string needleAxle = "Z";
    int needleAxleDir = 1;
    float analogSpeedIndicatorAngleAtZero = 0, analogSpeedIndicatorAngleAtMax = -270,
          maxAnalogSpeedIndicatorValue = 300;
    float analogRpmIndicatorAngleAtZero = 0, analogRpmIndicatorAngleAtMax = -270,
          maxAnalogRpmIndicatorValue = 8000;
    float rpmFactor = 1;
    float cameraX = -3.8f, cameraY = 11.45f, cameraZMin = 20, cameraZMax = 26;
};

// The cockpit's steering wheel (the tuning file's "steeringWheel" entry). A missing entry gives
// this plain three-spoke wheel.
struct SteeringWheelStyle {
    int spokes = 3;             // 2 (straight across), 3 (and one down) or 4 (an X)
    float diameter = 3.1f;      // scene units, 2..4
    float rimThickness = 0.3f;  // scene units, 0.15..0.5
    bool flatBottom = false;    // a sport wheel with its lower rim cut straight
    glm::vec4 rim{0.07f, 0.07f, 0.075f, 1};
    glm::vec4 spoke{0.10f, 0.10f, 0.105f, 1};
    glm::vec4 marker{0.85f, 0.15f, 0.1f, 1};  // the band at the top that shows the turn
};

struct CarRecord {
    int index = 0;
    std::string name;  // what the tuning file calls the car

    // --- catalogue (Globals' tables) ---
    float speedRating = 0;  // the run state's carSpeed while this car races
    int scoreMultiplier = 0;
    int cost = 0;  // coins; the premium car's is never charged
    bool premium = false;

    // --- from the tuning file ---
    CarTuning tuning;
    std::string engineSound, hornSound;  // clip paths ("sounds/engine0")
    // The backfire's exhaust tips in the car's body space (x to the driver's right, y up, z
    // forward): the first also plays the backfire sound. Never empty once loaded.
    std::vector<glm::vec3> exhaustTips;
    SteeringWheelStyle steeringWheel;
};

// Car number car (0 .. Globals::CAR_COUNT - 1; others are a programmer error). Its catalogue
// entry holds from the start; the rest once the tuning files are loaded.
const CarRecord& carRecord(int car);
// True once every car's tuning has been stored.
bool carRecordsLoaded();
// Stores what the loader read into the record of record.index; the catalogue entry stays the
// table's.
void storeCarRecord(const CarRecord& record);

}  // namespace game
