#pragma once
// A traffic vehicle of the pool: where it is, how fast it goes, which lane it holds, and the
// lane-change permissions the player's flasher grants.

#include <string_view>

#include "engine/core/Component.h"

namespace game {

class TrafficMover : public engine::Component {
  public:
    std::string_view typeName() const override { return "TrafficMover"; }

    // --- template ---
    float frontLength = 10;
    float backLength = 10;
    bool isBig = false;
    bool isSpeedy = false;
    bool isAmbulance = false;

    // --- state ---
    float curSpeed = 0;
    int laneNo = 0;
    bool laneSwitched = false;
    bool canSwitchLane = false;
    float switchLaneSpeed = 1;

    int getLaneNo() const { return laneNo; }
    void setLaneNo(int lane) { laneNo = lane; }
    float getPosZ() const;
    float getPosX() const;
    void setPosZ(float z);
    void setPosX(float x);
    float getFrontLength() const { return frontLength; }
    float getBackLength() const { return backLength; }
    float getSpeed() const { return curSpeed; }
    void setInitSpeed(float s) { curSpeed = s; }
    bool getLaneSwitched() const { return laneSwitched; }
    void setLaneSwitched(bool s) { laneSwitched = s; }
    // 0 allows a lane change at once (the flasher's request); other values are the design's codes.
    virtual void setCanSwitchLane(int code) { canSwitchLane = code == 0; }
    virtual void increaseSwitchLaneSpeed() { switchLaneSpeed *= 2; }
};

}  // namespace game
