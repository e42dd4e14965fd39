/*
 * Turns the road data file into the road of a race level. registerWorldTemplates() must run first:
 * it loads and checks the JSON into a shared configuration, then registers a factory for the road
 * pieces, the rain and the snow. buildRoad() reads that configuration, instantiates the pieces by
 * template name and hands them, grouped in sets, to a YolManager2 object. The piece table ties
 * both halves together, since the loader accepts just the names that get registered. Broken
 * structure ends in a FatalError, while counts out of range and a short pass distance are clamped
 * with a warning.
 */
#include "content/world/Road.h"

#include <array>
#include <optional>
#include <string_view>

#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "content/ContentPaths.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/world/SetRenderQueue.h"
#include "game/world/TerrainMover.h"
#include "game/world/WarmUpGraphics.h"
#include "game/world/YolManager2.h"
#include "game/world/YolSet.h"

namespace content {

namespace {

// The looks of one road piece style. Every piece runs from its origin to origin + length along z;
// the asphalt spans the four lanes and the shoulders (x in [-50, 50]).
struct PieceStyle {
    // The part of a piece path after "road/", and also the name given to the piece's root object.
    const char* name;
    glm::vec4 asphalt;
    glm::vec4 verge;  // the ground beside the road
    bool lamps;       // street lamps on both sides, lit at night
    bool barrier;     // a central-reserve style guard rail on the right
};

// The registered factories keep references to these entries, so the table must have static
// lifetime. Names must be unique, because findStyle() returns the first match. A new entry becomes
// usable in the road data without further registration.
constexpr std::array<PieceStyle, 9> PIECE_STYLES{{
    {"japan0", {0.22f, 0.22f, 0.24f, 1}, {0.35f, 0.35f, 0.38f, 1}, true, true},
    {"japan1", {0.20f, 0.20f, 0.22f, 1}, {0.55f, 0.25f, 0.30f, 1}, true, false},
    {"japan2", {0.24f, 0.23f, 0.22f, 1}, {0.30f, 0.40f, 0.30f, 1}, true, true},
    {"suburb0", {0.30f, 0.30f, 0.30f, 1}, {0.30f, 0.55f, 0.25f, 1}, true, false},
    {"suburb1", {0.28f, 0.28f, 0.29f, 1}, {0.45f, 0.45f, 0.40f, 1}, false, true},
    {"desert0", {0.35f, 0.33f, 0.30f, 1}, {0.85f, 0.70f, 0.45f, 1}, false, false},
    {"desert1", {0.33f, 0.31f, 0.29f, 1}, {0.75f, 0.55f, 0.35f, 1}, false, true},
    {"forest0", {0.26f, 0.26f, 0.27f, 1}, {0.90f, 0.92f, 0.95f, 1}, false, false},
    {"forest1", {0.25f, 0.25f, 0.26f, 1}, {0.80f, 0.85f, 0.90f, 1}, false, true},
}};

// The index is the level slot. The loader fills levels[slot] in this order and buildRoad() reads
// it through game::raceLevelSlot(), so the two orders must agree or a level gets another one's
// road.
constexpr std::array<std::string_view, 4> LEVEL_KEYS{"JAPAN", "SUBURB", "DESERT", "FOREST"};
constexpr float ROAD_HALF_WIDTH = 50;  // the car's road edge (YOL_KENARINA_MESAFE + its width)
// Rain slants a little towards the driver's left, as blown across the road.
const glm::quat RAIN_ROTATION = glm::angleAxis(glm::radians(8.0f), glm::vec3(0, 0, 1));
// Pieces of sets not yet laid wait far behind the start, out of sight.
constexpr float PARKED_PIECE_Z = -20000;
// Night cars stand on the verges of the first piece, beside the road.
constexpr glm::vec3 LEFT_NIGHT_CAR{-62, 0, 140}, RIGHT_NIGHT_CAR{62, 0, 60};
// Also the number of parked car meshes needed: the index i picks "parked_car0" to "parked_car2",
// and both sides use the same three.
constexpr int NIGHT_CARS_PER_SIDE = 3;

// Empty until registerWorldTemplates() succeeds. Assignment happens after the whole file has been
// checked, so a load that throws leaves the earlier value in place.
std::optional<RoadConfig> g_config;

// Maps a path such as "road/japan0" to its style by cutting the prefix and searching the table.
// Gives nullptr when the prefix is absent or the name is unknown; matching is exact, including
// case.
const PieceStyle* findStyle(std::string_view piecePath) {
    constexpr std::string_view prefix = "road/";
    // substr() shortens the range when the path has fewer characters than the prefix, so a short
    // path compares unequal instead of throwing. Past this check the path is long enough for the
    // next cut.
    if (piecePath.substr(0, prefix.size()) != prefix) return nullptr;
    const std::string_view name = piecePath.substr(prefix.size());
    for (const PieceStyle& s : PIECE_STYLES)
        if (name == s.name) return &s;
    return nullptr;
}

// Turns the negative "no slot" result into a FatalError, so the caller can use the value as an
// array index.
int levelSlot(game::Level level) {
    const int slot = game::raceLevelSlot(level);
    if (slot < 0) throw engine::FatalError("no road for level " + std::string(game::toString(level)));
    return slot;
}

// Being noreturn matters to the callers: they test an iterator, call this, and then dereference
// the iterator without an else branch. The message reads like "roads.json: levels.JAPAN.sets:
// missing".
[[noreturn]] void reject(const std::string& file, const std::string& field, const std::string& why) {
    throw engine::FatalError(file + ": " + field + ": " + why);
}

// An absent key means false. A value of another type, such as 1 or "true", is refused rather than
// converted.
bool readBool(const nlohmann::json& j, const char* key, const std::string& file, const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_boolean()) reject(file, at + "." + key, "not true or false");
    return it->get<bool>();
}

// Three outcomes: an absent key gives the fallback, which is not checked against the range; a
// wrong type, including 3.0, is fatal; a whole number outside [lo, hi] is moved to the nearer
// limit with a warning.
int readCount(const nlohmann::json& j, const char* key, int fallback, int lo, int hi, const std::string& file,
              const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number_integer()) reject(file, at + "." + key, "not a whole number");
    // Read as 64 bits and compared before narrowing, so a number too large for int is clamped
    // instead of wrapping into the valid range.
    const long long v = it->get<long long>();
    if (v < lo || v > hi) {
        const int c = v < lo ? lo : hi;
        spdlog::warn("{}: {}.{}={} outside [{}, {}]; clamped to {}", file, at, key, v, lo, hi, c);
        return c;
    }
    return static_cast<int>(v);
}

}  // namespace

