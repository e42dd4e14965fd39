/*
 * Turns the traffic file into checked data, and that data into vehicle templates the engine can
 * build on demand. Loading fills a local TrafficData and throws at the first fatal error, so the
 * shared copy is replaced only by a complete one. Registration stores that copy and adds a
 * template for each kind, while the level queries read lanes and pools from the same copy. Pool
 * entries hold template paths, which link a level's traffic to the registered builders.
 */
#include "content/TrafficTemplates.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/ContentPaths.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "game/traffic/AmbulanceController.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/SignalBlinker.h"
#include "game/traffic/TrafficCrashedMover.h"
#include "game/traffic/TrafficMover.h"
#include "game/traffic/TrafficTrigger.h"

namespace content {

namespace {

using json = nlohmann::json;

// The data last registered; templates copy what they need, so it may be replaced at any time.
TrafficData& registered() {
    static TrafficData data;
    return data;
}

// Levels without a scene of their own race JAPAN's traffic, as they race its scene.
std::size_t levelSlot(game::Level level) {
    // Negative slots become 0, which is JAPAN's. There is no upper cap here, so raceLevelSlot has
    // to stay below 4, the size of the levels array.
    return static_cast<std::size_t>(std::max(0, game::raceLevelSlot(level)));
}

// Since this never returns, callers can use an iterator or value right after the check that
// rejects it, without an else branch.
[[noreturn]] void reject(const std::string& file, const std::string& field, const std::string& why) {
    throw engine::FatalError("traffic data " + file + ": " + field + " " + why);
}

engine::GameObject* child(engine::Scene& scene, const char* name, engine::GameObject* parent,
                          const glm::vec3& at) {
    engine::GameObject* g = scene.createObject(name, parent);
    g->transform()->localPosition = at;
    return g;
}

// Returns the renderer so that a caller can switch the lamp off in the same statement.
engine::Renderer* lamp(engine::GameObject* g, const char* mesh, const glm::vec3& emissive) {
    auto* r = g->addComponent<engine::Renderer>();
    r->mesh = mesh;
    r->emissive = emissive;
    return r;
}

// A trigger volume child, tagged and named alike.
void volume(engine::Scene& scene, engine::GameObject* root, const char* tag, const glm::vec3& center,
            const glm::vec3& size) {
    engine::GameObject* v = child(scene, tag, root, center);
    v->setTag(tag);
    auto* c = v->addComponent<engine::Collider>();
    c->isTrigger = true;
    c->size = size;
}

// The root's origin lies at ground height inside the body: the nose is at z = frontLength, the
// rear at z = -backLength, and the sides at x = -halfWidth and halfWidth. All child positions
// below follow from these.
engine::GameObject* buildVehicle(engine::Scene& scene, const TrafficKind& k) {
    const float w = k.halfWidth, f = k.frontLength, b = k.backLength, h = k.height;
    engine::GameObject* root = scene.createObject(k.name);
    auto* tm = root->addComponent<game::TrafficMover>();
    tm->halfWidth = w;
    tm->frontLength = f;
    tm->backLength = b;
    tm->hornType = k.hornType;
    tm->isBig = k.isBig;
    tm->isSpeedy = k.isSpeedy;
    tm->isAmbulance = k.isAmbulance;
    // Starts disabled, so a new vehicle has only its TrafficMover at work.
    root->addComponent<game::TrafficCrashedMover>()->setEnabled(false);

    engine::GameObject* model = child(scene, "model", root, {0, 0, 0});
    model->addComponent<engine::Renderer>()->mesh = k.mesh;
    // Centred under the body, not under the origin: with a front of 15 and a back of 9 the middle
    // is at z = 3.
    engine::GameObject* shadow = child(scene, "shadow", root, {0, 0.05f, (f - b) * 0.5f});
    shadow->addComponent<engine::Renderer>()->mesh = "shadow";
    shadow->getComponent<engine::Renderer>()->transparent = true;
    lamp(child(scene, "tr_light_ground", root, {0, 0.1f, f + 20}), "light_ground", {1, 0.95f, 0.8f})
        ->setEnabled(false);

    const glm::vec3 amber{1.0f, 0.55f, 0.0f}, red{1.0f, 0.05f, 0.05f};
    for (const bool left : {true, false}) {
        const float x = left ? -w + 0.6f : w - 0.6f;
        engine::GameObject* sig =
            child(scene, left ? "signal_left" : "signal_right", root, {x, h * 0.45f, -b});
        // Only the renderer is switched off; the object stays active, as it also carries the
        // SignalBlinker.
        lamp(sig, "signal_lamp", amber)->setEnabled(false);
        sig->addComponent<game::SignalBlinker>();
        // The offset undoes the lamp's own height, as the mirror is its child: at height 8 the
        // lamp sits at 3.6 and the mirror at 3.6 - 3.5 = 0.1, just above the ground.
        lamp(child(scene, "signal_mirror", sig, {0, -h * 0.45f + 0.1f, -2}), "lamp_mirror", amber);

        engine::GameObject* stop = child(scene, left ? "stop_left" : "stop_right", root, {x, h * 0.35f, -b});
        lamp(stop, "stop_lamp", red);
        lamp(
            child(scene, left ? "left_flare_mirror" : "right_flare_mirror", stop, {0, -h * 0.35f + 0.1f, -3}),
            "flare_mirror", red);
        // Here the whole object goes inactive, which hides the flare mirror beneath it too. The
        // rear flare made next hangs on the root and so stays lit.
        stop->setActive(false);

        lamp(child(scene, left ? "left_flare" : "right_flare", root, {x, h * 0.35f, -b - 0.2f}), "flare",
             red);
    }

    // The volumes: a slim box along each side (from a little ahead of the rear to the nose) and a
    // box across the rear, so a car closing from behind meets the rear first.
    const float sideStart = -b + 6;
    // The loader keeps both lengths at 3 or more, so their sum is at least 6 and this never drops
    // below 0.
    const float sideLength = f - sideStart;
    // With front and back both 11 the side box starts at -5, is 16 long and has its middle at 3,
    // so it ends exactly at the nose.
    const float sideMid = (f + sideStart) * 0.5f;
    // Each side box is 2 wide and reaches 0.5 beyond the body: for a half width of 5.5 the left
    // one spans x from -6 to -4.
    volume(scene, root, "left_trigger", {-w + 0.5f, h * 0.5f, sideMid}, {2.0f, h, sideLength});
    volume(scene, root, "right_trigger", {w - 0.5f, h * 0.5f, sideMid}, {2.0f, h, sideLength});
    // For a back length of 11 this spans z from -12 to -7: 1 unit out behind the rear, and 2 units
    // short of where the side boxes begin.
    volume(scene, root, "back_trigger", {0, h * 0.5f, -b + 1.5f}, {2 * w - 1.0f, h, 5.0f});
    if (k.isBig)
        if (engine::GameObject* back = root->findDescendant("back_trigger"))
            back->addComponent<game::TrafficTrigger>();

    if (k.isAmbulance) {
        auto* ac = root->addComponent<game::AmbulanceController>();
        const glm::vec3 blue{0.1f, 0.3f, 1.0f};
        ac->leftSiren = child(scene, "siren_left", root, {-w * 0.5f, h + 0.5f, f * 0.5f});
        lamp(ac->leftSiren, "siren_lamp", red);
        ac->rightSiren = child(scene, "siren_right", root, {w * 0.5f, h + 0.5f, f * 0.5f});
        lamp(ac->rightSiren, "siren_lamp", blue);
        // Both lamps start inactive; the controller holds pointers to them, so it needs no lookup
        // by name.
        ac->leftSiren->setActive(false);
        ac->rightSiren->setActive(false);
        engine::GameObject* siren = child(scene, "siren", root, {0, h, 0});
        auto* src = siren->addComponent<engine::AudioSource>();
        // Scenes built without the sound bank (unit tests of traffic) get a silent siren.
        if (engine::AudioClips::has("sounds/siren"))
            src->setClip(engine::AudioClips::get("sounds/siren").get());
        // Looping is set up front, while the disabled source keeps a new ambulance silent.
        src->setLoop(true);
        src->setEnabled(false);
    }
    return root;
}

}  // namespace

// Vehicles are read before levels because each pool entry is checked against the kinds collected
// so far.
TrafficData loadTrafficData(const std::filesystem::path& path) {
    const std::string file = path.string();
    std::string why;
    const json j = engine::readJsonFile(path, why, engine::LinkPolicy::Follow);
    // A discarded value is the reader's sign of failure, and why then holds the reason.
    if (j.is_discarded()) reject(file, "(file)", why);
    if (!j.is_object()) reject(file, "(file)", "is not a JSON object");

    TrafficData data;
    const auto vehicles = j.find("vehicles");
    if (vehicles == j.end() || !vehicles->is_object() || vehicles->empty())
        reject(file, "vehicles", "must list at least one vehicle");
    // nlohmann::json keeps object keys sorted, so kinds come out in name order, not in the order
    // of the file.
    for (const auto& [name, v] : vehicles->items()) {
        const std::string where = "vehicles." + name;
        if (!v.is_object()) reject(file, where, "is not an object");
        const std::string at = file + ": " + where + ".";  // what a warning names
        TrafficKind k;
        k.name = name;
        // Without a "mesh" entry, the vehicle "sedan0" uses "traffic_sedan0".
        k.mesh = v.value("mesh", "traffic_" + name);
        // The fallback passed in is the member's initial value, so the defaults are written once,
        // in TrafficKind. A half width of 20 is clamped to 12.
        k.halfWidth = engine::readClampedNumber(v, "halfWidth", k.halfWidth, 1, 12, at);
        k.frontLength = engine::readClampedNumber(v, "frontLength", k.frontLength, 3, 40, at);
        k.backLength = engine::readClampedNumber(v, "backLength", k.backLength, 3, 40, at);
        k.height = engine::readClampedNumber(v, "height", k.height, 2, 30, at);
        // Read as a float and then cut to a whole number, so 2.7 becomes 2.
        k.hornType = static_cast<int>(
            engine::readClampedNumber(v, "hornType", static_cast<float>(k.hornType), 0, 9, at));
        k.isBig = engine::readFlag(v, "isBig", false, at);
        k.isSpeedy = engine::readFlag(v, "isSpeedy", false, at);
        k.isAmbulance = engine::readFlag(v, "isAmbulance", false, at);
        data.kinds.push_back(std::move(k));
    }

    const auto levels = j.find("levels");
    if (levels == j.end() || !levels->is_object()) reject(file, "levels", "is missing");
    // The names are fixed here: all four must be in the file, and any other level in it is
    // ignored.
    for (const char* levelName : {"JAPAN", "SUBURB", "DESERT", "FOREST"}) {
        const std::string where = std::string("levels.") + levelName;
        const auto lv = levels->find(levelName);
        if (lv == levels->end() || !lv->is_object()) reject(file, where, "is missing");
        game::Level level = game::Level::JAPAN;
        game::parseLevel(levelName, level);
        LevelTraffic& out = data.levels[levelSlot(level)];

        const auto lanes = lv->find("lanes");
        if (lanes == lv->end() || !lanes->is_array() || lanes->size() != 4)
            reject(file, where + ".lanes", "must hold four numbers");
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string field = where + ".lanes[" + std::to_string(i) + "]";
            if (!(*lanes)[i].is_number()) reject(file, field, "is not a number");
            const float x = (*lanes)[i].get<float>();
            // Written as a negated test so that NaN, which fails every comparison, is rejected
            // too. The message spells out 40, so it has to change along with MAX_LANE_X.
            if (!(std::fabs(x) <= game::RandomCarSpawner::MAX_LANE_X))
                reject(file, field, "= " + std::to_string(x) + " lies outside -40 .. 40");
            // Lanes must rise strictly from left to right: -15, -5, -5, 15 is rejected at index 2,
            // because equal is not greater.
            if (i > 0 && !(x > out.lanes[i - 1]))
                reject(file, field, "must be greater than the lane to its left");
            out.lanes[i] = x;
        }

        const auto pool = lv->find("pool");
        if (pool == lv->end() || !pool->is_array() || pool->empty())
            reject(file, where + ".pool", "must name at least one vehicle");
        for (std::size_t i = 0; i < pool->size(); ++i) {
            const std::string field = where + ".pool[" + std::to_string(i) + "]";
            const json& e = (*pool)[i];
            // The type test comes first, since get<std::string>() on a number would throw the JSON
            // library's own error instead of naming the field.
            const bool known = e.is_string() &&
                               std::any_of(data.kinds.begin(), data.kinds.end(), [&e](const TrafficKind& k) {
                                   return k.name == e.get<std::string>();
                               });
            if (!known) reject(file, field, "names no vehicle of \"vehicles\"");
            // Stored with the same prefix the templates are registered under. Repeats are kept, so
            // a vehicle named twice takes two places in the pool.
            out.pool.push_back("traffic/" + e.get<std::string>());
        }
    }
    return data;
}

