#pragma once
// The ad-service layer: consent, initialisation, one rewarded video kept loaded (and re-loaded
// after each showing), the app-open ad. The service's callbacks only set the pending-event flags
// (or store the loaded ad); AdOrganizer calls handlePendingEvents once per frame, where the game
// hears of them.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {
class Component;
}

namespace game {

class MyAdmobManager {
  public:
    static inline std::string REWARDED_ID;
    static inline std::string APP_OPEN_AD_ID;
    static inline bool enableTestAds = false;
    static inline std::vector<std::string> TestDeviceIds;
    // Ad ids of the local service; 0 when none is held.
    static inline int rewardedAd = 0;
    static inline int _appOpenAd = 0;
    static constexpr double TIMEOUT_SECONDS = 4 * 3600.0;
    static inline double _expireTime = 0;  // real time at which the held app-open ad expires

    // The pending-event flags. Set by service callbacks, cleared by handlePendingEvents.
    static inline std::atomic<bool> execHandleInitCompleteAction{false};
    static inline std::atomic<bool> execHandleRewardBasedVideoRewarded{false};
    static inline std::atomic<bool> execHandleRewardBasedVideoFailedToLoad{false};
    static inline std::atomic<bool> execHandleRewardBasedVideoClosed{false};

    // Invoked once per fully watched rewarded video.
    static inline std::vector<std::function<void()>> videoCompleted;
    // MyVideoAdManager::Init has subscribed to videoCompleted (once per process, or after reset).
    static inline bool videoCompletedForwarded = false;

    // Configures the service, gathers consent and initialises; mn runs this layer's timed sequences.
    static void init(engine::Component* mn);
    // Back to the state of a fresh process (tests).
    static void reset();
    static void handlePendingEvents();

    static bool isVideoAvailable();
    static void displayVideo();
    static void CreateAndLoadRewardedAd();
    static void CreateAndLoadAppOpenAd();
    static void GiveReward();

  private:
    static void InitializeGoogleMobileAdsConsent();
    static void initializeService();
    static engine::Routine WaitAndRequestVideo();
    static engine::Routine loadAppOpenLater();
    static inline engine::Component* s_runner = nullptr;
};

}  // namespace game
