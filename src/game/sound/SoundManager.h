#pragma once
// The one component through which the game plays every sound. Every scene has one on the object
// "SoundManager"; other components find it by that name.

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

namespace game {

class SoundManager : public engine::Component {
  public:
    std::string_view typeName() const override { return "SoundManager"; }

    // --- the player's car ---
    virtual void setCarHornSound(const engine::AudioClip* clip);
    virtual void setCarHornPitch(float pitch);
    virtual void setCarEngineSound(const engine::AudioClip* clip, bool menu);
    virtual void setCarEngineVolume(float volume, bool menu);
    virtual void setCarEnginePitch(float pitch, bool menu);
    virtual void playCarEngine(bool menu);
    virtual void resetCarEngineSound(bool menu);
    virtual void playCarHorn();
    virtual void stopCarHorn();
    virtual void resetCarHornSound();
    virtual void resetOurAmbulanceSiren();
    virtual void playBlowOff();
    virtual void playBackFire();
    virtual void playRandomHit();
    virtual void fadeOutAllSounds(float seconds);
    // Fades the object's audio out over the time given, then destroys the object.
    virtual void fadeoutAndDestroy(engine::GameObject* obj, float seconds);

    // Read back for dumps and tests.
    float carEnginePitch() const { return enginePitch_; }
    bool carEnginePlaying() const { return enginePlaying_; }
    bool carHornPlaying() const { return hornPlaying_; }
    int hitsPlayed() const { return hitsPlayed_; }

  private:
    float enginePitch_ = 1.0f;
    float hornPitch_ = 1.0f;
    float engineVolume_ = 0.5f;
    bool enginePlaying_ = false;
    bool hornPlaying_ = false;
    int hitsPlayed_ = 0;
};

}  // namespace game
