#pragma once
// SoundManager: the one component through which the game plays every sound. Every scene
// has one on the object "SoundManager"; other components find it by that name.
//
// It owns the two global volumes (effects and music, 0..1, saved between launches), applies them
// with a fixed coefficient per channel, and fades in three ways: linear fades run by this component
// as routines (sharing the fadingIn / fadingOut flags), volume tweens run by the tween engine
// (exponential ease-out, with named completions), and the fade-out-all / fade-in-all groups used
// when the game pauses, resumes or ends.
//
// Channels are audio sources that the scene builder assigns (content::buildSoundManager), except
// the menu music, which the first menu-scene sound manager creates on "MenuMusic", an object that
// survives scene loads. Channels are held as AudioSourceRef: a channel destroyed elsewhere (the
// menu music, a traffic ambulance's siren) reads as missing, never as a dangling pointer.
//
// Tween completions call these handlers by name on this object: "stopOurAmbulanceSiren",
// "stopRain", "stopCarHorn", "pauseMotor" (Bool isAI), "pauseMusic", "resumeMusic". Scripts may call
// the other operations by name too (call SoundManager fadeOutAll 0.35).

#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"  // AudioSourceRef fields
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

namespace game {

class SoundManager : public engine::Component {
  public:
    using Clips = std::vector<const engine::AudioClip*>;

    // Whether this is a menu scene (menu music) or a race scene (race music). Auto decides by the
    // active scene's name: "menu", "carselect_new" and "gamemode" are menus, any other a race.
    enum class SceneKind { Auto, Menu, Race };

    SoundManager();
    std::string_view typeName() const override { return "SoundManager"; }

    // --- the global volumes: shared by all instances, for the whole run; replaced by the saved
    // values when the first sound manager is created ---
    static inline float soundVolume = 1.0f;
    static inline float musicVolume = 1.0f;

    // --- coefficients (katsayısı: Turkish for coefficient; two of the names spell it KATYASISI) ---
    float ENGINE_VOLUME_KATYASISI = 1.1f;
    float MUSIC_VOLUME_KATSAYISI = 0.7f;
    float MENU_MUSIC_VOLUME_KATSAYISI = 0.75f;
    float HORN_VOLUME_KATYASISI = 0.98f;
    float SIREN_VOLUME_KATSAYISI = 1.28f;
    float OUR_SIREN_VOLUME_KATSAYISI = 0.7f;
    float THUNDER_VOLUME_KATSAYISI = 1.25f;

    // --- channels ---
    engine::AudioSourceRef audioCarEngine;
    engine::AudioSourceRef audioCarHorn;
    engine::AudioSourceRef audioOurAmbulanceSiren;
    engine::AudioSourceRef audioAmbulanceSiren;
    engine::AudioSourceRef audioCrash;
    engine::AudioSourceRef audioHorns;
    engine::AudioSourceRef audioHits;
    engine::AudioSourceRef audioSkid;
    engine::AudioSourceRef audioTrafficPass;
    engine::AudioSourceRef audioBackFire;
    engine::AudioSourceRef audioBlowOff;
    engine::AudioSourceRef audioThunder;
    engine::AudioSourceRef audioRain;
    engine::AudioSourceRef audioPurchaseSuccess;
    engine::AudioSourceRef audioGUIFuuyt;
    engine::AudioSourceRef audioGUICoin;
    engine::AudioSourceRef audioSourceInGameMusic;
    engine::AudioSourceRef audioSourceMainMenuMusic;
    // The near-miss sting (pitched up along a streak) and the scrape of a light contact.
    engine::AudioSourceRef audioNearMiss;
    engine::AudioSourceRef audioScrape;

    // --- clip lists: each one-shot plays one clip of its list, chosen at random ---
    Clips blowOffSounds;
    Clips backfireSounds;
    Clips skidSounds;
    Clips crashSounds;
    Clips hitSounds;
    Clips carHornSounds;
    Clips minibusHornSounds;
    Clips truckHornSounds;
    Clips trafficPassSounds;
    Clips thunderSounds;
    Clips nearMissSounds;
    Clips scrapeSounds;

