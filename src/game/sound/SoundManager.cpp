#include "game/sound/SoundManager.h"

#include "engine/core/Engine.h"

namespace game {

void SoundManager::setCarHornSound(const engine::AudioClip*) {}
void SoundManager::setCarHornPitch(float pitch) {
    hornPitch_ = pitch;
}
void SoundManager::setCarEngineSound(const engine::AudioClip*, bool) {}
void SoundManager::setCarEngineVolume(float volume, bool) {
    engineVolume_ = volume;
}
void SoundManager::setCarEnginePitch(float pitch, bool) {
    enginePitch_ = pitch;
}
void SoundManager::playCarEngine(bool) {
    enginePlaying_ = true;
}
void SoundManager::resetCarEngineSound(bool) {
    enginePlaying_ = true;
}
void SoundManager::playCarHorn() {
    hornPlaying_ = true;
}
void SoundManager::stopCarHorn() {
    hornPlaying_ = false;
}
void SoundManager::resetCarHornSound() {
    hornPlaying_ = false;
}
void SoundManager::resetOurAmbulanceSiren() {}
void SoundManager::playBlowOff() {}
void SoundManager::playBackFire() {}
void SoundManager::playRandomHit() {
    ++hitsPlayed_;
}
void SoundManager::fadeOutAllSounds(float) {
    enginePlaying_ = false;
    hornPlaying_ = false;
}

void SoundManager::fadeoutAndDestroy(engine::GameObject* obj, float) {
    engine::Engine::get().destroy(obj);
}

}  // namespace game
