#pragma once
// The facade through which the game asks for and shows rewarded videos and hears that one was
// watched to the end. What serves the videos is a RewardedVideoProvider (the ad layer at boot, a
// local provider offline, a test double); with none installed no video is ever available.

#include <functional>
#include <vector>

namespace game {

class RewardedVideoProvider {
  public:
    virtual ~RewardedVideoProvider() = default;
    // A video is loaded and may be shown now.
    virtual bool isVideoAvailable() const = 0;
    // Shows the loaded video; does nothing when none is available. A video watched to the end is
    // reported through MyVideoAdManager::notifyVideoCompleted, on the game thread.
    virtual void displayVideo() = 0;
};

class MyVideoAdManager {
  public:
    using Handler = std::function<void()>;

    // Serves videos from the ad layer (MyAdmobManager) and hears its completions. Boot calls it
    // right after MyAdmobManager::init.
    static void Init();
    static void OnVideoCompleted() { notifyVideoCompleted(); }

    // The provider is not owned; pass nullptr to remove it.
    static void setProvider(RewardedVideoProvider* provider) { s_provider = provider; }
    static RewardedVideoProvider* provider() { return s_provider; }

    static bool IsVideoAvailable() { return s_provider && s_provider->isVideoAvailable(); }
    static void DisplayVideo() {
        if (s_provider) s_provider->displayVideo();
    }
    static bool HasWatchedCompletely() { return true; }
    static int GetCurrentVideoType() { return 0; }

    // The completion event. subscribe returns a token for unsubscribe; a handler may unsubscribe
    // itself (or others) while the event is being delivered.
    static int subscribeVideoCompleted(Handler handler);
    static void unsubscribeVideoCompleted(int token);
    // Invokes every subscribed handler once. Game thread only.
    static void notifyVideoCompleted();
    static int subscriberCount();

  private:
    struct Entry {
        int token;
        Handler fn;
    };
    static inline RewardedVideoProvider* s_provider = nullptr;
    static inline std::vector<Entry> s_handlers;
    static inline int s_nextToken = 1;
};

}  // namespace game
