#include "engine/render/RenderComponents.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Camera*>& cameras() {
    static std::vector<Camera*> all;
    return all;
}

}  // namespace

Camera::Camera() {
    cameras().push_back(this);
}

Camera::~Camera() {
    auto& all = cameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Camera*>& Camera::all() {
    return cameras();
}

}  // namespace engine