// Checks the file from the top down and throws at the first structural error, naming the field by
// its path. All four levels must be present. Keys it does not look for are ignored, so a misspelt
// optional key quietly leaves its default.
RoadConfig loadRoadConfig(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    std::string why;
    const nlohmann::json j = engine::readJsonFile(path, why, engine::LinkPolicy::Follow);
    // Tested before the object check, because a discarded value is not an object either and the
    // reason held in "why" would be lost.
    if (j.is_discarded()) throw engine::FatalError("road data " + why);
    if (!j.is_object()) throw engine::FatalError("road data " + path.string() + " is not a JSON object");

    RoadConfig c;
    // Without the key, the default from RoadConfig stays and goes through the same minimum check
    // below.
    if (auto it = j.find("pieceLength"); it != j.end()) {
        if (!it->is_number()) reject(file, "pieceLength", "not a number");
        c.pieceLength = it->get<float>();
    }
    // Written as a negated comparison so that a NaN would be refused too; "pieceLength <
    // MIN_PIECE_LENGTH" would let it through.
    if (!(c.pieceLength >= MIN_PIECE_LENGTH))
        reject(file, "pieceLength",
               fmt::format("{} is too short to keep up with the fastest car (at least {})", c.pieceLength,
                           MIN_PIECE_LENGTH));
    // Follows the length check, so the default is derived from an accepted length. One piece
    // length is also the smallest pass distance allowed below, so a file without the key causes no
    // warning.
    c.passDistance = c.pieceLength;
    if (auto it = j.find("passDistance"); it != j.end()) {
        if (!it->is_number()) reject(file, "passDistance", "not a number");
        c.passDistance = it->get<float>();
    }
    // Passing earlier than one length would pull a piece out from under the camera.
    if (!(c.passDistance >= c.pieceLength)) {
        spdlog::warn("{}: passDistance={} under pieceLength; clamped to {}", file, c.passDistance,
                     c.pieceLength);
        c.passDistance = c.pieceLength;
    }

    const auto levels = j.find("levels");
    if (levels == j.end() || !levels->is_object()) reject(file, "levels", "missing");
    for (std::size_t slot = 0; slot < LEVEL_KEYS.size(); ++slot) {
        const std::string at = "levels." + std::string(LEVEL_KEYS[slot]);
        const auto lv = levels->find(std::string(LEVEL_KEYS[slot]));
        if (lv == levels->end() || !lv->is_object()) reject(file, at, "missing");
        LevelRoadConfig& out = c.levels[slot];
        const auto sets = lv->find("sets");
        if (sets == lv->end() || !sets->is_array()) reject(file, at + ".sets", "missing");
        // A single set would be laid ahead of itself during its last repetition: pieces under the
        // car would jump away.
        if (sets->size() < 2)
            reject(file, at + ".sets", fmt::format("a road needs at least two sets, found {}", sets->size()));
        for (std::size_t i = 0; i < sets->size(); ++i) {
            const std::string sat = at + ".sets[" + std::to_string(i) + "]";
            const nlohmann::json& s = (*sets)[i];
            if (!s.is_object()) reject(file, sat, "not an object");
            RoadSetConfig rs;
            const auto piece = s.find("piece");
            if (piece == s.end() || !piece->is_string()) reject(file, sat + ".piece", "missing");
            rs.piece = piece->get<std::string>();
            // Checked at load time so that a wrong name stops the start-up with its field path,
            // rather than surfacing when buildRoad() instantiates the piece during a level's
            // setup.
            if (!findStyle(rs.piece)) reject(file, sat + ".piece", "no road piece '" + rs.piece + "'");
            const auto pieces = s.find("pieces");
            if (pieces == s.end() || !pieces->is_number_integer()) reject(file, sat + ".pieces", "missing");
            // Fewer than two pieces is an error, not something to clamp. This has to come before
            // readCount(), whose lower limit of 2 would otherwise raise a 1 to 2 with just a
            // warning.
            if (pieces->get<long long>() < 2)
                reject(file, sat + ".pieces", "a set needs at least two pieces");
            // With missing and too small values already refused, the upper limit is what acts
            // here: 100 pieces become 64.
            rs.pieces = readCount(s, "pieces", 8, 2, 64, file, sat);
            // One pass is the default and the minimum, so 0 becomes 1 with a warning.
            rs.repeats = readCount(s, "repeats", 1, 1, 1000, file, sat);
            out.sets.push_back(std::move(rs));
        }
        out.rain = readBool(*lv, "rain", file, at);
        out.snow = readBool(*lv, "snow", file, at);
        out.night = readBool(*lv, "night", file, at);
        // Optional: when the key is absent the field keeps its default. buildRoad() takes an empty
        // name to mean a level without terrain.
        if (auto t = lv->find("terrain"); t != lv->end()) {
            if (!t->is_string()) reject(file, at + ".terrain", "not a text");
            out.terrain = t->get<std::string>();
        }
    }
    return c;
}

