#include "content/CarTemplates.h"

#include <string>
#include <string_view>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/CarRecords.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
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

// The cockpit draws before the rest of the opaque world: it hides most of the lower screen, and
// what it hides is then never shaded. (Sorted by distance alone, the road piece under the car,
// whose origin lies behind the camera, would come first.)
constexpr int COCKPIT_QUEUE = 1900;

void drawFirst(engine::GameObject& obj) {
    obj.addComponent<engine::MaterialOverride>()->renderQueue = COCKPIT_QUEUE;
}

// The garage's record of car i, from the catalogue. Every car handles and brakes alike, and no
// car has upgrades, so each range is its base value with no levels.
void addCarProperties(engine::GameObject& root, const game::CarRecord& car) {
    auto* p = root.addComponent<game::CarProperties>();
    p->carID = car.index;
    p->isPremium = car.premium;
    p->available = car.index == 0 || p->isPremium;  // owned by every player
    p->cost = static_cast<float>(car.cost);
    p->offerCost = p->cost;
    p->baseSpeed = car.speedRating;
    p->maxSpeedUpgrade = p->baseSpeed;
    p->baseHandling = 100;
    p->maxHandlingUpgrade = p->baseHandling;
    p->baseBraking = 50;
    p->maxBrakingUpgrade = p->baseBraking;
    p->scoreMultiplier = car.scoreMultiplier;
    p->carTransform = root.transform();
}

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
    if (!game::carRecordsLoaded()) loadCarRecords(assetDir);
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i) {
        // Checked now so a car whose sounds are missing fails at start, not when it is chosen.
        const game::CarRecord& record = game::carRecord(i);
        for (const std::string& clip : {record.engineSound, record.hornSound})
            if (clip.empty() || !engine::AudioClips::has(clip))
                throw engine::FatalError("car tuning car" + std::to_string(i) +
                                         ".json: engineSound or hornSound names no clip");
        engine::Engine::get().registerTemplate("cars/car" + std::to_string(i), [i](engine::Scene& scene) {
            const game::CarRecord& car = game::carRecord(i);
            engine::GameObject* root = scene.createObject("car" + std::to_string(i));
            addCarProperties(*root, car);
            engine::GameObject* body = scene.createObject("body", root);
            body->setTag("body");
            auto* mover = body->addComponent<game::CarMover>();
            mover->applyTuning(car);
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
            drawFirst(*wheel);
            mover->steerWheel = wheel->transform();

            for (const char* needle : {"needle_speed", "needle_rpm"}) {
                engine::GameObject* n = scene.createObject(needle, body);
                n->transform()->localPosition = {mover->cameraX + (needle[7] == 's' ? -0.9f : 0.9f), 9.8f,
                                                 4.0f};
                n->addComponent<engine::Renderer>()->mesh = "needle";
                drawFirst(*n);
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
            const std::vector<ExhaustTip>& tips = car.exhaustTips;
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
