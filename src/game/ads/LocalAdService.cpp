#include "game/ads/LocalAdService.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/TrailerScreen.h"
#include "game/input/Controls.h"
#include "game/input/GUIButton.h"

namespace game {

namespace {

// The buttons of the consent form call these by name.
class LocalAdScreen final : public engine::Component {
  public:
    std::string_view typeName() const override { return "LocalAdScreen"; }
    LocalAdScreen() {
        registerHandler("agreePressed", [] { LocalAdService::instance().answerConsentForm(true); });
        registerHandler("declinePressed", [] { LocalAdService::instance().answerConsentForm(false); });
    }
};

// Above everything of the game's own screens (the reward dialog sits at 300, the first-run
// agreement at 400).
constexpr int SCREEN_DEPTH = TrailerScreen::DEPTH;

engine::GameObject* makeScreen(std::string_view name) {
    engine::UIRoot* root = engine::UIRoot::instance();
    // A scene without UI (or one that takes no screens): the screen runs unseen, scripts still
    // drive it, and a form is shown again once a scene can hold it.
    if (!root || !root->hostsScreens) return nullptr;
    engine::Scene& scene = engine::Engine::get().activeScene();
    engine::GameObject* panel = scene.createObject(std::string(name), root->gameObject());
    panel->addComponent<engine::UIPanel>()->depth = SCREEN_DEPTH;  // its touch blocker's depth
    panel->addComponent<LocalAdScreen>();
    // The backdrop is an object of its own: a collider takes the size and depth of its object's
    // first widget, which on the panel would be the panel itself (no size, depth 0).
    engine::GameObject* backdrop = scene.createObject(std::string(name) + "_Backdrop", panel);
    auto* back = backdrop->addComponent<engine::UISprite>();
    back->size = {4000, 1000};
    back->depth = SCREEN_DEPTH;
    back->color = {0.05f, 0.05f, 0.08f, 1.0f};
    back->spriteName = "white";
    backdrop->addComponent<engine::UICollider>();  // nothing beneath takes a touch while it is up
    return panel;
}

engine::UILabel* addLabel(engine::GameObject* parent, std::string name, glm::vec2 at, std::string_view key,
                          float fontSize) {
    engine::GameObject* o = engine::Engine::get().activeScene().createObject(std::move(name), parent);
    o->transform()->localPosition = {at.x, at.y, 0};
    auto* l = o->addComponent<engine::UILabel>();
    l->key.assign(key);
    // Made during a frame, the label was enabled before it had its key: its text comes now.
    if (!key.empty()) l->setText(engine::Localization::get(key));
    l->fontSize = fontSize;
    l->depth = SCREEN_DEPTH + 2;
    l->size = {fontSize * 12, fontSize * 1.25f};
    return l;
}

void addButton(engine::GameObject* panel, std::string name, glm::vec2 at, std::string_view handler,
               std::string_view captionKey) {
    engine::GameObject* o = engine::Engine::get().activeScene().createObject(name, panel);
    o->transform()->localPosition = {at.x, at.y, 0};
    auto* b = o->addComponent<engine::UIImageButton>();
    b->size = {240, 80};
    b->depth = SCREEN_DEPTH + 3;
    b->normalSprite = "button";
    o->addComponent<engine::UICollider>();
    auto* g = o->addComponent<GUIButton>();
    g->instance = panel;
    g->className = "LocalAdScreen";
    g->functionName.assign(handler);
    addLabel(o, name + "_Label", {0, 0}, captionKey, 28)->depth = SCREEN_DEPTH + 4;
}

// The object only while it is still in the scene it was made in.
engine::GameObject* alive(engine::GameObject* obj, std::string_view name) {
    if (!obj || !engine::Engine::tryGet()) return nullptr;
    return engine::Engine::get().activeScene().findIncludingInactive(name) == obj ? obj : nullptr;
}

}  // namespace

LocalAdService::LocalAdService() {
    // A handful of answers are ever on their way at once.
    pending_.reserve(16);
    due_.reserve(16);
    heldSounds_.reserve(64);
}

LocalAdService& LocalAdService::instance() {
    static LocalAdService service;
    return service;
}

void LocalAdService::configureFromSettings() {
    auto& s = engine::Settings::instance();
    const std::string video = s.getString("ads.video", "ok");
    VideoMode mode = VideoMode::Ok;
    if (video == "none")
        mode = VideoMode::None;
    else if (video == "fail")
        mode = VideoMode::Fail;
    else if (video != "ok")
        spdlog::warn("ads.video: '{}' is not ok, none or fail; using ok", video);
    const std::string consent = s.getString("ads.consent", "none");
    if (consent != "none" && consent != "required")
        spdlog::warn("ads.consent: '{}' is not none or required; using none", consent);
    configure(mode, consent == "required", s.getDouble("ads.videoSeconds", DEFAULT_VIDEO_SECONDS));
}

void LocalAdService::configure(VideoMode mode, bool consentRequired, double videoSeconds) {
    mode_ = mode;
    consentRequired_ = consentRequired;
    if (!(videoSeconds >= 1 && videoSeconds <= 60)) {
        spdlog::warn("ads.videoSeconds: {} is outside 1..60; clamped", videoSeconds);
        videoSeconds =
            std::isfinite(videoSeconds) ? std::clamp(videoSeconds, 1.0, 60.0) : DEFAULT_VIDEO_SECONDS;
    }
    videoSeconds_ = videoSeconds;
    // Where no consent is needed the service knows it from the first start.
    consent_ = consentRequired ? ConsentStatus::Required : ConsentStatus::NotRequired;
}

void LocalAdService::reset() {
    closeScreens();
    pending_.clear();
    loadedRewarded_.clear();
    loads_ = 0;
    playing_ = 0;
    rewardEarned_ = false;
    onReward_ = nullptr;
    events_ = {};
    consentAnswer_ = nullptr;
    heldSounds_.clear();
    now_ = 0;
    configure(mode_, consentRequired_, videoSeconds_);
}

std::string_view LocalAdService::statusName(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Obtained:
            return "Obtained";
    }
    return "Unknown";
}

