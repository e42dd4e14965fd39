/*
 * Turns each car's JSON tuning file into a game::CarRecord and hands it to the game's record
 * store. loadCarRecords walks the car indices, readCarRecord parses one file and fills the record
 * through the helpers, and loadedCarRecord runs that load on demand before a lookup. The tuning
 * has to be read before the exhaust tips, whose limits depend on the clamped carWidth. A file that
 * cannot be parsed or is no object throws there, while a bad exhaust or steeringWheel entry logs a
 * warning and falls back.
 */
#include "content/CarRecords.h"

#include <algorithm>
#include <string_view>

#include <spdlog/spdlog.h>
#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "content/ContentPaths.h"
#include "engine/core/Engine.h"  // FatalError
#include "engine/core/Json.h"
#include "game/race/Globals.h"  // CAR_COUNT

namespace content {

namespace {

using nlohmann::json;

// A value of another type counts as absent: it gives the fallback without a warning.
std::string readText(const json& j, const char* key, const std::string& fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The tuning file's numbers and their legal ranges.
struct TuningNumber {
    const char* key;
    // A pointer to member lets one loop in tuningOf fill all these fields; it fits float members
    // only, so the int, bool and string settings are read separately.
    float game::CarTuning::*field;
    float lo, hi;
};

using T = game::CarTuning;
// cameraZMax has no row because its lower limit is another field's value.
constexpr TuningNumber TUNING_NUMBERS[] = {
    {"powerConstant", &T::powerConstant, 0.1f, 10},
    {"baseSpeed", &T::baseSpeed, 0, 100},
    {"speedFactor", &T::speedFactor, 0.1f, 20},
    {"baseRpm", &T::baseRpm, 0, 20000},
    {"maxRpm", &T::maxRpm, 100, 50000},
    {"carWidth", &T::carWidth, 1, 20},
    {"frontLength", &T::frontLength, 1, 50},
    {"defaultOneEgiklik", &T::defaultOneEgiklik, -20, 20},
    {"oneArkayaYatmaAcisi", &T::oneArkayaYatmaAcisi, -20, 20},
    {"yanaYatmaKatsayisiNew", &T::yanaYatmaKatsayisiNew, -20, 20},
    {"yanaYatmaSmooth", &T::yanaYatmaSmooth, 0, 100},
    {"DONME_KATSAYISI", &T::DONME_KATSAYISI, -20, 20},
    {"engineVolume", &T::engineVolume, 0, 1},
    {"extraPitch", &T::extraPitch, -0.9f, 2},
    {"hornPitch", &T::hornPitch, 0.1f, 3},
    {"sensH", &T::sensH, 0.1f, 50},
    {"analogSpeedIndicatorAngleAtZero", &T::analogSpeedIndicatorAngleAtZero, -360, 360},
    {"analogSpeedIndicatorAngleAtMax", &T::analogSpeedIndicatorAngleAtMax, -360, 360},
    {"maxAnalogSpeedIndicatorValue", &T::maxAnalogSpeedIndicatorValue, 1, 1000},
    {"analogRpmIndicatorAngleAtZero", &T::analogRpmIndicatorAngleAtZero, -360, 360},
    {"analogRpmIndicatorAngleAtMax", &T::analogRpmIndicatorAngleAtMax, -360, 360},
    {"maxAnalogRpmIndicatorValue", &T::maxAnalogRpmIndicatorValue, 1, 50000},
    {"rpmFactor", &T::rpmFactor, 0, 10},
    {"cameraX", &T::cameraX, -20, 20},
    {"cameraY", &T::cameraY, 0, 50},
    {"cameraZMin", &T::cameraZMin, -50, 100},
};

// Starts from a default CarTuning and passes each field's present value as the fallback, so the
// defaults live in that struct and not here.
game::CarTuning tuningOf(const json& j, const std::string& at) {
    game::CarTuning t;
    for (const TuningNumber& n : TUNING_NUMBERS)
        t.*n.field = engine::readClampedNumber(j, n.key, t.*n.field, n.lo, n.hi, at);
    // The camera's range ends at or beyond its start.
    t.cameraZMax = engine::readClampedNumber(j, "cameraZMax", t.cameraZMax, t.cameraZMin, 100, at);
    // Integers go through the float reader and the cast then drops the fraction, so 2.7 becomes 2
    // and -0.5 becomes 0.
    auto whole = [&](const char* key, int fallback, int lo, int hi) {
        return static_cast<int>(engine::readClampedNumber(
            j, key, static_cast<float>(fallback), static_cast<float>(lo), static_cast<float>(hi), at));
    };
    t.DONME_SABITI = whole("DONME_SABITI", t.DONME_SABITI, -10, 10);
    t.steerWheelAxleDir = whole("steerWheelAxleDir", t.steerWheelAxleDir, -1, 1);
    t.needleAxleDir = whole("needleAxleDir", t.needleAxleDir, -1, 1);
    // Only a JSON true or false counts; a number such as 1 leaves the default in place.
    if (auto it = j.find("hasBlowOff"); it != j.end() && it->is_boolean()) t.hasBlowOff = it->get<bool>();
    t.steerWheelAxle = readText(j, "steerWheelAxle", t.steerWheelAxle);
    t.needleAxle = readText(j, "needleAxle", t.needleAxle);
    return t;
}

// The reason for a failure is dropped here, unlike in readCarRecord. Callers pass the result on to
// functions that treat anything but an object as a missing entry.
json readCarFile(const std::filesystem::path& file) {
    std::string why;
    return engine::readJsonFile(file, why, engine::LinkPolicy::Follow);
}

std::filesystem::path carFile(const std::filesystem::path& assetDir, int car) {
    return assetDir / "cars" / ("car" + std::to_string(car) + ".json");
}

}  // namespace

game::CarRecord readCarRecord(const std::filesystem::path& file, int car) {
    std::string why;
    const json j = engine::readJsonFile(file, why, engine::LinkPolicy::Follow);
    // Tested before is_object(), which a discarded value also fails, so that the reader's reason
    // reaches the message.
    if (j.is_discarded()) throw engine::FatalError("car tuning " + why);
    if (!j.is_object()) throw engine::FatalError("car tuning " + file.string() + " is not a JSON object");
    const std::string f = file.filename().string();
    game::CarRecord r;
    r.index = car;
    r.name = readText(j, "name", "car" + std::to_string(car));
    r.tuning = tuningOf(j, f + ": ");
    // A missing sound becomes an empty name here without complaint; registerCarTemplates is where
    // an empty name throws.
    r.engineSound = readText(j, "engineSound", "");
    r.hornSound = readText(j, "hornSound", "");
    // Needs r.tuning filled in already, since carWidth bounds the tips.
    r.exhaustTips = exhaustTipsOf(j, r.tuning.carWidth, f);
    r.steeringWheel = steeringWheelOf(j, file.string());
    return r;
}

void loadCarRecords(const std::filesystem::path& assetDir) {
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i)
        game::storeCarRecord(readCarRecord(carFile(assetDir, i), i));
}

// The first call loads the whole set, so a broken file of any car throws here even when another
// car was asked for.
const game::CarRecord& loadedCarRecord(int car) {
    if (!game::carRecordsLoaded()) loadCarRecords(assetDir());
    return game::carRecord(car);
}

// The result holds one or two tips and is never empty, because each path without a usable tip
// returns the fallback. With carWidth 4 that is [2, 1.2, -8.3].
std::vector<ExhaustTip> exhaustTipsOf(const json& j, float carWidth, const std::string& f) {
    // A car without usable tips still backfires, from one tip under its right rear corner.
    const std::vector<ExhaustTip> fallback{{carWidth * 0.5f, 1.2f, -CAR_BACK_LENGTH - 0.3f}};
    const auto exhaust = j.is_object() ? j.find("exhaust") : j.end();
    if (!j.is_object() || exhaust == j.end() || !exhaust->is_object()) {
        spdlog::warn("{}: no exhaust entry; the backfire comes from one tip at the right rear", f);
        return fallback;
    }
    std::vector<ExhaustTip> tips;
    // The order matters: registerCarTemplates puts "muzzle_flash_dummy" at element 0 and
    // "muzzle_flash_dummy_second" at element 1.
    for (const char* key : {"first", "second"}) {
        const auto at = exhaust->find(key);
        if (at == exhaust->end()) continue;
        // The size is checked before the elements, since indexing a const json array past its end
        // is undefined.
        if (!at->is_array() || at->size() != 3 || !(*at)[0].is_number() || !(*at)[1].is_number() ||
            !(*at)[2].is_number()) {
            spdlog::warn("{}: exhaust.{} is not [x, y, z]; ignored", f, key);
            continue;
        }
        // Within the car's width, between the road and its roof line, behind its middle.
        const glm::vec3 lo{-carWidth, 0.0f, -CAR_BACK_LENGTH - 2.0f}, hi{carWidth, 6.0f, 0.0f};
        const glm::vec3 v{(*at)[0].get<float>(), (*at)[1].get<float>(), (*at)[2].get<float>()};
        // With carWidth 4 the box is x -4 to 4, y 0 to 6 and z -10 to 0, so [5, 1, -12] becomes
        // [4, 1, -10].
        const glm::vec3 c = glm::clamp(v, lo, hi);
        if (c != v)
            spdlog::warn("{}: exhaust.{} [{}, {}, {}] lies outside the car; moved to [{}, {}, {}]", f, key,
                         v.x, v.y, v.z, c.x, c.y, c.z);
        // The string_view makes this compare text; two const char pointers would compare
        // addresses.
        if (tips.empty() && std::string_view(key) == "second")
            spdlog::warn("{}: exhaust has a second tip but no usable first; the second plays as the first",
                         f);
        tips.push_back(c);
    }
    if (tips.empty()) {
        spdlog::warn("{}: exhaust has no usable tip; the backfire comes from one tip at the right rear", f);
        return fallback;
    }
    return tips;
}

game::SteeringWheelStyle steeringWheelOf(const json& j, const std::string& f) {
    game::SteeringWheelStyle st;
    if (!j.is_object()) {
        spdlog::warn("{}: not a JSON object; the cockpit gets the plain steering wheel", f);
        return st;
    }
    const auto it = j.find("steeringWheel");
    // The entry is optional, so its absence is silent; only one of the wrong type warns.
    if (it == j.end()) return st;
    if (!it->is_object()) {
        spdlog::warn("{}: steeringWheel is not an object; using the plain wheel", f);
        return st;
    }
    const json& w = *it;
    const std::string at = f + ": steeringWheel.";
    // An absent key keeps the default silently and a malformed one warns. Channels are clamped
    // without a warning and alpha is fixed at 1, so [1.4, 0.5, -1] gives (1, 0.5, 0, 1).
    auto colour = [&](const char* key, glm::vec4 fallback) {
        const auto v = w.find(key);
        if (v == w.end()) return fallback;
        if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
            !(*v)[2].is_number()) {
            spdlog::warn("{}{} is not [r, g, b]; using the default", at, key);
            return fallback;
        }
        return glm::vec4(std::clamp((*v)[0].get<float>(), 0.0f, 1.0f),
                         std::clamp((*v)[1].get<float>(), 0.0f, 1.0f),
                         std::clamp((*v)[2].get<float>(), 0.0f, 1.0f), 1.0f);
    };
    st.spokes =
        static_cast<int>(engine::readClampedNumber(w, "spokes", static_cast<float>(st.spokes), 2, 4, at));
    st.diameter = engine::readClampedNumber(w, "diameter", st.diameter, 2.0f, 4.0f, at);
    st.rimThickness = engine::readClampedNumber(w, "rimThickness", st.rimThickness, 0.15f, 0.5f, at);
    st.rim = colour("rim", st.rim);
    st.spoke = colour("spoke", st.spoke);
    st.marker = colour("marker", st.marker);
    st.flatBottom = engine::readFlag(w, "flatBottom", st.flatBottom, at);
    return st;
}

// The width comes from the caller, as the file's own tuning is not read on this path.
std::vector<ExhaustTip> readExhaustTips(const std::filesystem::path& file, float carWidth) {
    return exhaustTipsOf(readCarFile(file), carWidth, file.filename().string());
}

game::SteeringWheelStyle readSteeringWheelStyle(const std::filesystem::path& file) {
    return steeringWheelOf(readCarFile(file), file.string());
}

}  // namespace content
