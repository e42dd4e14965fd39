/*
 * Ties two volume sliders to the sound manager. On waking it finds the widgets and puts a listener
 * on each slider; on starting it copies the current volumes into them and begins a short real-time
 * wait. Until that wait ends, the change and switch handlers return at once. After it, a slider's
 * change goes from its listener as a named message to this object, whose handler passes the
 * slider's value to the sound manager.
 */
#include "game/menu/OptionsSliderManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/sound/SoundManager.h"

namespace game {

namespace {

// The search covers inactive objects, so a hidden slider is still found. A missing one is logged
// and gives null, which the later checks tolerate, so the other slider keeps working.
engine::GameObject* findInScene(const engine::Component& self, std::string_view name) {
    engine::Scene* scene = self.gameObject()->scene();
    engine::GameObject* o = scene ? scene->findIncludingInactive(name) : nullptr;
    if (!o) spdlog::error("OptionsSliderManager: no \"{}\" in this scene", name);
    return o;
}

template <class T>
T* widget(engine::GameObject* o) {
    return o ? o->getComponent<T>() : nullptr;
}

void showSlider(engine::UISlider* s, bool on) {
    if (s) s->gameObject()->setActive(on);
}

}  // namespace

void SliderListener::awake() {
    registerHandler("OnValueChange", engine::HandlerParam::Float, [this](const engine::HandlerArg&) {
        // The message carries no value: the receiving handler reads the slider itself.
        if (target && !target->pendingDestroy())
            engine::Engine::get().sendMessage(target, handler, engine::HandlerArg::none());
    });
}

void OptionsSliderManager::awake() {
    soundSliderForeground = widget<engine::UISprite>(findInScene(*this, "Slider_Sound_Foreground"));
    soundSlider = widget<engine::UISlider>(findInScene(*this, "Slider_Sound"));
    musicSliderForeground = widget<engine::UISprite>(findInScene(*this, "Slider_Music_Foreground"));
    musicSlider = widget<engine::UISlider>(findInScene(*this, "Slider_Music"));
    auto hook = [this](engine::UISlider* s, std::string_view handler) {
        if (!s) return;
        auto* l = s->gameObject()->addComponent<SliderListener>();
        l->target = gameObject();
        l->handler = handler;
    };
    hook(soundSlider, "SoundSliderChanged");
    hook(musicSlider, "MusicSliderChanged");

    registerHandler("initSliders", [this] { initSliders(); });
    registerHandler("SfxActivated", [this] { SfxActivated(); });
    registerHandler("MusicActivated", [this] { MusicActivated(); });
    registerHandler("SoundSliderChanged", [this] { SoundSliderChanged(); });
    registerHandler("MusicSliderChanged", [this] { MusicSliderChanged(); });
}

void OptionsSliderManager::start() {
    if (engine::GameObject* sm = engine::Engine::get().find("SoundManager"))
        soundManager = sm->getComponent<SoundManager>();
    // Set without notifying, so filling in the stored volume does not come back as a change made
    // by the player.
    if (soundSlider) soundSlider->setValueWithoutNotify(SoundManager::soundVolume);
    if (musicSlider) musicSlider->setValueWithoutNotify(SoundManager::musicVolume);
    initSliders();
    // Taken once, as the screen starts; the slider handlers below do not update it.
    lastSoundVolume = SoundManager::soundVolume;
    lastMusicVolume = SoundManager::musicVolume;
    startRoutine(settle());
}

engine::Routine OptionsSliderManager::settle() {
    // Real time: the options screen is usually open over a paused race.
    co_await engine::waitRealSeconds(SETTLE_SECONDS);
    // Despite its name, this opens the gate for the sound handlers as well as the music ones.
    musicInitialized = true;
}

void OptionsSliderManager::initSliders() {
    showSlider(soundSlider, SoundManager::soundVolume > 0);
    showSlider(musicSlider, SoundManager::musicVolume > 0);
}

void OptionsSliderManager::SoundSliderChanged() {
    if (!musicInitialized || !soundManager || !soundSlider) return;
    soundManager->setSoundVolume(soundSlider->value);
}

void OptionsSliderManager::MusicSliderChanged() {
    if (!musicInitialized || !soundManager || !musicSlider) return;
    soundManager->setMusicVolume(musicSlider->value);
}

void OptionsSliderManager::SfxActivated() {
    if (!musicInitialized) return;
    showSlider(soundSlider, true);
    // A screen opened at volume 0.4 switches back on at 0.4; one opened at 0 has nothing to return
    // to and gets 0.75.
    const float v = lastSoundVolume > 0 ? lastSoundVolume : SWITCHED_ON_VOLUME;
    if (soundSlider) soundSlider->setValueWithoutNotify(v);
    if (soundManager) soundManager->setSoundVolume(v);
}

void OptionsSliderManager::MusicActivated() {
    if (!musicInitialized) return;
    showSlider(musicSlider, true);
    const float v = lastMusicVolume > 0 ? lastMusicVolume : SWITCHED_ON_VOLUME;
    if (musicSlider) musicSlider->setValueWithoutNotify(v);
    if (soundManager) soundManager->setMusicVolume(v);
}

}  // namespace game