void LocalAdService::later(double delay, std::function<void()> fn) {
    pending_.push_back({now_ + delay, std::move(fn)});
}

void LocalAdService::requestConsentInfoUpdate(std::function<void(const std::string&)> done) {
    later(CONSENT_DELAY, [done = std::move(done)] { done(""); });
}

void LocalAdService::loadAndShowConsentFormIfRequired(std::function<void(const std::string&)> done) {
    if (consent_ != ConsentStatus::Required) {
        later(0, [done = std::move(done)] { done(""); });
        return;
    }
    consentAnswer_ = std::move(done);
    showConsentForm();  // where no screen can hold it yet, tick() shows it once one can
}

void LocalAdService::showConsentForm() {
    if (!(consentForm_ = makeScreen("Panel_Consent_Form"))) return;
    auto* card = engine::Engine::get().activeScene().createObject("Sprite_Consent_Card", consentForm_);
    auto* sprite = card->addComponent<engine::UISprite>();
    sprite->size = {960, 420};
    sprite->depth = SCREEN_DEPTH + 1;
    sprite->spriteName = "dialog";
    addLabel(consentForm_, "Label_Consent", {0, 130}, "label_consent", 34)->size = {900, 44};
    addLabel(consentForm_, "Label_Consent_Text", {0, 50}, "label_consent_text", 24)->size = {900, 30};
    addLabel(consentForm_, "Label_Consent_Text2", {0, 12}, "label_consent_text2", 24)->size = {900, 30};
    addButton(consentForm_, "Button_Consent_Agree", {-150, -110}, "agreePressed", "label_consent_agree");
    addButton(consentForm_, "Button_Consent_Decline", {150, -110}, "declinePressed", "label_consent_decline");
}

bool LocalAdService::consentFormOnScreen() const {
    return alive(consentForm_, "Panel_Consent_Form") != nullptr;
}

void LocalAdService::answerConsentForm(bool agree) {
    if (agree) consent_ = ConsentStatus::Obtained;
    if (engine::GameObject* form = alive(consentForm_, "Panel_Consent_Form"))
        engine::Engine::get().destroy(form);
    consentForm_ = nullptr;
    if (auto done = std::move(consentAnswer_)) {
        consentAnswer_ = nullptr;
        done("");
    }
}

void LocalAdService::initialize(std::function<void()> done) {
    later(INIT_DELAY, std::move(done));
}

void LocalAdService::answerLoad(LoadDone done, bool rewarded, const char* networkError) {
    // ads.video as it is when the load is asked for: a new ad, no fill, or the network's error.
    const VideoMode mode = mode_;
    later(LOAD_DELAY, [this, mode, rewarded, networkError, done = std::move(done)] {
        if (mode != VideoMode::Ok) {
            done(0, mode == VideoMode::Fail ? networkError : "");
            return;
        }
        const int id = nextAdId_++;
        if (rewarded) loadedRewarded_.push_back(id);
        done(id, "");
    });
}

void LocalAdService::loadRewarded(std::string_view /*adUnit*/, LoadDone done) {
    ++loads_;
    answerLoad(std::move(done), true, "Network error: the video could not be fetched.");
}

void LocalAdService::loadAppOpen(std::string_view /*adUnit*/, LoadDone done) {
    answerLoad(std::move(done), false, "Network error: the ad could not be fetched.");
}

void LocalAdService::destroyAppOpen(int /*adId*/) {
    // Nothing is held for an app-open ad beyond its id.
}

bool LocalAdService::canShow(int adId) const {
    return adId > 0 && playing_ == 0 &&
           std::find(loadedRewarded_.begin(), loadedRewarded_.end(), adId) != loadedRewarded_.end();
}

