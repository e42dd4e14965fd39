/*
 * Plays, fades and mixes the game's music and effects on audio channels held as references, which
 * are checked before use so that a missing channel is skipped. awake applies the saved volumes and
 * then sees to race or menu music. Levels derive from musicVolume or soundVolume, mostly times a
 * factor for the channel. Fades come in two kinds: routines that step the volume frame by frame,
 * and tweens that can call a handler by name when they end. Those names must match the ones
 * registerHandlers sets up at construction.
 */
#include "game/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenSystem.h"
#include "game/race/GameStateManager.h"  // lastPlayedMusicNo
#include "game/save/SaveGameManager.h"   // the saved volumes and the played-once flag

namespace game {

namespace {

using engine::AudioSource;
using engine::AudioSourceRef;

// Makes a channel play without restarting it: resumes it when paused, starts it when stopped.
void ensurePlaying(AudioSource* a) {
    if (a && !a->isPlaying()) a->play();
}

// Linear fades stop at the loudest a source can be, so a target above 1 still ends.
float reachable(float target) {
    return std::min(target, 1.0f);
}

}  // namespace

SoundManager::SoundManager() {
    registerHandlers();
}

// The match is exact. With sceneKind on Auto, a scene of another name counts as a race scene, so a
// new menu scene must be added here or set its kind.
bool SoundManager::isMenuSceneName(std::string_view sceneName) {
    return sceneName == "menu" || sceneName == "carselect_new" || sceneName == "gamemode";
}

// ---------------------------------------------------------------- creation

void SoundManager::awake() {
    // 1. The very first launch: both volumes 0.75, saved.
    if (!SaveGameManager::getPlayedOnce()) {
        SaveGameManager::saveMusicVolume(0.75f);
        SaveGameManager::saveSoundVolume(0.75f);
        // Makes this block run once; without the flag, each awake would put the player's volumes
        // back to 0.75.
        SaveGameManager::savePlayedOnce(true);
    }
    // 2. The saved volumes, applied.
    musicVolume = SaveGameManager::getMusicVolume();
    soundVolume = SaveGameManager::getSoundVolume();
    // Both setters reach only the channels referenced at this point; a menu source created further
    // down needs its own call.
    setSoundVolume(soundVolume);
    setMusicVolume(musicVolume);

    auto& eng = engine::Engine::get();
    // The scene's name decides only on Auto; an explicit kind wins over it.
    const bool menu = sceneKind == SceneKind::Auto ? isMenuSceneName(eng.activeScene().name())
                                                   : sceneKind == SceneKind::Menu;
    if (!menu) {
        // 4. A race scene.
        startInGameMusic();
        return;
    }
    // 3. A menu scene: the menu music goes on across menu scenes.
    if (engine::GameObject* existing = eng.find(MENU_MUSIC_OBJECT)) {
        // Neither volume nor playback is touched, so the music runs on at the level it has,
        // without a new fade.
        audioSourceMainMenuMusic = existing->getComponent<AudioSource>();
        return;
    }
    engine::GameObject* holder = eng.activeScene().createObject(std::string(MENU_MUSIC_OBJECT));
    // The object must outlive its scene: the next menu scene finds it by name and takes the branch
    // above instead of creating a second one.
    eng.dontDestroyOnLoad(holder);
    auto* music = holder->addComponent<AudioSource>();
    music->setClip(engine::AudioClips::get(MENU_MUSIC_CLIP).get());
    music->setLoop(true);
    audioSourceMainMenuMusic = music;
    // The earlier call ran before this source was referenced. startMenuMusic then takes the volume
    // to 0 and fades up from there.
    setMusicVolume(musicVolume);
    startMenuMusic();
}

// ---------------------------------------------------------------- music

void SoundManager::startMenuMusic() {
    AudioSource* m = audioSourceMainMenuMusic.get();
    // Music that is already playing is left alone, so calling this again does not restart it.
    if (!m || m->isPlaying()) return;
    // Silenced before play, so nothing is heard at the full level ahead of the fade's first step.
    m->setVolume(0);
    m->play();
    // The 4 seconds are for a whole volume unit: a target of 0.5 is reached in about 2.
    fadein(musicVolume * MENU_MUSIC_VOLUME_KATSAYISI, 4.0f, m);
}

void SoundManager::onApplicationPause(bool paused) {
    AudioSource* m = audioSourceMainMenuMusic.get();
    if (paused) {
        if (m && m->isPlaying()) {
            m->pause();
            // Set only when this call did the pausing; the resume branch relies on it.
            menuMusicWaiting_ = true;
        }
    } else {
        // Only the music that we paused: music stopped or faded away meanwhile stays so.
        if (m && menuMusicWaiting_) m->unPause();
        // Cleared even when there was no source to resume, so an old pause cannot act on a later
        // resume.
        menuMusicWaiting_ = false;
    }
}

void SoundManager::startInGameMusic() {
    AudioSource* m = audioSourceInGameMusic.get();
    if (!m || m->isPlaying()) return;
    int track = 0;
    // Draws again while the result equals the last track, so no track follows itself. The loop can
    // end only if RACE_TRACKS is at least 2; with a single track the same number would come up for
    // good.
    do {
        track = engine::Random::range(1, RACE_TRACKS + 1);
    } while (track == GameStateManager::lastPlayedMusicNo);
    m->setClip(engine::AudioClips::get(std::string(MUSIC_PREFIX) + std::to_string(track)).get());
    // Kept outside this component, so the choice is still known when a later race scene has a new
    // SoundManager.
    GameStateManager::lastPlayedMusicNo = track;
    if (logDebug) spdlog::debug("SoundManager: race music {}", track);
    // No play call is needed here: the fade routine starts the source itself, at volume 0.
    fadein(musicVolume * MUSIC_VOLUME_KATSAYISI, 1.5f, m);
}

// Also the completion of fadeOutMusic, called by name when the volume has reached 0.
void SoundManager::pauseMusic() {
    if (AudioSource* m = audioSourceInGameMusic.get()) m->pause();
}

void SoundManager::stopMusic() {
    if (AudioSource* m = audioSourceInGameMusic.get()) m->stop();
}

void SoundManager::resumeMusic() {
    ensurePlaying(audioSourceInGameMusic.get());
}

// The tween runs in real time, so it does not depend on the game's time scale. It ends in a pause
// rather than a stop, which lets resumeMusic go on from the same place.
void SoundManager::fadeOutMusic(float seconds) {
    tweenVolume(audioSourceInGameMusic, 0.0f, seconds, true, "pauseMusic");
}

// resumeMusic comes as the completion: a paused track is set playing when the tween ends, and one
// that is already playing is not restarted.
void SoundManager::fadeInMusic(float seconds) {
    tweenVolume(audioSourceInGameMusic, musicVolume * MUSIC_VOLUME_KATSAYISI, seconds, true, "resumeMusic");
}

// Goes down to 0.005 and has no completion, so the source keeps playing almost silently.
// fadeInMenuMusic then only has to raise the volume, and startMenuMusic still sees music that is
// playing.
void SoundManager::fadeOutMenuMusic() {
    tweenVolume(audioSourceMainMenuMusic, 0.005f, 0.5f, false);
}

void SoundManager::fadeInMenuMusic() {
    tweenVolume(audioSourceMainMenuMusic, musicVolume * MENU_MUSIC_VOLUME_KATSAYISI, 1.5f, false);
}

// ---------------------------------------------------------------- one-shots

void SoundManager::oneShot(const AudioSourceRef& channel, const Clips& clips) {
    AudioSource* a = channel.get();
    // Checked before the draw: an empty list would give range nothing to choose from, and a
    // skipped sound leaves the random stream where it was.
    if (!a || clips.empty()) return;
    // The upper end is exclusive: three clips give 0, 1 or 2.
    const int i = engine::Random::range(0, static_cast<int>(clips.size()));
    a->playOneShot(clips[static_cast<std::size_t>(i)]);
}

void SoundManager::playCrashAudio(float /*speedDiff: every crash sounds alike, however hard*/) {
    oneShot(audioCrash, crashSounds);
}
void SoundManager::playBlowOff() {
    oneShot(audioBlowOff, blowOffSounds);
}
void SoundManager::playBackFire() {
    oneShot(audioBackFire, backfireSounds);
}
void SoundManager::playSkidAudio() {
    oneShot(audioSkid, skidSounds);
}
void SoundManager::playTrafficPass() {
    oneShot(audioTrafficPass, trafficPassSounds);
}
void SoundManager::playRandomHit() {
    // Counted even if no hit can be heard, because playScrape chooses its clip from this number.
    ++hitsPlayed_;
    oneShot(audioHits, hitSounds);
}
void SoundManager::playRandomThunder() {
    oneShot(audioThunder, thunderSounds);
}

float SoundManager::stingPitch(int streak) {
    // A streak of 1 or less gives 0 steps, and streaks above STING_MAX_STEPS + 1 sound no higher
    // than that one.
    const int steps = std::clamp(streak - 1, 0, STING_MAX_STEPS);
    // Twelve semitones double the frequency, so 0 steps give pitch 1, and a total of 12 semitones
    // would give 2.
    return std::exp2(static_cast<float>(steps) * STING_SEMITONES_PER_STEP / 12.0f);
}

void SoundManager::playNearMissSting(int streak) {
    AudioSource* a = audioNearMiss.get();
    if (!a || nearMissSounds.empty()) return;
    // One sting; no random pick, so the game's random stream is the same with or without it.
    a->setPitch(stingPitch(streak));
    a->playOneShot(nearMissSounds.front());
}

void SoundManager::playScrape() {
    AudioSource* a = audioScrape.get();
    if (!a || scrapeSounds.empty()) return;
    // Chosen by the hit count instead of a random draw: with 4 clips and 6 hits so far, 6 % 4
    // picks index 2. Scrapes between two hits therefore repeat the same clip.
    a->playOneShot(scrapeSounds[static_cast<std::size_t>(hitsPlayed_) % scrapeSounds.size()]);
}

void SoundManager::playLaunchSkidAudio() {
    AudioSource* a = audioSkid.get();
    if (!a || skidSounds.empty()) return;
    // Only the first two clips serve for a launch. With a single clip the draw of 1 is lowered to
    // 0, but the draw still takes place.
    const int i = std::min(engine::Random::range(0, 2), static_cast<int>(skidSounds.size()) - 1);
    a->playOneShot(skidSounds[static_cast<std::size_t>(i)]);
}

void SoundManager::stopSkidAudio() {
    AudioSource* a = audioSkid.get();
    // fadingOut keeps repeated calls from stacking fades that would each lower the volume. The
    // flag is shared by the linear fade-outs of this manager, so one running on another source
    // also holds this one back.
    if (a && a->isPlaying() && !fadingOut) fadeout(1.5f, a);
}

// Types other than 1, 2 and 3 play nothing.
void SoundManager::playRandomHornType(int type) {
    switch (type) {
        case 3:
            oneShot(audioHorns, truckHornSounds);
            break;
        case 2:
            oneShot(audioHorns, minibusHornSounds);
            break;
        case 1:
            oneShot(audioHorns, carHornSounds);
            break;
        default:
            break;
    }
}

// This and the other GUI sounds use play, not playOneShot: what is heard is the clip the channel
// itself holds.
void SoundManager::playGUIPurchaseSuccess() {
    if (AudioSource* a = audioPurchaseSuccess.get()) a->play();
}
void SoundManager::playGUIFuuyt() {
    if (AudioSource* a = audioGUIFuuyt.get()) a->play();
}
void SoundManager::playGUICoin() {
    if (AudioSource* a = audioGUICoin.get()) a->play();
}
void SoundManager::stopGUICoin() {
    if (AudioSource* a = audioGUICoin.get()) a->stop();
}

// ---------------------------------------------------------------- linear fades

void SoundManager::fadein(float fadeToVolume, float fadeTime, AudioSource* aud) {
    if (!aud) return;
    // The routine gets a reference rather than the bare pointer, because the source may be
    // destroyed between two frames.
    startRoutine(fadeinRoutine(fadeToVolume, fadeTime, AudioSourceRef(aud)));
}

void SoundManager::fadeout(float fadeTime, AudioSource* aud) {
    if (!aud) return;
    startRoutine(fadeoutRoutine(fadeTime, AudioSourceRef(aud), false));
}

// Destroys the source's whole game object at the end, not just the source.
void SoundManager::fadeoutAndDestroy(float fadeTime, AudioSource* aud) {
    if (!aud) return;
    startRoutine(fadeoutRoutine(fadeTime, AudioSourceRef(aud), true));
}

void SoundManager::fadeoutAndDestroy(engine::GameObject* obj, float seconds) {
    if (!obj) return;
    // An object without a source has nothing to fade and is destroyed without waiting for the
    // given seconds.
    if (AudioSource* a = obj->getComponent<AudioSource>())
        fadeoutAndDestroy(seconds, a);
    else
        engine::Engine::get().destroy(obj);
}

// The rate is one volume unit per fadeTime: reaching v takes v x fadeTime seconds, and the last
// step may overshoot by up to one frame's increment (by design). A volume set by anyone
// else meanwhile (the player's slider, a volume tween) ends the fade where it stands: the fade
// would otherwise climb on past a level the player has just chosen, or fight the tween.
engine::Routine SoundManager::fadeinRoutine(float fadeToVolume, float fadeTime, AudioSourceRef aud) {
    if (!aud) co_return;
    aud->setVolume(0);
    aud->play();
    fadingIn = true;
    const float target = reachable(fadeToVolume);
    // Read back instead of assumed, so the comparison below is with the value the source really
    // stored.
    float ours = aud->volume();
    // With a fadeTime of 4 and frames of 0.02 s each step is 0.005, so a target of 0.3 takes 60
    // frames, or 1.2 s. The reference is tested first because the source may have gone during the
    // wait.
    while (aud && aud->volume() < target && aud->volume() == ours) {
        // A fadeTime of 0 or less gives a step of 1, which covers the whole range at once and
        // avoids a division by zero.
        const float step = fadeTime > 0 ? engine::Time::deltaTime() / fadeTime : 1.0f;
        aud->setVolume(aud->volume() + step);
        ours = aud->volume();
        co_await engine::nextFrame();
    }
    // Reached however the loop ends: target met, volume changed by others, or source gone.
    fadingIn = false;
}

engine::Routine SoundManager::fadeoutRoutine(float fadeTime, AudioSourceRef aud, bool destroyAfter) {
    if (!aud) co_return;
    // Remembered for the end, when the source gets its level back. The fall also takes fadeTime
    // per whole unit: from 0.6 with a fadeTime of 1.5 it lasts about 0.9 s.
    const float startVolume = aud->volume();
    fadingOut = true;
    // Unlike the fade-in, this does not give way when the volume is changed meanwhile; it carries
    // on down from the new value.
    while (aud && aud->volume() > 0) {
        const float step = fadeTime > 0 ? engine::Time::deltaTime() / fadeTime : 1.0f;
        aud->setVolume(aud->volume() - step);
        co_await engine::nextFrame();
    }
    fadingOut = false;
    if (AudioSource* a = aud.get()) {
        // Stopped before the level is restored, otherwise the sound would be heard again at its
        // old volume. With that level back, the next one-shot on the channel is audible.
        a->stop();
        if (destroyAfter)
            engine::Engine::get().destroy(a->gameObject());
        else
            a->setVolume(startVolume);
    }
}

// ---------------------------------------------------------------- volume tweens

void SoundManager::tweenVolume(const AudioSourceRef& channel, float to, float seconds, bool realTime,
                               std::string_view completion, bool withIsAI, bool isAI) {
    AudioSource* a = channel.get();
    // Without a source there is no tween, and so the completion is not called either.
    if (!a) return;
    // Copied for the callback: channel refers to a member that may be set to another source while
    // the tween runs.
    AudioSourceRef ref = channel;
    // Starts from the present volume, so a fade that turns round halfway does not jump.
    engine::Tween& t = engine::Tweens::valueTo(a->gameObject(), a->volume(), to, seconds)
                           .channel(VOLUME_TWEEN_CHANNEL)
                           .realTime(realTime)
                           .onUpdate([ref](float v) {
                               if (AudioSource* s = ref.get()) s->setVolume(v);
                           });
    // The handler is looked up by name on this component's object. withIsAI decides whether it
    // receives a bool, which must fit the way that name is registered.
    if (!completion.empty())
        t.onComplete(gameObject(), completion,
                     withIsAI ? engine::HandlerArg::ofBool(isAI) : engine::HandlerArg::none());
}

// The siren is left stopped at volume 0; resetOurAmbulanceSiren or a fade-in has to raise it
// before it can be heard again.
void SoundManager::fadeOutOurAmbulanceSiren(float seconds) {
    tweenVolume(audioOurAmbulanceSiren, 0.0f, seconds, false, "stopOurAmbulanceSiren");
}
void SoundManager::fadeInOurAmbulanceSiren(float seconds) {
    tweenVolume(audioOurAmbulanceSiren, soundVolume * OUR_SIREN_VOLUME_KATSAYISI, seconds, false);
}
void SoundManager::fadeOutRain(float seconds) {
    tweenVolume(audioRain, 0.0f, seconds, false, "stopRain");
}
void SoundManager::fadeInRain(float seconds) {
    AudioSource* r = audioRain.get();
    if (!r) return;
    // fadeOutRain ends with a stop, so the channel has to be started again before its volume
    // climbs.
    ensurePlaying(r);
    tweenVolume(audioRain, soundVolume, seconds, false);
}
void SoundManager::fadeOutHorn(float seconds) {
    tweenVolume(audioCarHorn, 0.0f, seconds, false, "stopCarHorn");
}
void SoundManager::fadeInCarHorn(float seconds) {
    tweenVolume(audioCarHorn, soundVolume * HORN_VOLUME_KATYASISI, seconds, false);
}
void SoundManager::fadeOutCarEngine(float seconds, bool isAI) {
    // The last two arguments make the completion carry the bool that pauseMotor is registered
    // with. The engine is paused, not stopped, and fadeInCarEngine picks it up again.
    tweenVolume(audioCarEngine, 0.0f, seconds, false, "pauseMotor", true, isAI);
}
void SoundManager::fadeInCarEngine(float seconds, bool /*isAI*/) {
    ensurePlaying(audioCarEngine.get());
    tweenVolume(audioCarEngine, soundVolume * baseEngineVolume * ENGINE_VOLUME_KATYASISI, seconds, false);
}

// ---------------------------------------------------------------- groups

void SoundManager::fadeOutCarSounds(float seconds) {
    fadeOutCarEngine(seconds, false);
    fadeOutHorn(seconds);
    fadeOutOurAmbulanceSiren(seconds);
}

// Covers the continuous sounds; one-shots such as crashes or hits are left to ring out.
void SoundManager::fadeOutAllSounds(float seconds) {
    fadeOutCarSounds(seconds);
    fadeOutAmbulanceSiren(seconds);
    fadeOutRain(seconds);
}

// Only the engine and the rain are also set playing. The horn and our siren just get their volume
// back, so they stay silent if they were stopped.
void SoundManager::fadeInAllSounds(float seconds) {
    fadeInCarEngine(seconds, false);
    fadeInCarHorn(seconds);
    fadeInAmbulanceSiren(seconds);
    fadeInOurAmbulanceSiren(seconds);
    fadeInRain(seconds);
}

// The race music fades with the sounds; the menu music has its own pair of fades and is not
// affected.
void SoundManager::fadeOutAll(float seconds) {
    fadeOutAllSounds(seconds);
    fadeOutMusic(seconds);
}

void SoundManager::fadeInAll(float seconds) {
    fadeInMusic(seconds);
    fadeInAllSounds(seconds);
}

// Acts at once, with no fade. The player's horn and the music are not part of it.
void SoundManager::stopAllSounds() {
    stopMotor(false);
    stopAmbulanceSiren();
    stopOurAmbulanceSiren();
    stopRain();
}

// ---------------------------------------------------------------- volumes

void SoundManager::setMusicVolume(float volume) {
    // Stored even when no music channel exists, since later fades compute their target from it.
    musicVolume = volume;
    if (AudioSource* m = audioSourceInGameMusic.get()) m->setVolume(MUSIC_VOLUME_KATSAYISI * musicVolume);
    if (AudioSource* m = audioSourceMainMenuMusic.get())
        m->setVolume(MENU_MUSIC_VOLUME_KATSAYISI * musicVolume);
}

// Each channel has its own share, which keeps the mix the same at any setting: at 0.5 a crash
// plays at 0.45 and the purchase sound at 0.175. Channels that were faded to 0 get their level
// back too.
void SoundManager::setSoundVolume(float volume) {
    soundVolume = volume;
    auto set = [](const AudioSourceRef& ch, float v) {
        if (AudioSource* a = ch.get()) a->setVolume(v);
    };
    set(audioCarEngine, engineChannelVolume());
    set(audioCarHorn, hornChannelVolume());
    set(audioOurAmbulanceSiren, ourSirenChannelVolume());
    set(audioAmbulanceSiren, sirenChannelVolume());
    set(audioCrash, 0.9f * soundVolume);
    set(audioHorns, 0.9f * soundVolume);
    set(audioHits, 0.7f * soundVolume);
    set(audioSkid, 0.9f * soundVolume);
    set(audioTrafficPass, soundVolume);
    set(audioBackFire, 0.5f * soundVolume);
    set(audioBlowOff, blowOffChannelVolume());
    set(audioThunder, THUNDER_VOLUME_KATSAYISI * soundVolume);
    set(audioRain, soundVolume);
    set(audioPurchaseSuccess, 0.35f * soundVolume);
    set(audioGUIFuuyt, 0.2f * soundVolume);
    set(audioGUICoin, soundVolume);
    set(audioNearMiss, NEAR_MISS_VOLUME * soundVolume);
    set(audioScrape, SCRAPE_VOLUME * soundVolume);
}

// ---------------------------------------------------------------- sirens and rain

void SoundManager::stopOurAmbulanceSiren() {
    if (AudioSource* a = audioOurAmbulanceSiren.get()) a->stop();
}

// Undoes the volume of 0 that a fade-out leaves behind, without starting the siren.
void SoundManager::resetOurAmbulanceSiren() {
    if (AudioSource* a = audioOurAmbulanceSiren.get()) a->setVolume(ourSirenChannelVolume());
}

void SoundManager::setAudioAmbulanceSiren(AudioSource* sirenAudioSource) {
    audioAmbulanceSiren = sirenAudioSource;
    // The new source missed earlier setSoundVolume calls, so it takes the current level here. A
    // null source just detaches the channel.
    if (sirenAudioSource) sirenAudioSource->setVolume(sirenChannelVolume());
}

// The traffic siren is played and stopped by its vehicle (TrafficMover): these handlers do
// nothing, so a call from a scene or a script cannot cut across it.
void SoundManager::fadeOutAmbulanceSiren(float) {}
void SoundManager::fadeInAmbulanceSiren(float) {}
void SoundManager::pauseAmbulanceSiren() {}
void SoundManager::stopAmbulanceSiren() {}

void SoundManager::stopRain() {
    if (AudioSource* r = audioRain.get()) r->stop();
}

// ---------------------------------------------------------------- the player's horn

void SoundManager::playCarHorn() {
    if (AudioSource* h = audioCarHorn.get()) h->play();
}
void SoundManager::stopCarHorn() {
    if (AudioSource* h = audioCarHorn.get()) h->stop();
}
void SoundManager::setCarHornSound(const engine::AudioClip* clip) {
    if (AudioSource* h = audioCarHorn.get()) h->setClip(clip);
}
void SoundManager::setCarHornPitch(float pitch) {
    if (AudioSource* h = audioCarHorn.get()) h->setPitch(pitch);
}
// Only the level is restored; the clip and pitch set for the horn stay.
void SoundManager::resetCarHornSound() {
    if (AudioSource* h = audioCarHorn.get()) h->setVolume(hornChannelVolume());
}

// ---------------------------------------------------------------- the player's engine

void SoundManager::playCarEngine(bool /*isAI*/) {
    if (AudioSource* e = audioCarEngine.get()) e->play();
}
void SoundManager::setCarEngineSound(const engine::AudioClip* clip, bool /*isAI*/) {
    if (AudioSource* e = audioCarEngine.get()) e->setClip(clip);
}
void SoundManager::setCarEngineVolume(float volume, bool /*isAI*/) {
    // Stored before the level is computed and even without a channel, because fadeInCarEngine
    // multiplies by it later.
    baseEngineVolume = volume;
    if (AudioSource* e = audioCarEngine.get()) e->setVolume(engineChannelVolume());
}
void SoundManager::setCarEnginePitch(float pitch, bool /*isAI*/) {
    // Kept as well as applied, so carEnginePitch has an answer when there is no engine channel.
    enginePitch_ = pitch;
    if (AudioSource* e = audioCarEngine.get()) e->setPitch(pitch);
}
void SoundManager::resetCarEngineSound(bool /*isAI*/) {
    AudioSource* e = audioCarEngine.get();
    if (!e) return;
    // Brings the level back after a fade-out or stopMotor, both of which leave it at 0, and then
    // makes sure the engine runs.
    e->setVolume(engineChannelVolume());
    ensurePlaying(e);
}
void SoundManager::pauseMotor(bool /*isAI*/) {
    if (AudioSource* e = audioCarEngine.get()) e->pause();
}
void SoundManager::resumeMotor(bool /*isAI*/) {
    ensurePlaying(audioCarEngine.get());
}
void SoundManager::stopMotor(bool /*isAI*/) {
    AudioSource* e = audioCarEngine.get();
    if (!e) return;
    // The 0 stays after the stop: resumeMotor alone would run the engine silently, while
    // resetCarEngineSound also restores the level.
    e->setVolume(0);
    e->stop();
}

// ---------------------------------------------------------------- read back

void SoundManager::playingChannels(std::vector<std::string_view>& out) const {
    // Names are appended and out is not cleared, so a caller that reuses the vector empties it
    // first. The views point to string literals and stay valid.
    auto add = [&out](const AudioSourceRef& ch, std::string_view name) {
        if (AudioSource* a = ch.get(); a && a->isPlaying()) out.push_back(name);
    };
    add(audioCarEngine, "audioCarEngine");
    add(audioCarHorn, "audioCarHorn");
    add(audioOurAmbulanceSiren, "audioOurAmbulanceSiren");
    add(audioAmbulanceSiren, "audioAmbulanceSiren");
    add(audioCrash, "audioCrash");
    add(audioHorns, "audioHorns");
    add(audioHits, "audioHits");
    add(audioSkid, "audioSkid");
    add(audioTrafficPass, "audioTrafficPass");
    add(audioBackFire, "audioBackFire");
    add(audioBlowOff, "audioBlowOff");
    add(audioThunder, "audioThunder");
    add(audioRain, "audioRain");
    add(audioPurchaseSuccess, "audioPurchaseSuccess");
    add(audioGUIFuuyt, "audioGUIFuuyt");
    add(audioGUICoin, "audioGUICoin");
    add(audioSourceInGameMusic, "audioSourceInGameMusic");
    add(audioSourceMainMenuMusic, "audioSourceMainMenuMusic");
    add(audioNearMiss, "audioNearMiss");
    add(audioScrape, "audioScrape");
}

// The source's own pitch comes first; the stored one answers only when the channel is missing.
float SoundManager::carEnginePitch() const {
    if (AudioSource* e = audioCarEngine.get()) return e->pitch();
    return enginePitch_;
}

bool SoundManager::carEnginePlaying() const {
    AudioSource* e = audioCarEngine.get();
    return e && e->isPlaying();
}

bool SoundManager::carHornPlaying() const {
    AudioSource* h = audioCarHorn.get();
    return h && h->isPlaying();
}

// ---------------------------------------------------------------- handlers by name

void SoundManager::registerHandlers() {
    using engine::HandlerArg;
    using engine::HandlerParam;
    // Captured by copy in the handlers below, as they run long after this function has returned.
    auto f = [](const HandlerArg& a) { return static_cast<float>(a.f); };
    // The completions of volume tweens.
    registerHandler("stopOurAmbulanceSiren", [this] { stopOurAmbulanceSiren(); });
    // These names must equal the completion strings given to tweenVolume. If they drifted apart,
    // the rain, for example, would go on playing at volume 0 instead of stopping.
    registerHandler("stopRain", [this] { stopRain(); });
    registerHandler("stopCarHorn", [this] { stopCarHorn(); });
    // Takes a bool because fadeOutCarEngine attaches one to its completion.
    registerHandler("pauseMotor", HandlerParam::Bool, [this](const HandlerArg& a) { pauseMotor(a.b); });
    registerHandler("pauseMusic", [this] { pauseMusic(); });
    registerHandler("resumeMusic", [this] { resumeMusic(); });
    // For scripts and widgets.
    registerHandler("startMenuMusic", [this] { startMenuMusic(); });
    registerHandler("startInGameMusic", [this] { startInGameMusic(); });
    registerHandler("playCrashAudio", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { playCrashAudio(f(a)); });
    registerHandler("playBlowOff", [this] { playBlowOff(); });
    registerHandler("playBackFire", [this] { playBackFire(); });
    registerHandler("playSkidAudio", [this] { playSkidAudio(); });
    registerHandler("playTrafficPass", [this] { playTrafficPass(); });
    registerHandler("playRandomHit", [this] { playRandomHit(); });
    registerHandler("playRandomThunder", [this] { playRandomThunder(); });
    registerHandler("playLaunchSkidAudio", [this] { playLaunchSkidAudio(); });
    registerHandler("stopSkidAudio", [this] { stopSkidAudio(); });
    // The argument's integer is narrowed to int; a number without a horn is ignored by
    // playRandomHornType.
    registerHandler("playRandomHornType", HandlerParam::Int,
                    [this](const HandlerArg& a) { playRandomHornType(static_cast<int>(a.i)); });
    registerHandler("playGUIPurchaseSuccess", [this] { playGUIPurchaseSuccess(); });
    registerHandler("playGUIFuuyt", [this] { playGUIFuuyt(); });
    registerHandler("playGUICoin", [this] { playGUICoin(); });
    registerHandler("stopGUICoin", [this] { stopGUICoin(); });
    registerHandler("setMusicVolume", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { setMusicVolume(f(a)); });
    registerHandler("setSoundVolume", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { setSoundVolume(f(a)); });
    registerHandler("fadeOutAllSounds", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { fadeOutAllSounds(f(a)); });
    registerHandler("fadeOutCarSounds", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { fadeOutCarSounds(f(a)); });
    registerHandler("fadeOutAll", HandlerParam::Float, [this, f](const HandlerArg& a) { fadeOutAll(f(a)); });
    registerHandler("fadeInAll", HandlerParam::Float, [this, f](const HandlerArg& a) { fadeInAll(f(a)); });
    registerHandler("fadeInAllSounds", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { fadeInAllSounds(f(a)); });
    registerHandler("stopAllSounds", [this] { stopAllSounds(); });
    registerHandler("playCarHorn", [this] { playCarHorn(); });
    registerHandler("fadeOutMusic", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { fadeOutMusic(f(a)); });
    registerHandler("fadeInMusic", HandlerParam::Float,
                    [this, f](const HandlerArg& a) { fadeInMusic(f(a)); });
    registerHandler("stopMusic", [this] { stopMusic(); });
    registerHandler("fadeOutMenuMusic", [this] { fadeOutMenuMusic(); });
    registerHandler("fadeInMenuMusic", [this] { fadeInMenuMusic(); });
}

}  // namespace game
