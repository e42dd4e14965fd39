// The cost of the game's sound: making the clips (effects at start-up, each piece of music on first
// use) and one frame of audio with every channel of a race busy, silent (--headless) and rendered
// through the loopback device (--audio-out). Reported as fractions of the 16.67 ms frame budget:
// budget_fraction = seconds per iteration / (1/60 s): 0.5 is half a frame; 30 is half a second.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>
#include "BenchMain.h"

#include "content/sound/SoundBank.h"
#include "content/sound/Sounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/save/qnStorage.h"
#include "game/sound/SoundManager.h"

namespace {

using namespace content::sound;

constexpr double FRAME_BUDGET = 1.0 / 60.0;

// Runs the loop body, timing it on the steady clock, and reports seconds per iteration / budget.
template <class F>
void runTimed(benchmark::State& state, F&& body) {
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double perIteration = state.iterations() ? seconds / static_cast<double>(state.iterations()) : 0.0;
    state.counters["budget_fraction"] = perIteration / FRAME_BUDGET;
}

void makeEffects() {
    for (int i = 0; i < ENGINE_COUNT; ++i) {
        benchmark::DoNotOptimize(makeEngineLoop(i));
        benchmark::DoNotOptimize(makeCarHorn(i));
    }
    for (int i = 0; i < CAR_HORN_COUNT; ++i) benchmark::DoNotOptimize(makeTrafficHorn(HornFamily::Car, i));
    for (int i = 0; i < MINIBUS_HORN_COUNT; ++i)
        benchmark::DoNotOptimize(makeTrafficHorn(HornFamily::Minibus, i));
    for (int i = 0; i < TRUCK_HORN_COUNT; ++i)
        benchmark::DoNotOptimize(makeTrafficHorn(HornFamily::Truck, i));
    for (int i = 0; i < CRASH_COUNT; ++i) benchmark::DoNotOptimize(makeCrash(i));
    for (int i = 0; i < HIT_COUNT; ++i) benchmark::DoNotOptimize(makeHit(i));
    for (int i = 0; i < SKID_COUNT; ++i) benchmark::DoNotOptimize(makeSkid(i));
    for (int i = 0; i < PASS_COUNT; ++i) benchmark::DoNotOptimize(makeTrafficPass(i));
    for (int i = 0; i < BACKFIRE_COUNT; ++i) benchmark::DoNotOptimize(makeBackfire(i));
    for (int i = 0; i < BLOWOFF_COUNT; ++i) benchmark::DoNotOptimize(makeBlowOff(i));
    for (int i = 0; i < THUNDER_COUNT; ++i) benchmark::DoNotOptimize(makeThunder(i));
    benchmark::DoNotOptimize(makeRain());
    benchmark::DoNotOptimize(makeSiren());
    benchmark::DoNotOptimize(makePurchaseChime());
    benchmark::DoNotOptimize(makeGuiWhoosh());
    benchmark::DoNotOptimize(makeCoinTicks());
}

// Every effect clip: what registerSounds makes at start-up.
void BM_GenerateEffects(benchmark::State& state) {
    runTimed(state, makeEffects);
}
BENCHMARK(BM_GenerateEffects)->Unit(benchmark::kMillisecond);

// What a scene waits for when it first plays a piece of music (0: the menu's, 1..7: the race
// tracks): the piece is planned and its drum kit made; the sound is made on the clip's own thread.
void BM_GenerateMusic(benchmark::State& state) {
    const int piece = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto clip = makeMusic(piece);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        clip.reset();  // untimed: waits for the part its thread is making
        state.ResumeTiming();
    }
    state.counters["budget_fraction"] = seconds / static_cast<double>(state.iterations()) / FRAME_BUDGET;
}
BENCHMARK(BM_GenerateMusic)->DenseRange(0, MUSIC_COUNT - 1)->Unit(benchmark::kMillisecond);

