/*
 * Binds the clip makers to their paths and builds the sound object of a scene. Two tables,
 * numbered families and single clips, feed both the registration steps and the list of paths, so a
 * new entry in either reaches both; music paths are computed from the piece number instead.
 * Effects are synthesized when their step runs, while music is only given a generator. The scene's
 * channels and lists find their clips by path alone, so the steps have to run before a sound
 * object is built.
 */
#include "content/sound/Sounds.h"

#include <algorithm>
#include <functional>
#include <string>

#include "content/sound/SoundBank.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/sound/SoundManager.h"

namespace content {

namespace {

using namespace content::sound;

// Clips that differ only by a number. The index runs from 0 to count - 1 and serves twice, as the
// end of the path and as the argument of make: "sounds/crash" with a count of 3 covers
// sounds/crash0 to sounds/crash2.
struct Family {
    const char* prefix;
    int count;
    // Takes the index alone, so the traffic horns bind their HornFamily in a lambda.
    std::function<std::shared_ptr<engine::AudioClip>(int)> make;
};

// The table is a local static, built on the first call and kept, so the reference stays valid for
// later callers.
const std::vector<Family>& families() {
    static const std::vector<Family> f = {
        {"sounds/engine", ENGINE_COUNT, makeEngineLoop},
        {"sounds/horn", ENGINE_COUNT, makeCarHorn},
        {"sounds/carhorn", CAR_HORN_COUNT, [](int i) { return makeTrafficHorn(HornFamily::Car, i); }},
        {"sounds/minibushorn", MINIBUS_HORN_COUNT,
         [](int i) { return makeTrafficHorn(HornFamily::Minibus, i); }},
        {"sounds/truckhorn", TRUCK_HORN_COUNT, [](int i) { return makeTrafficHorn(HornFamily::Truck, i); }},
        {"sounds/crash", CRASH_COUNT, makeCrash},
        {"sounds/hit", HIT_COUNT, makeHit},
        {"sounds/scrape", SCRAPE_COUNT, makeScrape},
        {"sounds/skid", SKID_COUNT, makeSkid},
        {"sounds/pass", PASS_COUNT, makeTrafficPass},
        {"sounds/backfire", BACKFIRE_COUNT, makeBackfire},
        {"sounds/blowoff", BLOWOFF_COUNT, makeBlowOff},
        {"sounds/thunder", THUNDER_COUNT, makeThunder},
    };
    return f;
}

// A clip with a full path and no variants. The plain function pointer lets the table below be
// constexpr, which a std::function member would not.
struct Single {
    const char* path;
    std::shared_ptr<engine::AudioClip> (*make)();
};

constexpr Single kSingles[] = {
    {"sounds/rain", makeRain},
    {"sounds/siren", makeSiren},
    {"sounds/gui_purchase", makePurchaseChime},
    {"sounds/gui_fuuyt", makeGuiWhoosh},
    {"sounds/gui_coin", makeCoinTicks},
    {"sounds/near_miss", makeNearMissSting},
};

// Piece 0 has a name of its own; the others use their number, so piece 3 is "music/3".
std::string musicPath(int piece) {
    return piece == 0 ? "music/menu1" : "music/" + std::to_string(piece);
}

// The bare pointer keeps nothing alive: the clip must be owned elsewhere for as long as a channel
// or list refers to it.
const engine::AudioClip* clip(const std::string& path) {
    return engine::AudioClips::get(path).get();
}

// Position i of the result is the clip whose path ends in i, so the order of the list is the order
// of the variants.
std::vector<const engine::AudioClip*> clipList(const char* prefix, int count) {
    std::vector<const engine::AudioClip*> out;
    for (int i = 0; i < count; ++i) out.push_back(clip(prefix + std::to_string(i)));
    return out;
}

}  // namespace

// One step per family in table order, then a last one for the single clips and the music. Building
// the list makes no sound; the work happens as each step is called.
std::vector<std::function<void()>> soundSteps() {
    std::vector<std::function<void()>> steps;
    for (const Family& f : families())
        steps.emplace_back([f] {
            for (int i = 0; i < f.count; ++i) {
                const std::string path = f.prefix + std::to_string(i);
                // The check comes before make, so a repeated step costs no synthesis and a clip
                // already under the path stays.
                if (!engine::AudioClips::has(path)) engine::AudioClips::registerClip(path, f.make(i));
            }
        });
    steps.emplace_back([] {
        for (const Single& s : kSingles)
            if (!engine::AudioClips::has(s.path)) engine::AudioClips::registerClip(s.path, s.make());
        // The generator captures piece by value because it may run long after this loop has ended.
        for (int piece = 0; piece < MUSIC_COUNT; ++piece)
            if (!engine::AudioClips::has(musicPath(piece)))
                engine::AudioClips::registerGenerator(musicPath(piece), [piece] { return makeMusic(piece); });
    });
    return steps;
}

void registerSounds() {
    for (const auto& step : soundSteps()) step();
}

// The result is dropped, as the request itself is what sets off the generator; the last
// registration step must therefore have run.
void prepareMenuMusic() {
    engine::AudioClips::get(musicPath(0));
}

// Reads only the tables, so it can be called before anything is registered.
std::vector<std::string> soundPaths() {
    std::vector<std::string> out;
    for (const Family& f : families())
        for (int i = 0; i < f.count; ++i) out.push_back(f.prefix + std::to_string(i));
    for (const Single& s : kSingles) out.emplace_back(s.path);
    for (int piece = 0; piece < MUSIC_COUNT; ++piece) out.push_back(musicPath(piece));
    std::sort(out.begin(), out.end());
    return out;
}

// The interface channels are made for both kinds of scene and the rest for a race alone; withRain
// has no effect in a menu scene.
engine::GameObject* buildSoundManager(engine::Scene& scene, bool menuScene, bool withRain) {
    auto& eng = engine::Engine::get();
    // Every channel is assigned before the component's awake runs (at the batch's end).
    eng.beginBatch();
    engine::GameObject* root = scene.createObject("SoundManager");
    auto* sm = root->addComponent<game::SoundManager>();
    sm->sceneKind = menuScene ? game::SoundManager::SceneKind::Menu : game::SoundManager::SceneKind::Race;
    // Adds a child under the root with one AudioSource. A null clipPath leaves the source without
    // a clip at this point.
    auto channel = [&](const char* name, const char* clipPath, bool loop) {
        engine::GameObject* obj = scene.createObject(name, root);
        auto* a = obj->addComponent<engine::AudioSource>();
        if (clipPath) a->setClip(clip(clipPath));
        a->setLoop(loop);
        return a;
    };
    sm->audioPurchaseSuccess = channel("audioPurchaseSuccess", "sounds/gui_purchase", false);
    sm->audioGUIFuuyt = channel("audioGUIFuuyt", "sounds/gui_fuuyt", false);
    sm->audioGUICoin = channel("audioGUICoin", "sounds/gui_coin", true);
    if (!menuScene) {
        sm->audioCarEngine = channel("audioCarEngine", "sounds/engine0", true);  // the car sets its own
        sm->audioCarHorn = channel("audioCarHorn", "sounds/horn0", true);
        sm->audioOurAmbulanceSiren = channel("audioOurAmbulanceSiren", "sounds/siren", true);
        sm->audioCrash = channel("audioCrash", nullptr, false);
        sm->audioHorns = channel("audioHorns", nullptr, false);
        sm->audioHits = channel("audioHits", nullptr, false);
        sm->audioSkid = channel("audioSkid", nullptr, false);
        sm->audioTrafficPass = channel("audioTrafficPass", nullptr, false);
        sm->audioBackFire = channel("audioBackFire", nullptr, false);
        sm->audioBlowOff = channel("audioBlowOff", nullptr, false);
        sm->audioThunder = channel("audioThunder", nullptr, false);
        // Without rain neither the child object nor the assignment to audioRain happens.
        if (withRain) sm->audioRain = channel("audioRain", "sounds/rain", true);
        sm->audioSourceInGameMusic = channel("audioSourceInGameMusic", nullptr, true);
        sm->audioNearMiss = channel("audioNearMiss", nullptr, false);
        sm->audioScrape = channel("audioScrape", nullptr, false);

        // The lists use the same count constants as the families table, so they ask for exactly
        // the variants that are registered.
        sm->blowOffSounds = clipList("sounds/blowoff", BLOWOFF_COUNT);
        sm->backfireSounds = clipList("sounds/backfire", BACKFIRE_COUNT);
        sm->skidSounds = clipList("sounds/skid", SKID_COUNT);
        sm->crashSounds = clipList("sounds/crash", CRASH_COUNT);
        sm->hitSounds = clipList("sounds/hit", HIT_COUNT);
        sm->carHornSounds = clipList("sounds/carhorn", CAR_HORN_COUNT);
        sm->minibusHornSounds = clipList("sounds/minibushorn", MINIBUS_HORN_COUNT);
        sm->truckHornSounds = clipList("sounds/truckhorn", TRUCK_HORN_COUNT);
        sm->trafficPassSounds = clipList("sounds/pass", PASS_COUNT);
        sm->thunderSounds = clipList("sounds/thunder", THUNDER_COUNT);
        sm->nearMissSounds = {clip("sounds/near_miss")};
        sm->scrapeSounds = clipList("sounds/scrape", SCRAPE_COUNT);
    }
    // The clip lists, like the channels, must be filled before this call.
    eng.endBatch();
    return root;
}

}  // namespace content
