#include "engine/render/RenderComponents.h"

#include <algorithm>

namespace engine {

namespace {

// Never destroyed: a camera that outlives the statics (an engine kept to the process's exit) still
// finds the list to leave.
std::vector<Camera*>& cameras() {
    static auto* all = new std::vector<Camera*>();
    return *all;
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