void registerTrafficTemplates(const std::filesystem::path& assetDir) {
    // If loading throws, the assignment never happens: the earlier data stays and no template is
    // registered by this call.
    registered() = loadTrafficData(assetDir / "traffic" / "traffic.json");
    auto& eng = engine::Engine::get();
    for (const TrafficKind& k : registered().kinds)
        eng.registerTemplate("traffic/" + k.name,
                             [k](engine::Scene& scene) { return buildVehicle(scene, k); });
    // Independent of the traffic file. The mesh and the point light share one root, so removing
    // that object takes both away.
    eng.registerTemplate("effects/explosion", [](engine::Scene& scene) {
        engine::GameObject* root = scene.createObject("explosion");
        auto* r = root->addComponent<engine::Renderer>();
        r->mesh = "explosion";
        r->emissive = {1.0f, 0.6f, 0.2f};
        r->transparent = true;
        auto* light = root->addComponent<engine::Light>();
        light->type = engine::Light::Type::Point;
        light->color = {1.0f, 0.6f, 0.3f};
        light->range = 120;
        return root;
    });
}

const std::vector<TrafficKind>& trafficKinds() {
    // Empty kinds can only mean that nothing was loaded yet, as the loader refuses a file without
    // vehicles. This fills the shared data but registers no templates. The returned reference
    // shows new contents after the next registration.
    if (registered().kinds.empty()) registered() = loadTrafficData(assetDir() / "traffic" / "traffic.json");
    return registered().kinds;
}

std::vector<std::string> trafficPoolFor(game::Level level) {
    // Unlike trafficKinds, this does not load the file: before any load the pool is empty. The
    // caller gets a copy that later registrations leave alone.
    return registered().levels[levelSlot(level)].pool;
}

std::array<float, 4> trafficLanesFor(game::Level level) {
    // Before any load all four lanes are 0, because the array is value-initialised.
    return registered().levels[levelSlot(level)].lanes;
}

}  // namespace content
