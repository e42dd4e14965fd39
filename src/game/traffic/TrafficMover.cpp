#include "game/traffic/TrafficMover.h"

#include "engine/core/GameObject.h"

namespace game {

float TrafficMover::getPosZ() const {
    return transform()->position().z;
}
float TrafficMover::getPosX() const {
    return transform()->position().x;
}

void TrafficMover::setPosZ(float z) {
    glm::vec3 p = transform()->position();
    p.z = z;
    transform()->setPosition(p);
}

void TrafficMover::setPosX(float x) {
    glm::vec3 p = transform()->position();
    p.x = x;
    transform()->setPosition(p);
}

}  // namespace game