// Returns a reference into the shared configuration, not a copy. Calling registerWorldTemplates()
// again changes what an earlier reference sees.
const RoadConfig& roadConfig() {
    if (!g_config) throw engine::FatalError("road data not loaded: registerWorldTemplates() first");
    return *g_config;
}

namespace {

// Builds one piece with its root at the origin and the scenery as children, so moving the root
// moves everything. The length is looked up when the piece is made, not when the factory is
// registered; with no configuration loaded, the RoadConfig default is used.
engine::GameObject* buildPiece(engine::Scene& scene, const PieceStyle& style) {
    const float len = g_config ? g_config->pieceLength : RoadConfig{}.pieceLength;
    engine::GameObject* root = scene.createObject(style.name);
    auto* road = root->addComponent<engine::Renderer>();
    // Four lanes and shoulders, x in [-50, 50], z in [0, len]: one mesh per length, made on load.
    road->mesh = "road_straight_" + std::to_string(static_cast<int>(len));
    road->color = style.asphalt;

    for (float side : {-1.0f, 1.0f}) {
        engine::GameObject* verge = scene.createObject(side < 0 ? "verge_left" : "verge_right", root);
        // Puts the strips at x = -150 and 150, slightly lower than the piece's origin.
        verge->transform()->localPosition = {side * (ROAD_HALF_WIDTH + 100), -0.1f, 0};
        auto* r = verge->addComponent<engine::Renderer>();
        r->mesh = "ground_strip";
        r->color = style.verge;
    }
    if (style.barrier) {
        engine::GameObject* rail = scene.createObject("guard_rail", root);
        rail->transform()->localPosition = {ROAD_HALF_WIDTH + 2, 0, 0};
        rail->addComponent<engine::Renderer>()->mesh = "guard_rail";
    }
    if (style.lamps) {
        for (float side : {-1.0f, 1.0f}) {
            engine::GameObject* lamp = scene.createObject(side < 0 ? "lamp_left" : "lamp_right", root);
            // Lamps stand at x = -56 and 56, outside the rail at 52, halfway along the piece. With
            // pieces end to end, that spaces the lamps of equal pieces one piece length apart.
            lamp->transform()->localPosition = {side * (ROAD_HALF_WIDTH + 6), 0, len * 0.5f};
            lamp->addComponent<engine::Renderer>()->mesh = "street_lamp";
            auto* light = lamp->addComponent<engine::Light>();
            light->type = engine::Light::Type::Point;
            light->color = {1.0f, 0.85f, 0.6f};
            light->range = 120;
        }
    }
    return root;
}

// The numbers depend on each other. 1500 drops a second living 0.6 seconds come to about 900 at
// once, below the cap of 3000, and a speed of 90 lets a drop fall 54 units in that time. Raise the
// lifetime or the rate and the cap may start to limit the density.
engine::GameObject* buildRain(engine::Scene& scene) {
    engine::GameObject* fx = scene.createObject("my_rain");
    // buildRoad() gives this same constant to the manager as rainRotation, so the template and the
    // manager agree on the slant.
    fx->transform()->setRotation(RAIN_ROTATION);
    auto* ps = fx->addComponent<engine::ParticleSystem>();
    ps->emissionRate = 1500;
    ps->maxParticles = 3000;
    ps->boxHalfExtents = {70, 1, 130};  // covers the road and a piece's length around the origin
    ps->direction = {0, -1, 0};
    ps->startSpeed = 90;
    ps->lifetime = 0.6f;
    ps->killBelowY = 0;
    ps->color = {0.75f, 0.8f, 0.9f, 0.45f};
    ps->size = 0.08f;
    ps->stretch = 12;
    ps->texture = "fx/raindrop";
    // Rain streaks draw after the other blended effects so lamps' glows do not cut them.
    fx->addComponent<game::SetRenderQueue>()->renderQueue = 3100;
    return fx;
}

// Falls ten times slower than the rain but lives ten times longer, so the basic drop is again 54
// units (9 x 6). About 400 x 6 = 2400 flakes are alive at once, under the cap of 4000.
engine::GameObject* buildSnow(engine::Scene& scene) {
    engine::GameObject* fx = scene.createObject("snow_low_2");
    auto* ps = fx->addComponent<engine::ParticleSystem>();
    ps->emissionRate = 400;
    ps->maxParticles = 4000;
    ps->boxHalfExtents = {70, 1, 130};
    ps->direction = {0, -1, 0};
    ps->startSpeed = 9;
    ps->speedJitter = 0.4f;
    ps->lifetime = 6;
    ps->killBelowY = 0;
    ps->sway = 1.5f;
    ps->color = {1, 1, 1, 0.9f};
    ps->size = 0.35f;
    ps->texture = "fx/snowflake";
    return fx;
}

}  // namespace

