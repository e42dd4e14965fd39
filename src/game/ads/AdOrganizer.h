#pragma once
// Lives from boot on and survives scene changes: every frame it lets the local ad service deliver
// what is due and the ad layer act on the events the service has reported; it also keeps the time
// since the last full-screen ad.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class AdOrganizer : public engine::Component {
  public:
    std::string_view typeName() const override { return "AdOrganizer"; }

    // The first application-state report has not come yet.
    static inline bool firstStart = true;
    // Seconds since the last full-screen ad (game time, counted in fixed steps).
    static inline float adTimer = 0;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onApplicationPause(bool paused) override;
};

}  // namespace game
