#pragma once
// The rewarded-video service of this build: it works offline and plays a video of the game's own
// (the trailer of TrailerScreen.h, with its countdown and close button). It stands where a mobile
// ad network would, with the same shape of operations (consent, initialisation, load, show,
// events), so MyAdmobManager is written against it as it would be against the real one.
//
// Completions are asynchronous as a network's are: they are queued with a delay and delivered by
// tick(), which AdOrganizer calls once per frame before it handles the pending-event flags.
// Times are seconds of real time (the video plays while the game is frozen).
//
// The video's keys are its own while it is on screen (tick takes them before any other screen
// reads them): the Back key (Escape, gamepad B and Back) closes it, and Return (gamepad A)
// collects once the countdown has ended. A video closed before its end pays nothing; once it has
// played to the end, any way of closing it collects the reward (the reward comes with the close,
// so nothing of the game moves on beneath the video while it is still up).
//
// Settings: ads.video ok|none|fail (a load fills, never fills, or fails with an error),
// ads.consent none|required (required: the consent form is shown and videos come only after the
// player agrees), ads.videoSeconds (1..60, default 15).
//
// The screens sit above every screen of the game's own, as an ad network's overlays do. A consent
// form asked for where no screen can hold it (the boot scene has no UI) is shown as soon as the
// active scene has a UI root, and again in the next such scene if its scene goes before it is
// answered. The Back key on the form declines (the player's data is never shared by a key that
// closes dialogs everywhere else), and the form takes that press from the screens beneath.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class LocalAdService {
  public:
    enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
    enum class VideoMode { Ok, None, Fail };

    // Delays of the simulated network, in seconds.
    static constexpr double CONSENT_DELAY = 0.2;
    static constexpr double INIT_DELAY = 0.3;
    static constexpr double LOAD_DELAY = 1.0;
    static constexpr double DEFAULT_VIDEO_SECONDS = 15.0;

    // What the video shows: pictures and texts by name, so the content that makes them stays
    // where it is made (the content layer sets this at start). Missing pictures draw nothing.
    struct Trailer {
        std::vector<std::string> carPictures;    // textures, one per car
        std::vector<std::string> levelPictures;  // textures, one per level
        std::vector<std::string> levelNameKeys;  // localisation keys, one per level picture
        std::string titleKey;                    // the game's name
        std::vector<std::string> taglineKeys;    // the opening, the cars', the levels' line
        std::string musicClip;                   // a clip path; empty: silent
        double musicStartSeconds = 0;            // where in the clip the video's music begins
    };

    struct RewardedEvents {
        std::function<void()> opened, closed, impression, clicked;
        std::function<void(const std::string&)> failedToShow;
        std::function<void(const std::string& currency, long long value)> paid;
    };
    // A load's answer: an ad id (> 0), or 0 with an error, or 0 with none (no fill).
    using LoadDone = std::function<void(int adId, const std::string& error)>;

    LocalAdService();
    static LocalAdService& instance();
    // From the settings (see above).
    void configureFromSettings();
    void configure(VideoMode mode, bool consentRequired, double videoSeconds);
    void setTrailer(Trailer trailer) { trailer_ = std::move(trailer); }
    const Trailer& trailer() const { return trailer_; }
    // Forgets every ad, answer and screen (a new run of the game; tests).
    void reset();

    static std::string_view statusName(ConsentStatus s);
    ConsentStatus consentStatus() const { return consent_; }
    bool canRequestAds() const {
        return consent_ == ConsentStatus::Obtained || consent_ == ConsentStatus::NotRequired;
    }
    void requestConsentInfoUpdate(std::function<void(const std::string& error)> done);
    void loadAndShowConsentFormIfRequired(std::function<void(const std::string& error)> done);
    void initialize(std::function<void()> done);

    void loadRewarded(std::string_view adUnit, LoadDone done);
    bool canShow(int adId) const;
    // Opens the video screen. onReward comes when the video has played to the end.
    void show(int adId, std::function<void()> onReward, RewardedEvents events);
    void loadAppOpen(std::string_view adUnit, LoadDone done);
    void destroyAppOpen(int adId);

    // --- the screens, for the player's buttons and the script's "ad finish" / "ad close" ---
    bool videoOnScreen() const { return playing_ != 0; }
    double videoSecondsLeft() const;
    double videoSeconds() const { return videoSeconds_; }
    // The video on screen has played to its end: closing it now collects the reward.
    bool videoEnded() const { return playing_ != 0 && rewardEarned_; }
    // Plays the video on screen to its end, then closes it. False when none is on screen.
    bool finishVideo();
    // Closes it now: the reward comes with the close only if it had played to the end.
    bool closeVideo();
    // A form is waiting for the player's answer (shown, or to be shown once a screen can hold it).
    bool consentFormOwed() const { return consentAnswer_ != nullptr; }
    bool consentFormOnScreen() const;
    void answerConsentForm(bool agree);

    // Delivers due completions and runs the video's countdown.
    void tick(double realNow);

    int rewardedLoads() const { return loads_; }

  private:
    struct Pending {
        double at;
        std::function<void()> fn;
    };
    void later(double delay, std::function<void()> fn);
    // A load's answer, LOAD_DELAY later; a rewarded ad it fills can then be shown.
    void answerLoad(LoadDone done, bool rewarded, const char* networkError);
    void openVideoScreen();
    void showConsentForm();
    void closeScreens();
    void endVideo();
    void takeVideoKeys();
    // A video takes the sound over as a network's does: what plays is paused and resumed after.
    void holdGameSounds();
    void resumeGameSounds();

    VideoMode mode_ = VideoMode::Ok;
    bool consentRequired_ = false;
    double videoSeconds_ = DEFAULT_VIDEO_SECONDS;
    Trailer trailer_;
    ConsentStatus consent_ = ConsentStatus::Unknown;
    double now_ = 0;
    std::vector<Pending> pending_;
    std::vector<Pending> due_;  // scratch of tick()
    int nextAdId_ = 1;
    std::vector<int> loadedRewarded_;
    int loads_ = 0;

    int playing_ = 0;  // the ad on screen
    double videoEndsAt_ = 0;
    bool rewardEarned_ = false;
    std::function<void()> onReward_;
    RewardedEvents events_;
    engine::GameObject* videoScreen_ = nullptr;
    std::vector<engine::AudioSource*> heldSounds_;
    bool drivingBefore_ = false;
    engine::GameObject* consentForm_ = nullptr;
    std::function<void(const std::string&)> consentAnswer_;
};

}  // namespace game
