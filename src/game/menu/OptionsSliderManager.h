#pragma once
// OptionsSliderManager: the two volume sliders of an options screen (the race's pause options).
// It finds its widgets by name when created ("Slider_Sound", "Slider_Sound_Foreground",
// "Slider_Music", "Slider_Music_Foreground") and hooks the sliders' changes to itself, so a
// screen needs only those objects. Changes are ignored for the first second, so the sliders'
// own set-up never changes the saved volumes.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
class UISlider;
class UISprite;
}  // namespace engine

namespace game {

class SoundManager;

class OptionsSliderManager : public engine::Component {
  public:
    std::string_view typeName() const override { return "OptionsSliderManager"; }

    static constexpr float SWITCHED_ON_VOLUME = 0.75f;  // a switch turned on with no earlier volume
    static constexpr double SETTLE_SECONDS = 1.0;       // real time before changes count

    engine::UISprite* soundSliderForeground = nullptr;
    engine::UISlider* soundSlider = nullptr;
    engine::GameObject* soundCheckBox = nullptr;  // read by no operation
    engine::UISprite* musicSliderForeground = nullptr;
    engine::UISlider* musicSlider = nullptr;
    engine::GameObject* musicCheckBox = nullptr;  // read by no operation
    bool musicInitialized = false;
    float lastSoundVolume = 0.0f, lastMusicVolume = 0.0f;
    SoundManager* soundManager = nullptr;

    void awake() override;
    void start() override;

    virtual void initSliders();
    virtual void SfxActivated();
    virtual void MusicActivated();
    virtual void SoundSliderChanged();
    virtual void MusicSliderChanged();

  private:
    engine::Routine settle();
};

// Forwards a slider's "OnValueChange" to a handler by name on another object: a slider reports
// to itself, its owner listens here.
class SliderListener : public engine::Component {
  public:
    std::string_view typeName() const override { return "SliderListener"; }
    engine::GameObject* target = nullptr;
    std::string_view handler;  // a literal or a name that outlives the listener
    void awake() override;
};

}  // namespace game
