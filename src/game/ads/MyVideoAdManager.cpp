#include "game/ads/MyVideoAdManager.h"

#include <algorithm>

#include "game/ads/MyAdmobManager.h"

namespace game {

namespace {

class AdmobVideos final : public RewardedVideoProvider {
  public:
    bool isVideoAvailable() const override { return MyAdmobManager::isVideoAvailable(); }
    void displayVideo() override { MyAdmobManager::displayVideo(); }
};

}  // namespace

void MyVideoAdManager::Init() {
    static AdmobVideos videos;
    setProvider(&videos);
    // Once: a second Init must not make every completion count twice.
    if (MyAdmobManager::videoCompletedForwarded) return;
    MyAdmobManager::videoCompletedForwarded = true;
    MyAdmobManager::videoCompleted.push_back([] { MyVideoAdManager::OnVideoCompleted(); });
}

int MyVideoAdManager::subscribeVideoCompleted(Handler handler) {
    const int token = s_nextToken++;
    s_handlers.push_back({token, std::move(handler)});
    return token;
}

void MyVideoAdManager::unsubscribeVideoCompleted(int token) {
    // Cleared rather than erased: delivery may be walking the list right now.
    for (Entry& e : s_handlers)
        if (e.token == token) e.fn = nullptr;
}

void MyVideoAdManager::notifyVideoCompleted() {
    // Index loop: handlers may subscribe others while we deliver; those wait for the next event.
    const std::size_t n = s_handlers.size();
    for (std::size_t i = 0; i < n; ++i)
        if (s_handlers[i].fn) {
            Handler fn = s_handlers[i].fn;  // the handler may unsubscribe itself
            fn();
        }
    s_handlers.erase(
        std::remove_if(s_handlers.begin(), s_handlers.end(), [](const Entry& e) { return !e.fn; }),
        s_handlers.end());
}

int MyVideoAdManager::subscriberCount() {
    return static_cast<int>(
        std::count_if(s_handlers.begin(), s_handlers.end(), [](const Entry& e) { return e.fn != nullptr; }));
}

}  // namespace game