void LocalAdService::show(int adId, std::function<void()> onReward, RewardedEvents events) {
    if (!canShow(adId)) {
        if (events.failedToShow) events.failedToShow("The ad is not ready to be shown.");
        return;
    }
    // A rewarded video plays once.
    loadedRewarded_.erase(std::remove(loadedRewarded_.begin(), loadedRewarded_.end(), adId),
                          loadedRewarded_.end());
    playing_ = adId;
    rewardEarned_ = false;
    onReward_ = std::move(onReward);
    events_ = std::move(events);
    videoEndsAt_ = now_ + videoSeconds_;
    openVideoScreen();
    if (events_.opened) events_.opened();
    if (events_.impression) events_.impression();
}

void LocalAdService::openVideoScreen() {
    holdGameSounds();
    // The keys and the gamepad move menus while the video is up, even over a race.
    drivingBefore_ = Controls::drive().driving();
    Controls::drive().setDriving(false);
    engine::UIRoot* root = engine::UIRoot::instance();
    if (!root || !root->hostsScreens) return;  // no UI for it: the video runs unseen, scripts still drive it
    videoScreen_ =
        engine::Engine::get().activeScene().createObject("Panel_RewardedVideo", root->gameObject());
    // The panel's depth is the one its touch blocker tests at: above every screen of the game.
    videoScreen_->addComponent<engine::UIPanel>()->depth = TrailerScreen::DEPTH;
    videoScreen_->addComponent<TrailerScreen>()->build(trailer_);
}

void LocalAdService::holdGameSounds() {
    heldSounds_.clear();
    for (engine::AudioSource* a : engine::AudioSource::all())
        if (a->isPlaying() && heldSounds_.size() < heldSounds_.capacity()) {
            a->pause();
            heldSounds_.push_back(a);
        }
}

void LocalAdService::resumeGameSounds() {
    // Only sources still alive: the game may have let some go while the video played.
    const auto& alive = engine::AudioSource::all();
    for (engine::AudioSource* a : heldSounds_)
        if (std::find(alive.begin(), alive.end(), a) != alive.end() && a->isPaused()) a->unPause();
    heldSounds_.clear();
}

double LocalAdService::videoSecondsLeft() const {
    return playing_ ? std::max(0.0, videoEndsAt_ - now_) : 0.0;
}

void LocalAdService::endVideo() {
    if (!playing_ || rewardEarned_) return;
    rewardEarned_ = true;
    if (events_.paid) events_.paid("USD", 0);
}

bool LocalAdService::finishVideo() {
    if (!playing_) return false;
    endVideo();
    return closeVideo();
}

bool LocalAdService::closeVideo() {
    if (!playing_) return false;
    playing_ = 0;
    if (engine::GameObject* screen = alive(videoScreen_, "Panel_RewardedVideo"))
        engine::Engine::get().destroy(screen);
    videoScreen_ = nullptr;
    resumeGameSounds();
    Controls::drive().setDriving(drivingBefore_);
    // Watched to the end: the close collects. Before the end: nothing.
    std::function<void()> reward = std::move(onReward_);
    onReward_ = nullptr;
    if (rewardEarned_ && reward) reward();
    rewardEarned_ = false;
    RewardedEvents events = std::move(events_);
    events_ = {};
    if (events.closed) events.closed();
    return true;
}

void LocalAdService::takeVideoKeys() {
    MenuInput& in = Controls::menu();
    const bool back = in.pressed(MenuMove::Back);
    const bool enter = in.pressed(MenuMove::Confirm);
    // Nothing beneath the video hears its keys: no pause, no exit dialog, no focus moving.
    in.consumeAll();
    if (back) {
        if (!rewardEarned_) spdlog::info("Rewarded video closed before its end: no reward.");
        closeVideo();
    } else if (enter && rewardEarned_) {
        closeVideo();
    }
}

void LocalAdService::closeScreens() {
    if (engine::GameObject* s = alive(videoScreen_, "Panel_RewardedVideo")) engine::Engine::get().destroy(s);
    if (engine::GameObject* f = alive(consentForm_, "Panel_Consent_Form")) engine::Engine::get().destroy(f);
    videoScreen_ = consentForm_ = nullptr;
}

void LocalAdService::tick(double realNow) {
    now_ = realNow;
    // Completions may queue others; those wait for a later tick.
    due_.clear();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->at <= now_) {
            due_.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due_) p.fn();
    due_.clear();

    if (consentAnswer_) {
        if (!consentFormOnScreen()) showConsentForm();
        if (consentFormOnScreen() && Controls::menu().pressed(MenuMove::Back)) {
            Controls::menu().consume(MenuMove::Back);
            answerConsentForm(false);
        }
    }

    if (playing_) {
        if (!rewardEarned_ && now_ >= videoEndsAt_) endVideo();
        takeVideoKeys();
    }
}

}  // namespace game