    // --- other fields ---
    float baseEngineVolume = 0.5f;  // the player's engine volume as the car template gives it
    bool fadingOut = false;         // a linear fade-out runs (shared by all of them)
    bool fadingIn = false;          // a linear fade-in runs
    SceneKind sceneKind = SceneKind::Auto;

    static constexpr std::string_view MENU_MUSIC_OBJECT = "MenuMusic";
    static constexpr std::string_view MENU_MUSIC_CLIP = "music/menu1";
    static constexpr std::string_view MUSIC_PREFIX = "music/";
    static constexpr int RACE_TRACKS = 7;
    // The tween channel of volume fades: a newer volume tween of a channel replaces the older.
    static constexpr int VOLUME_TWEEN_CHANNEL = 61;
    // The sting rises this many semitones per step of a near-miss streak, up to the cap.
    static constexpr float STING_SEMITONES_PER_STEP = 2;
    static constexpr int STING_MAX_STEPS = 7;
    static constexpr float NEAR_MISS_VOLUME = 0.55f;
    static constexpr float SCRAPE_VOLUME = 0.6f;

    static bool isMenuSceneName(std::string_view sceneName);

    // --- lifecycle ---
    // At creation: first-run volumes, the saved volumes applied, then the menu or race music.
    void awake() override;

    // The system took the game away or gave it back: the menu's music waits and then goes on from
    // where it stood (a race pauses its own sounds through the HUD).
    void onApplicationPause(bool paused) override;

    // --- operations: music, one-shots, loops, fades, volumes ---
    virtual void startMenuMusic();
    virtual void startInGameMusic();
    virtual void playCrashAudio(float speedDiff);
    virtual void playBlowOff();
    virtual void playBackFire();
    virtual void playSkidAudio();
    virtual void playTrafficPass();
    virtual void playRandomHit();
    virtual void playRandomThunder();
    virtual void playLaunchSkidAudio();
    // The near-miss sting for the streak it belongs to (1 for a single near miss): each step of
    // the streak plays it higher, up to STING_MAX_STEPS steps.
    virtual void playNearMissSting(int streak);
    // The scrape of a light contact with traffic.
    virtual void playScrape();
    // The pitch the sting plays at for a streak.
    static float stingPitch(int streak);
    virtual void stopSkidAudio();
    // Linear fade-out, then stop and destroy the source's object.
    virtual void fadeoutAndDestroy(float fadeTime, engine::AudioSource* aud);
    // The same for an object: its audio source is faded, then the object destroyed (at once when it
    // has no audio source).
    virtual void fadeoutAndDestroy(engine::GameObject* obj, float seconds);
    // Linear fade-out, then stop and restore the volume the source had.
    virtual void fadeout(float fadeTime, engine::AudioSource* aud);
    // Volume 0, play, linear fade-in at one volume unit per fadeTime.
    virtual void fadein(float fadeToVolume, float fadeTime, engine::AudioSource* aud);
    // 3 truck, 2 minibus, 1 car; any other type plays nothing.
    virtual void playRandomHornType(int type);
    virtual void playGUIPurchaseSuccess();
    virtual void playGUIFuuyt();
    virtual void playGUICoin();
    virtual void stopGUICoin();
    virtual void setMusicVolume(float volume);
    virtual void setSoundVolume(float volume);
    virtual void fadeOutAllSounds(float seconds);
    virtual void fadeOutCarSounds(float seconds);
    virtual void fadeOutAll(float seconds);
    virtual void fadeInAll(float seconds);
    virtual void fadeInAllSounds(float seconds);
    virtual void stopAllSounds();
    virtual void fadeOutOurAmbulanceSiren(float seconds);
    virtual void fadeInOurAmbulanceSiren(float seconds);
    virtual void stopOurAmbulanceSiren();
    virtual void resetOurAmbulanceSiren();
    virtual void setAudioAmbulanceSiren(engine::AudioSource* sirenAudioSource);
    virtual void fadeOutAmbulanceSiren(float seconds);
    virtual void fadeInAmbulanceSiren(float seconds);
    virtual void pauseAmbulanceSiren();
    virtual void stopAmbulanceSiren();
    virtual void fadeOutRain(float seconds);
    virtual void fadeInRain(float seconds);
    virtual void stopRain();
    virtual void playCarHorn();
    virtual void stopCarHorn();
    virtual void setCarHornSound(const engine::AudioClip* clip);
    virtual void setCarHornPitch(float pitch);
    virtual void fadeOutHorn(float seconds);
    virtual void fadeInCarHorn(float seconds);
    virtual void resetCarHornSound();
    virtual void playCarEngine(bool isAI);
    virtual void setCarEngineSound(const engine::AudioClip* clip, bool isAI);
    virtual void setCarEngineVolume(float volume, bool isAI);
    virtual void setCarEnginePitch(float pitch, bool isAI);
    virtual void resetCarEngineSound(bool isAI);
    virtual void pauseMotor(bool isAI);
    virtual void resumeMotor(bool isAI);
    virtual void stopMotor(bool isAI);
    virtual void fadeOutCarEngine(float seconds, bool isAI);
    virtual void fadeInCarEngine(float seconds, bool isAI);
    virtual void pauseMusic();
    virtual void stopMusic();
    virtual void resumeMusic();
    virtual void fadeOutMusic(float seconds);
    virtual void fadeInMusic(float seconds);
    virtual void fadeOutMenuMusic();
    virtual void fadeInMenuMusic();

