#include "content/CarTemplates.h"

#include <string>
#include <string_view>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/MaterialOverride.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/race/Globals.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarCrashedMover.h"
#include "game/vehicle/CarMover.h"
#include "game/vehicle/CarProperties.h"
#include "game/vehicle/SkidManager.h"
#include "game/vehicle/SpriteManager.h"

namespace content {

namespace {

// Body length behind the car's origin (scene units); the front is the tuning's frontLength.
constexpr float CAR_BACK_LENGTH = 8;
// The cockpit draws before the rest of the opaque world: it hides most of the lower screen, and
// what it hides is then never shaded. (Sorted by distance alone, the road piece under the car,
// whose origin lies behind the camera, would come first.)
constexpr int COCKPIT_QUEUE = 1900;
// Within it, the steering wheel and the needles first: they stand in front of the dashboard.
constexpr int COCKPIT_FRONT_QUEUE = 1890;

void drawFirst(engine::GameObject& obj, int queue = COCKPIT_QUEUE) {
    obj.addComponent<engine::MaterialOverride>()->renderQueue = queue;
}

float readFloat(const nlohmann::json& j, const char* key, float fallback, float lo, float hi,
                const std::string& file) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) {
        spdlog::warn("{}: {} is not a number; using {}", file, key, fallback);
        return fallback;
    }
    const float v = it->get<float>();
    if (v < lo || v > hi) {
        const float c = v < lo ? lo : hi;
        spdlog::warn("{}: {}={} outside [{}, {}]; clamped to {}", file, key, v, lo, hi, c);
        return c;
    }
    return v;
}

