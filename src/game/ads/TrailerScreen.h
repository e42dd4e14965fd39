#pragma once
// TrailerScreen: the picture of the local rewarded video, a trailer of the game cut from its own
// content. On the panel "Panel_RewardedVideo" that LocalAdService opens over everything else:
//
//   0 .. 3 s      the title over a slow zoom into the first level, the opening tagline
//   3 .. 9 s      the cars, one after another, gliding across and cross-fading, with their line
//   9 .. 13.5 s   the levels with their names, zooming and cross-fading, with their line
//   13.5 .. 15 s  the title again
//
// The cut is 15 s long; a video of another length (ads.videoSeconds) plays it faster or slower.
// Around it: speed streaks, a progress bar, the countdown to the reward ("Label_Video_Countdown")
// and the labelled close button ("Button_Video_Close"), which becomes the collect button once
// the countdown has ended. Everything is placed from the screen's current aspect every frame, so
// the video fills any window. A click on the backdrop collects too once the video has ended.
// Times are real time: the video plays while the game stands still.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/LocalAdService.h"

namespace engine {
class AudioSource;
class GameObject;
class UICollider;
class UILabel;
class UIImageButton;
class UISprite;
class UITexture;
}  // namespace engine

namespace game {

class TrailerScreen : public engine::Component {
  public:
    static constexpr int DEPTH = 500;  // above the game's own screens (the first-run agreement is at 400)
    static constexpr float CUT_SECONDS = 15.0f;
    static constexpr int STREAKS = 8;

    std::string_view typeName() const override { return "TrailerScreen"; }
    TrailerScreen();

    // Makes the widgets beneath this component's object, from the trailer's pictures and texts.
    void build(const LocalAdService::Trailer& trailer);
    void update() override;

    // What the cut shows at a moment of its 15 s (for tests): the shot's index and kind.
    enum class Kind { Title, Car, Level };
    struct Shot {
        Kind kind;
        std::string_view picture;  // texture name, may be empty
        std::string_view caption;  // localisation key under the picture, may be empty
        int tagline;               // index into the trailer's tagline keys, -1 none
        float start, length;       // cut seconds
    };
    const std::vector<Shot>& shots() const { return shots_; }
    int shotAt(float cutSeconds) const;

  private:
    void layout(float halfWidth, float elapsed, float length, bool ended);
    void showShot(engine::UITexture* layer, const Shot* shot, float progress, float alpha, float halfWidth,
                  float fit);
    void setKeyText(engine::UILabel* label, std::string_view key);

    LocalAdService::Trailer trailer_;
    std::vector<Shot> shots_;
    engine::UISprite* backdrop_ = nullptr;
    engine::UICollider* blocker_ = nullptr;
    std::array<engine::UITexture*, 2> layers_{};
    std::array<engine::UISprite*, STREAKS> streaks_{};
    engine::UILabel* title_ = nullptr;
    engine::UILabel* tagline_ = nullptr;
    engine::UILabel* caption_ = nullptr;
    engine::UISprite* progress_ = nullptr;
    engine::UISprite* badge_ = nullptr;
    engine::UILabel* countdown_ = nullptr;
    engine::UILabel* countdownCaption_ = nullptr;
    engine::GameObject* closeButton_ = nullptr;
    engine::UIImageButton* closeFace_ = nullptr;
    engine::UISprite* closeIcon_ = nullptr;
    engine::UILabel* closeLabel_ = nullptr;
    engine::AudioSource* music_ = nullptr;
    int shownTagline_ = -2;
    std::string_view shownCaption_;
    int shownSeconds_ = -1;
    bool shownEnded_ = false;
};

}  // namespace game