// A whole piece, start to loop (over three minutes of music): the work of the clip's thread.
void BM_GenerateWholeMusic(benchmark::State& state) {
    const int piece = static_cast<int>(state.range(0));
    runTimed(state, [piece] { benchmark::DoNotOptimize(makeMusic(piece)->samples().data()); });
}
BENCHMARK(BM_GenerateWholeMusic)
    ->DenseRange(0, MUSIC_COUNT - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The first play of a piece as a race start or the menu has it, heard through the loopback
// device: from asking for the clip until its first frame is rendered (the device waits for the
// first second of music to be made). Before pieces were made in parts, this was the whole piece.
void BM_MusicFirstFrame(benchmark::State& state) {
    const int piece = static_cast<int>(state.range(0));
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::AudioSystem audio;
    eng.addSystem(&audio);
    audio.openLoopback({}, engine::AudioSystem::LoopbackOptions{});
    auto* src = eng.activeScene().createObject("music")->addComponent<engine::AudioSource>();
    src->setLoop(true);
    runTimed(state, [&] {
        auto clip = makeMusic(piece);
        src->setClip(clip.get());
        src->play();
        eng.frame(1.0 / 60.0);
        src->stop();
        src->setClip(nullptr);
        eng.frame(1.0 / 60.0);
    });
    audio.close();
}
BENCHMARK(BM_MusicFirstFrame)->DenseRange(0, MUSIC_COUNT - 1)->Unit(benchmark::kMillisecond);

// All clips at once: the effects and the eight pieces, whole.
void BM_GenerateEverything(benchmark::State& state) {
    runTimed(state, [] {
        makeEffects();
        for (int piece = 0; piece < MUSIC_COUNT; ++piece)
            benchmark::DoNotOptimize(makeMusic(piece)->samples().data());
    });
}
BENCHMARK(BM_GenerateEverything)->Unit(benchmark::kMillisecond)->Iterations(3);

// A race scene holding only its sound manager, with every channel busy: the engine revving, the
// horn and both sirens, rain, music, and one-shots started again and again on every channel.
class BusyRace {
  public:
    explicit BusyRace(bool loopback) {
        dir_ = std::filesystem::temp_directory_path() / ("nearmiss-audio-bench-" + std::to_string(loopback));
        std::filesystem::remove_all(dir_);
        engine::PrefStore::instance().open(dir_);
        game::qnStorage::Reset();
        content::registerSounds();
        engine_ = std::make_unique<engine::Engine>(platform_);
        audio_ = std::make_unique<engine::AudioSystem>();
        tweens_ = std::make_unique<engine::TweenSystem>();
        engine_->addSystem(tweens_.get());
        engine_->addSystem(audio_.get());
        if (loopback) {
            engine::AudioSystem::LoopbackOptions o;
            audio_->openLoopback({}, o);  // rendered and measured, written nowhere
        }
        engine_->registerScene("race", [](engine::Scene& s) { content::buildSoundManager(s, false, true); });
        engine_->loadSceneNow("race");
        sm_ = engine_->find("SoundManager")->getComponent<game::SoundManager>();
        sm_->setCarEngineSound(engine::AudioClips::get("sounds/engine6").get(), false);
        sm_->setCarEngineVolume(0.58f, false);
        sm_->playCarEngine(false);
        sm_->playCarHorn();
        sm_->audioOurAmbulanceSiren->play();
        ambulance_ = engine_->activeScene().createObject("ambulance")->addComponent<engine::AudioSource>();
        ambulance_->setClip(engine::AudioClips::get("sounds/siren").get());
        ambulance_->setLoop(true);
        ambulance_->play();
        sm_->setAudioAmbulanceSiren(ambulance_);
        sm_->fadeInRain(0.1f);
        sm_->playGUICoin();
        for (int i = 0; i < 120; ++i) frame();
    }
    ~BusyRace() {
        engine_.reset();
        tweens_.reset();
        audio_.reset();
        engine::PrefStore::instance().close();
        game::qnStorage::Reset();
        std::filesystem::remove_all(dir_);
    }
    void frame() {
        ++f_;
        sm_->setCarEnginePitch(1.2f + 0.9f * static_cast<float>(f_ % 150) / 150.0f, false);
        // Keep every one-shot channel busy.
        if (f_ % 20 == 0) sm_->playTrafficPass();
        if (f_ % 25 == 0) sm_->playRandomHornType(1 + f_ % 3);
        if (f_ % 30 == 0) sm_->playRandomHit();
        if (f_ % 35 == 0) sm_->playBackFire();
        if (f_ % 40 == 0) sm_->playBlowOff();
        if (f_ % 45 == 0) sm_->playSkidAudio();
        if (f_ % 90 == 0) sm_->playCrashAudio(50);
        if (f_ % 240 == 0) sm_->playRandomThunder();
        engine_->frame(1.0 / 60.0);
        if (audio_->mode() == engine::AudioSystem::Mode::Loopback) audio_->clearCaptured();
    }

  private:
    std::filesystem::path dir_;
    engine::HeadlessPlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::AudioSystem> audio_;
    std::unique_ptr<engine::TweenSystem> tweens_;
    game::SoundManager* sm_ = nullptr;
    engine::AudioSource* ambulance_ = nullptr;
    long long f_ = 0;
};

// Arg 0: silent (--headless: logical state only). Arg 1: the loopback device renders the frame.
void BM_AudioFrameEveryChannelBusy(benchmark::State& state) {
    BusyRace race(state.range(0) != 0);
    runTimed(state, [&race] { race.frame(); });
}
BENCHMARK(BM_AudioFrameEveryChannelBusy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