std::string readText(const nlohmann::json& j, const char* key, const std::string& fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

std::vector<ExhaustTip> readExhaustTips(const std::filesystem::path& file, float carWidth) {
    std::string why;
    const nlohmann::json j = engine::readJsonFile(file, why, engine::LinkPolicy::Follow);
    const std::string f = file.filename().string();
    // A car without usable tips still backfires, from one tip under its right rear corner.
    const std::vector<ExhaustTip> fallback{{carWidth * 0.5f, 1.2f, -CAR_BACK_LENGTH - 0.3f}};
    const auto exhaust = j.is_object() ? j.find("exhaust") : j.end();
    if (!j.is_object() || exhaust == j.end() || !exhaust->is_object()) {
        spdlog::warn("{}: no exhaust entry; the backfire comes from one tip at the right rear", f);
        return fallback;
    }
    std::vector<ExhaustTip> tips;
    for (const char* key : {"first", "second"}) {
        const auto at = exhaust->find(key);
        if (at == exhaust->end()) continue;
        if (!at->is_array() || at->size() != 3 || !(*at)[0].is_number() || !(*at)[1].is_number() ||
            !(*at)[2].is_number()) {
            spdlog::warn("{}: exhaust.{} is not [x, y, z]; ignored", f, key);
            continue;
        }
        // Within the car's width, between the road and its roof line, behind its middle.
        const glm::vec3 lo{-carWidth, 0.0f, -CAR_BACK_LENGTH - 2.0f}, hi{carWidth, 6.0f, 0.0f};
        const glm::vec3 v{(*at)[0].get<float>(), (*at)[1].get<float>(), (*at)[2].get<float>()};
        const glm::vec3 c = glm::clamp(v, lo, hi);
        if (c != v)
            spdlog::warn("{}: exhaust.{} [{}, {}, {}] lies outside the car; moved to [{}, {}, {}]", f, key,
                         v.x, v.y, v.z, c.x, c.y, c.z);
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

void applyCarTuning(const std::filesystem::path& file, game::CarMover& c) {
    std::string why;
    nlohmann::json j = engine::readJsonFile(file, why, engine::LinkPolicy::Follow);
    if (j.is_discarded()) throw engine::FatalError("car tuning " + why);
    if (!j.is_object()) throw engine::FatalError("car tuning " + file.string() + " is not a JSON object");
    const std::string f = file.filename().string();
    c.powerConstant = readFloat(j, "powerConstant", c.powerConstant, 0.1f, 10, f);
    c.baseSpeed = readFloat(j, "baseSpeed", c.baseSpeed, 0, 100, f);
    c.speedFactor = readFloat(j, "speedFactor", c.speedFactor, 0.1f, 20, f);
    c.baseRpm = readFloat(j, "baseRpm", c.baseRpm, 0, 20000, f);
    c.maxRpm = readFloat(j, "maxRpm", c.maxRpm, 100, 50000, f);
    c.carWidth = readFloat(j, "carWidth", c.carWidth, 1, 20, f);
    c.frontLength = readFloat(j, "frontLength", c.frontLength, 1, 50, f);
    c.defaultOneEgiklik = readFloat(j, "defaultOneEgiklik", c.defaultOneEgiklik, -20, 20, f);
    c.oneArkayaYatmaAcisi = readFloat(j, "oneArkayaYatmaAcisi", c.oneArkayaYatmaAcisi, -20, 20, f);
    c.yanaYatmaKatsayisiNew = readFloat(j, "yanaYatmaKatsayisiNew", c.yanaYatmaKatsayisiNew, -20, 20, f);
    c.yanaYatmaSmooth = readFloat(j, "yanaYatmaSmooth", c.yanaYatmaSmooth, 0, 100, f);
    c.DONME_KATSAYISI = readFloat(j, "DONME_KATSAYISI", c.DONME_KATSAYISI, -20, 20, f);
    c.DONME_SABITI =
        static_cast<int>(readFloat(j, "DONME_SABITI", static_cast<float>(c.DONME_SABITI), -10, 10, f));
    if (auto it = j.find("hasBlowOff"); it != j.end() && it->is_boolean()) c.hasBlowOff = it->get<bool>();
    // Clips are resolved where they are registered; geometry-only readers run before that.
    for (auto [key, clip] :
         {std::pair{"engineSound", &c.engineSound}, std::pair{"hornSound", &c.hornSound}}) {
        const std::string path = readText(j, key, "");
        if (!path.empty() && engine::AudioClips::has(path)) *clip = engine::AudioClips::get(path).get();
    }
    c.engineVolume = readFloat(j, "engineVolume", c.engineVolume, 0, 1, f);
    c.extraPitch = readFloat(j, "extraPitch", c.extraPitch, -0.9f, 2, f);
    c.hornPitch = readFloat(j, "hornPitch", c.hornPitch, 0.1f, 3, f);
    c.sensH = readFloat(j, "sensH", c.sensH, 0.1f, 50, f);
    c.steerWheelAxle = readText(j, "steerWheelAxle", c.steerWheelAxle);
    c.steerWheelAxleDir = static_cast<int>(readFloat(j, "steerWheelAxleDir", 1, -1, 1, f));
    c.needleAxle = readText(j, "needleAxle", c.needleAxle);
    c.needleAxleDir = static_cast<int>(readFloat(j, "needleAxleDir", 1, -1, 1, f));
    c.analogSpeedIndicatorAngleAtZero = readFloat(j, "analogSpeedIndicatorAngleAtZero", 0, -360, 360, f);
    c.analogSpeedIndicatorAngleAtMax = readFloat(j, "analogSpeedIndicatorAngleAtMax", -270, -360, 360, f);
    c.maxAnalogSpeedIndicatorValue = readFloat(j, "maxAnalogSpeedIndicatorValue", 300, 1, 1000, f);
    c.analogRpmIndicatorAngleAtZero = readFloat(j, "analogRpmIndicatorAngleAtZero", 0, -360, 360, f);
    c.analogRpmIndicatorAngleAtMax = readFloat(j, "analogRpmIndicatorAngleAtMax", -270, -360, 360, f);
    c.maxAnalogRpmIndicatorValue = readFloat(j, "maxAnalogRpmIndicatorValue", 8000, 1, 50000, f);
    c.rpmFactor = readFloat(j, "rpmFactor", 1, 0, 10, f);
    c.cameraX = readFloat(j, "cameraX", c.cameraX, -20, 20, f);
    c.cameraY = readFloat(j, "cameraY", c.cameraY, 0, 50, f);
    c.cameraZMin = readFloat(j, "cameraZMin", c.cameraZMin, -50, 100, f);
    c.cameraZMax = readFloat(j, "cameraZMax", c.cameraZMax, c.cameraZMin, 100, f);
}

namespace {

// The garage's record of car i, from the catalogue. Every car handles and brakes alike, and no
// car has upgrades, so each range is its base value with no levels.
void addCarProperties(engine::GameObject& root, int i) {
    const auto idx = static_cast<std::size_t>(i);
    auto* p = root.addComponent<game::CarProperties>();
    p->carID = i;
    p->isPremium = i == game::Globals::PREMIUM_CAR_INDEX;
    p->available = i == 0 || p->isPremium;  // owned by every player
    p->cost = static_cast<float>(game::Globals::carCosts[idx]);
    p->offerCost = p->cost;
    p->baseSpeed = game::Globals::carSpeeds[idx];
    p->maxSpeedUpgrade = p->baseSpeed;
    p->baseHandling = 100;
    p->maxHandlingUpgrade = p->baseHandling;
    p->baseBraking = 50;
    p->maxBrakingUpgrade = p->baseBraking;
    p->scoreMultiplier = game::Globals::scoreMultipliers[idx];
    p->carTransform = root.transform();
}

}  // namespace

namespace {

void registerMuzzleFlashTemplate() {
    engine::Engine::get().registerTemplate(std::string(MUZZLE_FLASH), [](engine::Scene& scene) {
        engine::GameObject* flame = scene.createObject("muzzle_flash");
        auto* r = flame->addComponent<engine::Renderer>();
        r->mesh = "muzzle_flash";
        r->texture = "fx/muzzle_flash";
        r->transparent = true;
        r->textureScale = {1.0f / MUZZLE_FLASH_COLUMNS, 1.0f / MUZZLE_FLASH_ROWS};  // one frame of the sheet
        auto* sprite = flame->addComponent<game::SpriteManager>();
        sprite->row = MUZZLE_FLASH_ROWS;
        sprite->column = MUZZLE_FLASH_COLUMNS;
        sprite->fps = 30;
        // Kept after each run, so every later backfire finds its flame again.
        sprite->destroyable = false;
        return flame;
    });
}

}  // namespace

void registerCarTemplates(const std::filesystem::path& assetDir) {
    registerMuzzleFlashTemplate();
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i) {
        const std::filesystem::path file = assetDir / "cars" / ("car" + std::to_string(i) + ".json");
        // Read once now so a broken file fails at start, not when the car is chosen (and a bad
        // exhaust entry is told once).
        std::vector<ExhaustTip> tips;
        {
            game::CarMover check;
            applyCarTuning(file, check);
            if (!check.engineSound || !check.hornSound)
                throw engine::FatalError("car tuning " + file.string() +
                                         ": engineSound or hornSound names no clip");
            tips = readExhaustTips(file, check.carWidth);
        }
        engine::Engine::get().registerTemplate("cars/car" + std::to_string(i), [file, i,
                                                                                tips](engine::Scene& scene) {
            engine::GameObject* root = scene.createObject("car" + std::to_string(i));
            addCarProperties(*root, i);
            engine::GameObject* body = scene.createObject("body", root);
            body->setTag("body");
            auto* mover = body->addComponent<game::CarMover>();
            applyCarTuning(file, *mover);
            mover->setEnabled(false);  // armed by the race set-up
            auto* shell = body->addComponent<engine::Renderer>();
            shell->mesh = "car_body" + std::to_string(i);
            drawFirst(*body);
            // Contacts with traffic: one box around the body, found by the traffic's volumes.
            auto* box = body->addComponent<engine::Collider>();
            box->size = {2 * mover->carWidth, 8, mover->frontLength + CAR_BACK_LENGTH};
            box->center = {0, 4, (mover->frontLength - CAR_BACK_LENGTH) * 0.5f};
            // Both armed by the race set-up and by a crash, respectively.
            body->addComponent<game::CarCollisionDetector>()->setEnabled(false);
            body->addComponent<game::CarCrashedMover>()->setEnabled(false);
            // What blinks after a revival: the outside of the car as the driver sees it.
            engine::GameObject* full = scene.createObject("full_body", body);
            full->setTag("full_body");
            full->addComponent<engine::Renderer>()->mesh = "car_hood" + std::to_string(i);
            drawFirst(*full);
            for (const char* name : {"stop_left", "stop_right"}) {
                engine::GameObject* stop = scene.createObject(name, full);
                const float x = name[5] == 'l' ? 1 - mover->carWidth : mover->carWidth - 1;
                stop->transform()->localPosition = {x, 3.5f, -CAR_BACK_LENGTH};
                stop->addComponent<engine::Renderer>()->mesh = "stop_lamp";
            }

            engine::GameObject* spot = scene.createObject("Spotlight", body);
            spot->transform()->localPosition = {0, 4, mover->frontLength};
            auto* light = spot->addComponent<engine::Light>();
            light->type = engine::Light::Type::Spot;
            light->range = 400;
            light->intensity = 2.5f;
            light->setEnabled(false);

            engine::GameObject* glow = scene.createObject("light_ground", body);
            glow->transform()->localPosition = {0, 0.2f, mover->frontLength + 30};
            glow->addComponent<engine::Renderer>()->mesh = "light_ground";
            glow->setActive(false);
            mover->lightGround = glow;

            engine::GameObject* wheel = scene.createObject("steer_wheel", body);
            wheel->transform()->localPosition = {mover->cameraX, 9.2f, 3.0f};
            wheel->addComponent<engine::Renderer>()->mesh = "steer_wheel" + std::to_string(i);
            drawFirst(*wheel, COCKPIT_FRONT_QUEUE);
            mover->steerWheel = wheel->transform();

            for (const char* needle : {"needle_speed", "needle_rpm"}) {
                engine::GameObject* n = scene.createObject(needle, body);
                n->transform()->localPosition = {mover->cameraX + (needle[7] == 's' ? -0.9f : 0.9f), 9.8f,
                                                 4.0f};
                n->addComponent<engine::Renderer>()->mesh = "needle";
                drawFirst(*n, COCKPIT_FRONT_QUEUE);
            }

            // Skids: a mark behind each rear wheel, grown along the road while it skids (its
            // local x scale is its length), and tyre smoke at the same places.
            for (const char* side : {"left", "right"}) {
                const float x = (side[0] == 'l' ? -1.0f : 1.0f) * (mover->carWidth - 1.2f);
                engine::GameObject* mark = scene.createObject(std::string("skid_") + side, body);
                mark->transform()->localPosition = {x, 0.05f, -CAR_BACK_LENGTH};
                // The mark's x axis runs backwards along the road.
                mark->transform()->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
                auto* tread = mark->addComponent<engine::Renderer>();
                tread->mesh = "skid_mark";
                tread->color = {0.05f, 0.05f, 0.05f, 0.8f};
                tread->transparent = true;
                mark->setActive(false);
                engine::GameObject* smoke =
                    scene.createObject(std::string("particle_skid_smoke_") + side, body);
                smoke->transform()->localPosition = {x, 1.0f, -CAR_BACK_LENGTH};
                auto* ps = smoke->addComponent<engine::ParticleSystem>();
                ps->playOnAwake = false;
                ps->emissionRate = 60;
                ps->maxParticles = 120;
                ps->boxHalfExtents = {1.0f, 0.3f, 1.0f};
                ps->direction = {0, 1, -0.4f};
                ps->startSpeed = 6;
                ps->lifetime = 1.2f;
                ps->color = {0.85f, 0.85f, 0.85f, 0.35f};
                ps->size = 3;
            }
            body->addComponent<game::SkidManager>();

            // The backfire: an anchor at each exhaust tip, facing back along the road; the car
            // hangs a flame from "sprites/muzzle_flash" on each when it starts (CarMover).
            for (std::size_t t = 0; t < tips.size() && t < 2; ++t) {
                engine::GameObject* anchor =
                    scene.createObject(t == 0 ? "muzzle_flash_dummy" : "muzzle_flash_dummy_second", body);
                anchor->transform()->localPosition = tips[t];
                anchor->transform()->localRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
            }
            return root;
        });
    }
}

}  // namespace content
