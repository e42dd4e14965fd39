#include "game/ads/TrailerScreen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/input/GUIButton.h"
#include "game/sound/SoundManager.h"

namespace game {

namespace {

using engine::GameObject;
using glm::vec2;
using glm::vec4;

constexpr vec4 GOLD{1.0f, 0.82f, 0.25f, 1.0f};
constexpr float HALF_HEIGHT = engine::UIRoot::UI_HEIGHT * 0.5f;
constexpr float CROSS_FADE = 0.35f;  // cut seconds a shot takes to give way to the next
constexpr float MUSIC_FADE = 1.0f;   // real seconds of the music's fade in and out
constexpr float MUSIC_LEVEL = 0.8f;  // of the player's music volume

// The keys of the screen's own texts.
constexpr std::string_view KEY_CLOSE = "label_video_close";
constexpr std::string_view KEY_COLLECT = "label_video_collect";
constexpr std::string_view KEY_REWARD_IN = "label_video_reward_in";
constexpr std::string_view KEY_REWARD_READY = "label_video_reward_ready";

float smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

GameObject* child(GameObject* parent, std::string name, vec2 at) {
    GameObject* o = engine::Engine::get().activeScene().createObject(std::move(name), parent);
    o->transform()->localPosition = {at.x, at.y, 0};
    return o;
}

engine::UILabel* label(GameObject* parent, std::string name, vec2 at, int depth, float fontSize,
                       float width) {
    auto* l = child(parent, std::move(name), at)->addComponent<engine::UILabel>();
    l->fontSize = fontSize;
    l->depth = depth;
    l->size = {width, fontSize * 1.25f};
    return l;
}

engine::UISprite* sprite(GameObject* parent, std::string name, vec2 at, vec2 size, int depth,
                         std::string_view spriteName, vec4 color) {
    auto* s = child(parent, std::move(name), at)->addComponent<engine::UISprite>();
    s->size = size;
    s->depth = depth;
    s->spriteName.assign(spriteName);
    s->color = color;
    return s;
}

void place(engine::Component* c, vec2 at) {
    c->transform()->localPosition = {at.x, at.y, 0};
}

}  // namespace

TrailerScreen::TrailerScreen() {
    registerHandler("closePressed", [] { LocalAdService::instance().closeVideo(); });
    // The backdrop: once the video has ended, a click anywhere collects.
    registerHandler("OnClick", [] {
        if (LocalAdService::instance().videoEnded()) LocalAdService::instance().closeVideo();
    });
}

void TrailerScreen::build(const LocalAdService::Trailer& trailer) {
    trailer_ = trailer;
    GameObject* panel = gameObject();
    const auto tagline = [&](int i) { return i < static_cast<int>(trailer_.taglineKeys.size()) ? i : -1; };
    const auto picture = [](const std::vector<std::string>& list, std::size_t i) -> std::string_view {
        return i < list.size() ? std::string_view(list[i]) : std::string_view();
    };

    // The cut: the title, the cars, the levels, the title.
    shots_.clear();
    float at = 0;
    auto add = [&](Kind kind, std::string_view pic, std::string_view caption, int line, float length) {
        shots_.push_back({kind, pic, caption, line, at, length});
        at += length;
    };
    add(Kind::Title, picture(trailer_.levelPictures, 0), {}, tagline(0), 3.0f);
    const std::size_t cars = trailer_.carPictures.size();
    for (std::size_t i = 0; i < cars; ++i)
        add(Kind::Car, trailer_.carPictures[i], {}, tagline(1), 6.0f / static_cast<float>(cars));
    const std::size_t levels = trailer_.levelPictures.size();
    for (std::size_t i = 0; i < levels; ++i)
        add(Kind::Level, trailer_.levelPictures[i], picture(trailer_.levelNameKeys, i), tagline(2),
            4.5f / static_cast<float>(levels));
    add(Kind::Title, picture(trailer_.levelPictures, levels ? levels - 1 : 0), {}, tagline(0),
        std::max(1.5f, CUT_SECONDS - at));

    backdrop_ = panel->addComponent<engine::UISprite>();
    backdrop_->size = {4000, 1000};
    backdrop_->depth = DEPTH;
    backdrop_->color = {0.03f, 0.03f, 0.06f, 1.0f};
    backdrop_->spriteName = "white";
    // Nothing beneath takes a touch while it is up (the panel's own widget has no size).
    blocker_ = panel->addComponent<engine::UICollider>();
    blocker_->size = backdrop_->size;

    for (std::size_t i = 0; i < layers_.size(); ++i) {
        auto* t = child(panel, "Texture_Video_Shot_" + std::to_string(i), {0, 0})
                      ->addComponent<engine::UITexture>();
        t->depth = DEPTH + 2 + static_cast<int>(i);
        t->size = {0, 0};
        layers_[i] = t;
    }
    for (std::size_t i = 0; i < streaks_.size(); ++i)
        streaks_[i] = sprite(panel, "Sprite_Video_Streak_" + std::to_string(i), {0, 0}, {6, 120}, DEPTH + 1,
                             "white", {1, 1, 1, 0.18f});
    title_ = label(panel, "Label_Video_Title", {0, 40}, DEPTH + 6, 110, 900);
    title_->color = GOLD;
    setKeyText(title_, trailer_.titleKey);
    tagline_ = label(panel, "Label_Video_Tagline", {0, -250}, DEPTH + 6, 36, 1000);
    caption_ = label(panel, "Label_Video_Caption", {0, -190}, DEPTH + 6, 34, 600);
    caption_->color = GOLD;
    progress_ =
        sprite(panel, "Sprite_Video_Progress", {0, -HALF_HEIGHT + 4}, {0, 8}, DEPTH + 5, "white", GOLD);

    // The countdown to the reward: a badge with the seconds, its caption beside it.
    badge_ = sprite(panel, "Sprite_Video_Countdown_Badge", {0, 0}, {84, 84}, DEPTH + 7, "round_button",
                    {0.12f, 0.12f, 0.18f, 0.9f});
    countdown_ = label(badge_->gameObject(), "Label_Video_Countdown", {0, 0}, DEPTH + 8, 40, 80);
    countdownCaption_ = label(panel, "Label_Video_Countdown_Caption", {0, 0}, DEPTH + 8, 22, 260);

    // The close button: an icon and a word; the collect button once the video has ended.
    closeButton_ = child(panel, "Button_Video_Close", {0, 0});
    closeFace_ = closeButton_->addComponent<engine::UIImageButton>();
    closeFace_->size = {260, 76};
    closeFace_->depth = DEPTH + 9;
    closeFace_->normalSprite = "button";
    closeFace_->pressedSprite = "button_pressed";
    closeButton_->addComponent<engine::UICollider>();
    auto* g = closeButton_->addComponent<GUIButton>();
    g->instance = panel;
    g->className = "TrailerScreen";
    g->functionName = "closePressed";
    closeIcon_ = sprite(closeButton_, "Sprite_Video_Close_Icon", {-96, 0}, {44, 44}, DEPTH + 10, "close",
                        {1, 1, 1, 1});
    closeLabel_ = label(closeButton_, "Button_Video_Close_Label", {24, 0}, DEPTH + 10, 26, 180);
    setKeyText(closeLabel_, KEY_CLOSE);
    setKeyText(countdownCaption_, KEY_REWARD_IN);

    // Music made by the game, faded in and out with the cut.
    if (!trailer_.musicClip.empty() && engine::AudioClips::has(trailer_.musicClip)) {
        music_ = panel->addComponent<engine::AudioSource>();
        music_->setClip(engine::AudioClips::get(trailer_.musicClip).get());
        music_->setLoop(true);
        music_->setVolume(0);
        music_->setTime(trailer_.musicStartSeconds);
        music_->play();
    }
    shownTagline_ = -2;
    shownCaption_ = {};
    shownSeconds_ = -1;
    shownEnded_ = false;
    update();
}

int TrailerScreen::shotAt(float cutSeconds) const {
    for (std::size_t i = 0; i < shots_.size(); ++i)
        if (cutSeconds < shots_[i].start + shots_[i].length) return static_cast<int>(i);
    return shots_.empty() ? -1 : static_cast<int>(shots_.size()) - 1;
}

void TrailerScreen::setKeyText(engine::UILabel* l, std::string_view key) {
    l->key.assign(key);
    l->setText(key.empty() ? std::string_view() : std::string_view(engine::Localization::get(key)));
}

void TrailerScreen::update() {
    if (!backdrop_) return;
    const LocalAdService& ads = LocalAdService::instance();
    const auto length = static_cast<float>(ads.videoSeconds());
    const auto left = static_cast<float>(ads.videoSecondsLeft());
    const float elapsed = std::clamp(length - left, 0.0f, length);
    const float aspect = engine::Screen::height() > 0 ? static_cast<float>(engine::Screen::width()) /
                                                            static_cast<float>(engine::Screen::height())
                                                      : 16.0f / 9.0f;
    layout(HALF_HEIGHT * aspect, elapsed, length, ads.videoEnded());
}

void TrailerScreen::showShot(engine::UITexture* layer, const Shot* shot, float p, float alpha,
                             float halfWidth, float fit) {
    if (!shot || alpha <= 0.001f || shot->picture.empty()) {
        layer->setEnabled(false);
        return;
    }
    layer->setEnabled(true);
    if (layer->textureName != shot->picture) layer->textureName.assign(shot->picture);
    const float e = smooth(p);
    switch (shot->kind) {
        case Kind::Title: {
            // The level behind the title fills the screen, dimmed, slowly coming closer.
            const float side = std::max(halfWidth * 2.0f, 2.0f * HALF_HEIGHT) * (1.05f + 0.1f * p);
            layer->size = {side, side};
            place(layer, {0, 0});
            layer->color = {0.55f, 0.55f, 0.65f, alpha * 0.6f};
            break;
        }
        case Kind::Car: {
            // The car glides across, slowing in the middle, a little larger as it passes.
            const float x = (0.5f - e) * 260.0f * fit;
            const float s = fit * (0.95f + 0.1f * std::sin(p * 3.14159265f));
            layer->size = {700 * s, 405 * s};
            place(layer, {x, 40});
            layer->color = {1, 1, 1, alpha};
            break;
        }
        case Kind::Level: {
            // A slow push into the picture with a sideways drift.
            const float s = fit * (1.0f + 0.15f * p);
            layer->size = {430 * s, 430 * s};
            place(layer, {(p - 0.5f) * 60.0f * fit, 60});
            layer->color = {1, 1, 1, alpha};
            break;
        }
    }
}

void TrailerScreen::layout(float halfWidth, float elapsed, float length, bool ended) {
    const float fit = std::min(1.0f, (halfWidth * 2.0f - 60.0f) / 760.0f);
    backdrop_->size = {halfWidth * 2.0f + 40.0f, 2.0f * HALF_HEIGHT + 40.0f};
    blocker_->size = backdrop_->size;

    // The cut's moment, its shot and the blend into the next.
    const float u = length > 0 ? std::clamp(elapsed / length, 0.0f, 1.0f) * CUT_SECONDS : 0.0f;
    const int i = shotAt(u);
    const Shot* cur = i >= 0 ? &shots_[static_cast<std::size_t>(i)] : nullptr;
    const Shot* next = i >= 0 && i + 1 < static_cast<int>(shots_.size())
                           ? &shots_[static_cast<std::size_t>(i) + 1]
                           : nullptr;
    float p = 0, w = 0;
    if (cur) {
        p = std::clamp((u - cur->start) / cur->length, 0.0f, 1.0f);
        if (next) w = smooth((u - (cur->start + cur->length - CROSS_FADE)) / CROSS_FADE);
    }
    showShot(layers_[0], cur, p, 1.0f - w, halfWidth, fit);
    showShot(layers_[1], next, 0.0f, w, halfWidth, fit);
    // The cars stand in a lit studio; everything else on the night.
    const auto shade = [](const Shot* s) {
        return s && s->kind == Kind::Car ? vec4(0.30f, 0.34f, 0.42f, 1.0f) : vec4(0.03f, 0.03f, 0.06f, 1.0f);
    };
    backdrop_->color = shade(cur) * (1.0f - w) + shade(next ? next : cur) * w;

    // The title: in over the first shot, out and in again at the end.
    float titleAlpha = 0;
    if (cur && cur->kind == Kind::Title) titleAlpha += (1.0f - w) * smooth(p * 4.0f);
    if (next && next->kind == Kind::Title) titleAlpha += w;
    title_->setAlpha(std::min(1.0f, titleAlpha));
    const float grow = cur && cur->kind == Kind::Title ? 0.8f + 0.2f * smooth(p * 2.0f) : 1.0f;
    title_->transform()->localScale = glm::vec3(grow * fit);

    // The line of the moment, faded across a change; the level's name under its picture.
    const Shot* lead = w > 0.5f && next ? next : cur;
    const int line = lead ? lead->tagline : -1;
    if (line != shownTagline_) {
        shownTagline_ = line;
        setKeyText(tagline_, line >= 0
                                 ? std::string_view(trailer_.taglineKeys[static_cast<std::size_t>(line)])
                                 : std::string_view());
    }
    const bool lineChanges = cur && next && cur->tagline != next->tagline;
    tagline_->setAlpha(lineChanges ? std::abs(1.0f - 2.0f * w) : 1.0f);
    const std::string_view caption = lead ? lead->caption : std::string_view();
    if (caption != shownCaption_) {
        shownCaption_ = caption;
        setKeyText(caption_, caption);
    }
    const bool captionChanges = cur && next && cur->caption != next->caption;
    caption_->setAlpha(captionChanges ? std::abs(1.0f - 2.0f * w) : 1.0f);
    place(tagline_, {0, -HALF_HEIGHT + 100});
    place(caption_, {0, -HALF_HEIGHT + 160});
    // On a narrow screen the lines shrink with the pictures, their boxes kept inside the edges.
    for (engine::UILabel* l : {tagline_, caption_}) {
        l->transform()->localScale = glm::vec3(fit);
        l->size.x = std::min(l == tagline_ ? 1000.0f : 600.0f, (halfWidth * 2.0f - 40.0f) / fit);
    }

    // Speed streaks running down both sides, as seen from a fast car.
    const auto now = static_cast<float>(engine::Time::realtimeSinceStartup());
    for (std::size_t k = 0; k < streaks_.size(); ++k) {
        const float side = k % 2 == 0 ? -1.0f : 1.0f;
        const float lane = 0.55f + 0.12f * static_cast<float>(k / 2 % 4);
        const float travel = 2.0f * HALF_HEIGHT + 240.0f;
        const float y =
            HALF_HEIGHT + 120.0f - std::fmod(now * 1100.0f + static_cast<float>(k) * 173.0f, travel);
        place(streaks_[k], {side * halfWidth * lane, y});
    }

    // The progress bar along the bottom edge.
    const float done = length > 0 ? elapsed / length : 1.0f;
    progress_->size = {halfWidth * 2.0f * done, 8};
    place(progress_, {-halfWidth + halfWidth * done, -HALF_HEIGHT + 4});

    // The countdown in the top-left corner, the close button in the top-right one; once the
    // video has ended, the button becomes the collect button, large and in the middle below.
    const vec2 corner{-halfWidth + 140.0f, HALF_HEIGHT - 56.0f};
    place(badge_, corner);
    place(countdownCaption_, {corner.x, corner.y - 64.0f});
    const int seconds = ended ? 0 : static_cast<int>(std::ceil(length - elapsed));
    if (seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        char text[16];
        const auto end = seconds > 0 ? fmt::format_to_n(text, sizeof text, "{}", seconds).out : text;
        countdown_->setText(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    if (ended != shownEnded_) {
        shownEnded_ = ended;
        setKeyText(countdownCaption_, ended ? KEY_REWARD_READY : KEY_REWARD_IN);
        setKeyText(closeLabel_, ended ? KEY_COLLECT : KEY_CLOSE);
        badge_->spriteName = ended ? "check" : "round_button";
        badge_->color = ended ? vec4(1, 1, 1, 1) : vec4(0.12f, 0.12f, 0.18f, 0.9f);
        closeIcon_->gameObject()->setActive(!ended);
        closeFace_->size = ended ? vec2(420, 90) : vec2(260, 76);
        closeFace_->color = ended ? GOLD : vec4(1, 1, 1, 1);
        closeLabel_->size.x = ended ? 380.0f : 180.0f;
        closeLabel_->fontSize = ended ? 32.0f : 26.0f;
        closeLabel_->color = ended ? vec4(0.08f, 0.06f, 0.02f, 1) : vec4(1, 1, 1, 1);
        place(closeLabel_, ended ? vec2(0, 0) : vec2(24, 0));
    }
    if (ended) {
        // A gentle beat, never wider than a narrow screen.
        const float room = std::min(1.0f, (halfWidth * 2.0f - 40.0f) / (420.0f * 1.04f));
        const float pulse = (1.0f + 0.04f * std::sin(now * 6.0f)) * room;
        closeButton_->transform()->localScale = glm::vec3(pulse);
        place(closeFace_, {0, -HALF_HEIGHT + 215});
    } else {
        // In the corner, smaller on a narrow screen so it keeps clear of the countdown.
        const float room = std::clamp((halfWidth * 2.0f - 300.0f) / 260.0f, 0.5f, 1.0f);
        closeButton_->transform()->localScale = glm::vec3(room);
        place(closeFace_, {halfWidth - 20.0f - 130.0f * room, HALF_HEIGHT - 60.0f});
    }

    // The music rises at the start and falls away towards the end.
    if (music_) {
        const float in = std::clamp(elapsed / MUSIC_FADE, 0.0f, 1.0f);
        const float out = ended ? 0.35f : std::clamp((length - elapsed) / MUSIC_FADE, 0.35f, 1.0f);
        music_->setVolume(SoundManager::musicVolume * MUSIC_LEVEL * std::min(in, out));
    }
}

}  // namespace game
