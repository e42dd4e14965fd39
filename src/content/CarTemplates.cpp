#include "content/CarTemplates.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/CarRecords.h"
#include "content/looks/Looks.h"
#include "content/sound/Sounds.h"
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
#include "game/vehicle/RearViewMirror.h"
#include "game/vehicle/SkidManager.h"
#include "game/vehicle/SpriteManager.h"
#include "game/vehicle/WheelMover.h"

namespace content {

namespace {

// The cockpit draws before the rest of the opaque world: it hides most of the lower screen, and
// what it hides is then never shaded. (Sorted by distance alone, the road piece under the car,
// whose origin lies behind the camera, would come first.)
constexpr int COCKPIT_QUEUE = 1900;
// The door mirror's view: its texture's size (as wide as the glass is, for its shape), its field
// of view (vertical, degrees), how far back it sees, and how it is set (degrees out from the
// car's side, and down).
// The chase view's shadow floats this far over the road: it rolls with the body, and would sink
// into the road on one side.
constexpr float SHADOW_LIFT = 0.4f;
constexpr int MIRROR_WIDTH = 192, MIRROR_HEIGHT = 104;
constexpr float MIRROR_FIELD_OF_VIEW = 24, MIRROR_REACH = 450, MIRROR_TURN_OUT = 4, MIRROR_PITCH = 4;
// Within it, the steering wheel and the needles first: they stand in front of the dashboard.
constexpr int COCKPIT_FRONT_QUEUE = 1890;

void drawFirst(engine::GameObject& obj, int queue = COCKPIT_QUEUE) {
    obj.addComponent<engine::MaterialOverride>()->renderQueue = queue;
}

// A renderer of the cockpit (seen only from the driver's seat) or of the outside (seen only from
// behind the car).
engine::Renderer* cockpitPart(engine::GameObject& obj, std::string mesh) {
    auto* r = obj.addComponent<engine::Renderer>();
    r->mesh = std::move(mesh);
    r->layer = CAR_COCKPIT_LAYER;
    return r;
}
engine::Renderer* outsidePart(engine::GameObject& obj, std::string mesh) {
    auto* r = obj.addComponent<engine::Renderer>();
    r->mesh = std::move(mesh);
    r->layer = CAR_OUTSIDE_LAYER;
    return r;
}

// The outside of the car for the chase view: its shell on the body, and beside the body (under
// the root, so they stay level) the four free wheels and the shadow that WheelMover (on the root)
// moves after the body-mounted points; all of it blinks with the body after a revival.
void addOutside(engine::Scene& scene, engine::GameObject& root, engine::GameObject& body,
                engine::GameObject& fullBody, int car) {
    const CarOutsideGeometry g = carOutsideGeometry(car);
    outsidePart(*scene.createObject("car_shell", &fullBody), "car_shell" + std::to_string(car));
    engine::GameObject* free = scene.createObject("outside_wheels", &root);
    free->setTag("full_body");
    struct Wheel {
        const char *dummy, *wheel, *mesh;
        float x, z;
    };
    for (const Wheel& w : {Wheel{"front_left_dummy", "front_left", "wheel_FL", -g.wheelX, g.frontAxleZ},
                           Wheel{"front_right_dummy", "front_right", "wheel_FR", g.wheelX, g.frontAxleZ},
                           Wheel{"rear_left_dummy", "rear_left", "wheel_RL", -g.wheelX, g.rearAxleZ},
                           Wheel{"rear_right_dummy", "rear_right", "wheel_RR", g.wheelX, g.rearAxleZ}}) {
        scene.createObject(w.dummy, &body)->transform()->localPosition = {w.x, g.wheelY, w.z};
        engine::GameObject* turn = scene.createObject(w.wheel, free);
        turn->transform()->localPosition = {w.x, 0, w.z};
        engine::GameObject* mesh = scene.createObject(w.mesh, turn);
        mesh->transform()->localPosition = {0, g.wheelY, 0};
        outsidePart(*mesh, "car_wheel" + std::to_string(car));
        mesh->addComponent<game::WheelSpin>()->radius = g.wheelY;
    }
    const float mid = (g.front + g.back) * 0.5f;
    scene.createObject("shadow_dummy", &body)->transform()->localPosition = {0, 0, mid};
    engine::GameObject* shadow = scene.createObject("shadow_car", free);
    shadow->transform()->localPosition = {0, SHADOW_LIFT, mid};
    // A little wider and longer than the body ("car_shadow" is an ellipse of 1 x 1).
    shadow->transform()->localScale = {g.halfWidth + 3.5f, 1, (g.front - g.back) * 0.5f + 3.0f};
    auto* dark = outsidePart(*shadow, "car_shadow");
    dark->transparent = true;
    root.addComponent<game::WheelMover>();
}

// The door mirror in view: a camera at the mirror looking back, drawing the road behind (nothing
// of the car) into a small texture, and the glass that shows it; RearViewMirror switches both.
void addDoorMirror(engine::Scene& scene, engine::GameObject& body, int car) {
    const MirrorPlace place = doorMirrorPlace(car);
    engine::GameObject* eye = scene.createObject("MirrorCamera", &body);
    eye->transform()->localPosition = place.glass + glm::vec3(0, 0, 0.3f);
    // Back along the road, a little down, and turned out a touch as a door mirror is set.
    eye->transform()->localRotation =
        glm::angleAxis(glm::radians(180.0f - MIRROR_TURN_OUT), glm::vec3(0, 1, 0)) *
        glm::angleAxis(glm::radians(MIRROR_PITCH), glm::vec3(1, 0, 0));
    auto* cam = eye->addComponent<engine::Camera>();
    cam->targetTexture = std::string(MIRROR_TEXTURE);
    cam->targetWidth = MIRROR_WIDTH;
    cam->targetHeight = MIRROR_HEIGHT;
    cam->fieldOfView = MIRROR_FIELD_OF_VIEW;
    cam->nearPlane = 1.0f;
    cam->farPlane = MIRROR_REACH;
    cam->cullingMask = ~((1u << CAR_COCKPIT_LAYER) | (1u << CAR_OUTSIDE_LAYER));
    cam->sendsPointerEvents = false;
    engine::GameObject* glass = scene.createObject("door_mirror_glass", &body);
    glass->transform()->localPosition = place.glass;
    glass->transform()->localScale = {place.size.x, place.size.y, 1};
    cockpitPart(*glass, "mirror_glass")->texture = std::string(MIRROR_TEXTURE);
    drawFirst(*glass);
    auto* mirror = body.addComponent<game::RearViewMirror>();
    mirror->mirrorCamera = cam;
    mirror->glass = glass;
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
    // The clips the game makes (sorted), which a window's boot registers a moment later.
    const std::vector<std::string> made = soundPaths();
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i) {
        // Checked now so a car whose sounds are missing fails at start, not when it is chosen.
        const game::CarRecord& record = game::carRecord(i);
        for (const std::string& clip : {record.engineSound, record.hornSound})
            if (clip.empty() ||
                (!engine::AudioClips::has(clip) && !std::binary_search(made.begin(), made.end(), clip)))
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
            cockpitPart(*body, "car_body" + std::to_string(i));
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
            cockpitPart(*full, "car_hood" + std::to_string(i));
            drawFirst(*full);
            for (const char* name : {"stop_left", "stop_right"}) {
                engine::GameObject* stop = scene.createObject(name, full);
                const float x = name[5] == 'l' ? 1 - mover->carWidth : mover->carWidth - 1;
                stop->transform()->localPosition = {x, 3.5f, -CAR_BACK_LENGTH};
                cockpitPart(*stop, "stop_lamp");
            }
            addOutside(scene, *root, *body, *full, i);
            addDoorMirror(scene, *body, i);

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
            cockpitPart(*wheel, "steer_wheel" + std::to_string(i));
            drawFirst(*wheel, COCKPIT_FRONT_QUEUE);
            mover->steerWheel = wheel->transform();

            for (const char* needle : {"needle_speed", "needle_rpm"}) {
                engine::GameObject* n = scene.createObject(needle, body);
                n->transform()->localPosition = {mover->cameraX + (needle[7] == 's' ? -0.9f : 0.9f), 9.8f,
                                                 4.0f};
                cockpitPart(*n, "needle");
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