    // --- read back for dumps and tests ---
    // The names of the channels that are playing, in the order the channels are declared above
    // ("audioCarEngine", ...). Appends; allocates nothing once out has room.
    void playingChannels(std::vector<std::string_view>& out) const;
    float carEnginePitch() const;
    bool carEnginePlaying() const;
    bool carHornPlaying() const;
    int hitsPlayed() const { return hitsPlayed_; }
    // The volumes the channels are set to for the current global volumes: a channel's coefficient
    // above times the effects or the music volume (the blow-off follows both).
    float engineChannelVolume() const { return ENGINE_VOLUME_KATYASISI * baseEngineVolume * soundVolume; }
    float hornChannelVolume() const { return HORN_VOLUME_KATYASISI * soundVolume; }
    float ourSirenChannelVolume() const { return OUR_SIREN_VOLUME_KATSAYISI * soundVolume; }
    float sirenChannelVolume() const { return SIREN_VOLUME_KATSAYISI * soundVolume; }
    float blowOffChannelVolume() const { return soundVolume * (musicVolume * 0.16f + 0.12f); }
    float inGameMusicVolume() const { return MUSIC_VOLUME_KATSAYISI * musicVolume; }
    float menuMusicVolume() const { return MENU_MUSIC_VOLUME_KATSAYISI * musicVolume; }

  private:
    engine::Routine fadeinRoutine(float fadeToVolume, float fadeTime, engine::AudioSourceRef aud);
    engine::Routine fadeoutRoutine(float fadeTime, engine::AudioSourceRef aud, bool destroyAfter);
    // Tweens the channel's volume from where it is to `to`; calls the named handler of this
    // object at the end when one is given.
    void tweenVolume(const engine::AudioSourceRef& channel, float to, float seconds, bool realTime,
                     std::string_view completion = {}, bool withIsAI = false, bool isAI = false);
    void oneShot(const engine::AudioSourceRef& channel, const Clips& clips);
    void registerHandlers();

    float enginePitch_ = 1.0f;
    int hitsPlayed_ = 0;
    bool menuMusicWaiting_ = false;  // paused by onApplicationPause, to go on when the game is back
};

}  // namespace game
