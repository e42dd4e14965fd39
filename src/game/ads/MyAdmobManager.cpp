/*
 * Gathers consent, starts the ad service and keeps one rewarded video loaded, shown and loaded
 * again. init must run first: it sets the ad units and the runner that later steps use. Once
 * consent allows ads the service is initialised, and its completion and the video's reward and
 * close come back as flags. handlePendingEvents turns those flags into the first loads, the reward
 * and a delayed reload. All state is static, so the callbacks need no object to outlive them.
 */
#include "game/ads/MyAdmobManager.h"

#include <sstream>

#include <spdlog/spdlog.h>

#include "engine/core/Component.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "game/ads/LocalAdService.h"

namespace game {

namespace {

using Status = LocalAdService::ConsentStatus;

LocalAdService& service() {
    return LocalAdService::instance();
}

bool canRequestAds() {
    return service().canRequestAds();
}

}  // namespace

void MyAdmobManager::init(engine::Component* mn) {
    auto& s = engine::Settings::instance();
    // 1. Ad units: the production ones, or the network's test units.
    REWARDED_ID = enableTestAds ? "test-rewarded" : s.getString("ads.rewardedId", "nearmiss-rewarded-local");
    APP_OPEN_AD_ID = enableTestAds ? "test-appopen" : s.getString("ads.appOpenId", "nearmiss-appopen-local");
    // 2. Test devices for the request configuration.
    TestDeviceIds.clear();
    std::istringstream ids(s.getString("ads.testDeviceIds", ""));
    // Empty pieces are dropped and spaces are kept: "a,,b" gives "a" and "b", and an empty setting
    // gives no devices.
    for (std::string id; std::getline(ids, id, ',');)
        if (!id.empty()) TestDeviceIds.push_back(id);
    // 5 (kept first: the initialisation below may already need the runner).
    s_runner = mn;
    // Comes before any consent question, because the settings decide whether a consent form is
    // required.
    service().configureFromSettings();
    // 3. Consent already settled: initialise now.
    if (canRequestAds()) initializeService();
    // 4. Gather (or refresh) consent.
    InitializeGoogleMobileAdsConsent();
}

void MyAdmobManager::reset() {
    rewardedAd = 0;
    _appOpenAd = 0;
    _expireTime = 0;
    execHandleInitCompleteAction = false;
    execHandleRewardBasedVideoRewarded = false;
    execHandleRewardBasedVideoFailedToLoad = false;
    execHandleRewardBasedVideoClosed = false;
    // These two go together: with the list emptied but the flag still true, MyVideoAdManager::Init
    // would return early and completions would no longer reach its subscribers.
    videoCompleted.clear();
    videoCompletedForwarded = false;
    s_runner = nullptr;
    service().reset();
}

void MyAdmobManager::InitializeGoogleMobileAdsConsent() {
    auto complete = [](const std::string& error) {
        if (!error.empty())
            spdlog::info("Failed to gather consent with error: {}", error);
        else
            spdlog::info("Google Mobile Ads consent updated: {}",
                         LocalAdService::statusName(service().consentStatus()));
        // Checked after an error too, so consent that already allows ads still leads to
        // initialisation when the update fails.
        if (canRequestAds()) initializeService();
    };
    service().requestConsentInfoUpdate([complete](const std::string& error) {
        if (!error.empty()) {
            complete(error);
            return;
        }
        const Status st = service().consentStatus();
        // Unknown and Required both go on to the form; complete then runs with the form's result
        // instead of here.
        if (st != Status::Obtained && st != Status::NotRequired) {
            service().loadAndShowConsentFormIfRequired(complete);
            return;
        }
        complete("");
    });
}

void MyAdmobManager::initializeService() {
    service().initialize([] { execHandleInitCompleteAction = true; });
}

void MyAdmobManager::handlePendingEvents() {
    // exchange reads and clears in one step, so a flag raised while its event is being handled
    // stays set for the next call. Two events of one kind before a call count as one.
    if (execHandleInitCompleteAction.exchange(false)) {
        CreateAndLoadRewardedAd();
        if (s_runner) s_runner->startRoutine(loadAppOpenLater());
    }
    if (execHandleRewardBasedVideoRewarded.exchange(false)) GiveReward();
    const bool failed = execHandleRewardBasedVideoFailedToLoad.exchange(false);
    const bool closed = execHandleRewardBasedVideoClosed.exchange(false);
    // A failure and a close seen in the same call start a single reload.
    if ((failed || closed) && s_runner) s_runner->startRoutine(WaitAndRequestVideo());
}

engine::Routine MyAdmobManager::loadAppOpenLater() {
    co_await engine::waitRealSeconds(1.5);
    CreateAndLoadAppOpenAd();
}

// Real time: a video closed on a frozen screen (the continue offer, the game-over screen) is
// reloaded all the same.
engine::Routine MyAdmobManager::WaitAndRequestVideo() {
    co_await engine::waitRealSeconds(2.5);
    // Asked again after the wait, since another load may have filled meanwhile. While there is no
    // fill this repeats: about 1 second for the answer plus 2.5 here, so a try roughly every 3.5
    // seconds.
    if (!isVideoAvailable()) CreateAndLoadRewardedAd();
}

void MyAdmobManager::CreateAndLoadRewardedAd() {
    service().loadRewarded(REWARDED_ID, [](int ad, const std::string& error) {
        // An error text is only logged; id 0 without a text means no fill and raises the flag that
        // leads to a delayed retry.
        if (!error.empty()) {
            spdlog::info("Rewarded ad failed to load with error: {}", error);
            return;
        }
        if (ad == 0) {
            spdlog::info("Rewarded ad failed to load.");
            execHandleRewardBasedVideoFailedToLoad = true;
            return;
        }
        spdlog::info("Rewarded ad loaded.");
        rewardedAd = ad;
    });
}

bool MyAdmobManager::isVideoAvailable() {
    return rewardedAd != 0 && service().canShow(rewardedAd);
}

void MyAdmobManager::displayVideo() {
    if (!isVideoAvailable()) return;
    LocalAdService::RewardedEvents ev;
    ev.opened = [] { spdlog::info("Rewarded ad opening."); };
    ev.closed = [] {
        spdlog::info("Rewarded ad closed.");
        execHandleRewardBasedVideoClosed = true;
    };
    ev.impression = [] { spdlog::info("Rewarded ad recorded an impression."); };
    ev.clicked = [] { spdlog::info("Rewarded ad recorded a click."); };
    ev.failedToShow = [](const std::string& e) {
        spdlog::info("Rewarded ad failed to show with error: {}", e);
    };
    ev.paid = [](const std::string& currency, long long value) {
        spdlog::info("Rewarded ad received a paid event. ({} {})", currency, value);
    };
    // The id is taken out before show, so anything that runs during that call already finds no
    // video available.
    const int ad = rewardedAd;
    rewardedAd = 0;  // shown once; the next one loads after the close
    service().show(
        ad, [] { execHandleRewardBasedVideoRewarded = true; }, std::move(ev));
}

void MyAdmobManager::GiveReward() {
    // A copy: a handler may subscribe or unsubscribe others.
    const auto handlers = videoCompleted;
    // The copy fixes who is called: a handler added during the loop waits for the next reward, and
    // one removed during it is still called this time.
    for (const auto& h : handlers)
        if (h) h();
}

void MyAdmobManager::CreateAndLoadAppOpenAd() {
    if (_appOpenAd) {
        spdlog::info("Destroying app open ad.");
        service().destroyAppOpen(_appOpenAd);
        _appOpenAd = 0;
    }
    service().loadAppOpen(APP_OPEN_AD_ID, [](int ad, const std::string& error) {
        if (ad == 0) {
            spdlog::info("App open ad failed to load with error: {}", error.empty() ? "no fill" : error);
            return;
        }
        spdlog::info("App open ad loaded.");
        _appOpenAd = ad;
        // Counted from the moment the load is answered: an ad that arrives at 100 seconds expires
        // at 14500.
        _expireTime = engine::Time::realtimeSinceStartup() + TIMEOUT_SECONDS;
    });
}

}  // namespace game