void registerWorldTemplates() {
    // Comes first so that bad road data throws before any template is registered.
    g_config = loadRoadConfig(assetDir() / "world" / "roads.json");
    // The names are put together as "road/" plus the style name, the form findStyle() takes apart.
    // The lambdas hold references into PIECE_STYLES, which outlives them as a namespace constant.
    auto& eng = engine::Engine::get();
    for (const PieceStyle& s : PIECE_STYLES)
        eng.registerTemplate(std::string("road/") + s.name,
                             [&s](engine::Scene& scene) { return buildPiece(scene, s); });
    eng.registerTemplate(game::YolManager2::RAIN_RESOURCE, buildRain);
    eng.registerTemplate(game::YolManager2::SNOW_RESOURCE, buildSnow);
}

// Creates the whole road up front: the manager, the pieces of all sets, then night cars and
// terrain where the level has them. Both lookups at the top can throw, and they run before any
// object is created, so a failure leaves the scene untouched.
void buildRoad(engine::Scene& scene, game::Level level) {
    const RoadConfig& cfg = roadConfig();
    const LevelRoadConfig& lv = cfg.levels[levelSlot(level)];
    auto& eng = engine::Engine::get();

    engine::GameObject* managerObj = scene.createObject("YolManager2");
    auto* yol = managerObj->addComponent<game::YolManager2>();
    // Pieces run from their origin to origin + length, so a distance of one piece length between
    // origins makes them meet without gap or overlap.
    yol->yollarArasiFark = cfg.pieceLength;
    yol->yolFarkToPass = cfg.passDistance;
    yol->snowOn = lv.snow;
    yol->rainOn = lv.rain;
    yol->isNight = lv.night;
    yol->rainRotation = RAIN_ROTATION;

    auto* warmUp = scene.createObject("WarmUpGraphics")->addComponent<game::WarmUpGraphics>();
    for (std::size_t n = 0; n < lv.sets.size(); ++n) {
        const RoadSetConfig& rs = lv.sets[n];
        engine::GameObject* setObj = scene.createObject("yol_set_" + std::to_string(n));
        auto* set = setObj->addComponent<game::YolSet>();
        set->yolParcalari.reserve(static_cast<std::size_t>(rs.pieces));
        for (int i = 0; i < rs.pieces; ++i) {
            // The first set starts half a piece behind the car, so the camera begins over it.
            const float z = n == 0 ? -cfg.pieceLength * 0.5f : PARKED_PIECE_Z;
            // The start position is the same for all pieces of a set: with a length of 240, those
            // of the first set are created at z = -120. Spacing them out is not done here.
            engine::GameObject* piece = eng.instantiate(rs.piece, {0, 0, z}, glm::quat(1, 0, 0, 0), setObj);
            // The suffix tells copies of a style apart: "_1_3" marks piece 3 of set 1, both
            // counted from 0.
            piece->setName(piece->name() + "_" + std::to_string(n) + "_" + std::to_string(i));
            // Order matters: the first transform later serves as the warm-up sample or as the
            // parent of the night cars. The loader's minimum of two pieces guarantees that it
            // exists.
            set->yolParcalari.push_back(piece->transform());
        }
        // yolSetleri and yolRepeats are parallel lists, so both must be extended together for
        // index n to describe the same set.
        yol->yolSetleri.push_back(set);
        yol->yolRepeats.push_back(rs.repeats);
        // Later sets are first met far into the race: show one piece of each once at the start.
        if (n > 0) warmUp->objects.push_back(set->yolParcalari.front());
    }

    // Runs after the loop because it needs the first piece of the first set. The cars become
    // children of that piece and therefore travel with it.
    if (lv.night) {
        // Parked cars with their lights on, on the verges of the first piece of the first set;
        // one per side is on show at a time.
        engine::Transform* host = yol->yolSetleri.front()->yolParcalari.front();
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < NIGHT_CARS_PER_SIDE; ++i) {
                engine::GameObject* car = scene.createObject(
                    (side == 0 ? "night_car_left_" : "night_car_right_") + std::to_string(i),
                    host->gameObject());
                auto* r = car->addComponent<engine::Renderer>();
                r->mesh = "parked_car" + std::to_string(i);
                // Varies the red part by index, giving 0.3, 0.5 and 0.7, so the three cars of a
                // side differ in colour as well as in mesh.
                r->color = {0.3f + 0.2f * static_cast<float>(i), 0.3f, 0.35f, 1};
                engine::GameObject* lamps = scene.createObject("tail_lamps", car);
                // Relative to the car: 2 units up and 8 units towards lower z. As a child, the
                // light follows its car.
                lamps->transform()->localPosition = {0, 2, -8};
                auto* light = lamps->addComponent<engine::Light>();
                light->type = engine::Light::Type::Point;
                light->color = {1, 0.1f, 0.05f};
                light->range = 25;
                (side == 0 ? yol->leftCars : yol->rightCars).push_back(car->transform());
            }
        }
        // The cars were created without a position of their own; the manager receives one spot for
        // each side instead.
        yol->leftCarPosition = LEFT_NIGHT_CAR;
        yol->rightCarPosition = RIGHT_NIGHT_CAR;
    }

    if (!lv.terrain.empty()) {
        engine::GameObject* terrain = scene.createObject("Terrain");
        // One unit below the origin height puts the terrain under the verges, which lie at -0.1.
        // The starting z comes from TerrainMover's own constant, so changing it there moves the
        // start here too.
        terrain->transform()->localPosition = {0, -1, game::TerrainMover::DISTANCE_AHEAD};
        terrain->addComponent<engine::Renderer>()->mesh = lv.terrain;
        terrain->addComponent<game::TerrainMover>();
    }
}

}  // namespace content
