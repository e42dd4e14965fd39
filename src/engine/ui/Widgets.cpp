/*
 * Holds the working parts of the UI widgets: opacity and size from the transform chain, label
 * fitting, slider values, and the collider registry that hit tests walk. Widgets keep only their
 * own data, and world position, scale and panel alpha are worked out afresh on each call, so
 * moving or fading a parent needs no update here. A slider change from a finger passes from point
 * to fraction to snapped value, and only then to the listeners.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"

namespace engine {

namespace {

// Holds plain pointers and owns none: a collider adds itself when constructed and removes itself
// when destroyed.
std::vector<UICollider*>& registry() {
    static std::vector<UICollider*> colliders = [] {
        std::vector<UICollider*> v;
        v.reserve(512);  // a busy screen holds a few dozen; this is headroom, not a limit
        return v;
    }();
    return colliders;
}

}  // namespace

// A panel skips itself, as its own alpha is already the starting value. A widget at 0.5 under
// panels of 0.5 and 0.8 ends at 0.2.
float UIWidget::finalAlpha() const {
    float a = color.w;
    for (const Transform* t = transform(); t; t = t->parent())
        if (const auto* panel = t->gameObject()->getComponent<UIPanel>(); panel && panel != this)
            a *= panel->color.w;
    return a;
}

glm::vec2 UIWidget::uiPosition() const {
    const glm::vec3 p = transform()->position();
    return {p.x, p.y};
}

glm::vec2 UIWidget::drawnSize() const {
    const glm::vec3 s = transform()->lossyScale();
    // A mirrored object has a negative scale; its size must stay positive.
    return {size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

UILabel::UILabel() {
    // Room for a long caption or counter, so rewriting a label never allocates.
    text.reserve(48);
}

void UILabel::onEnable() {
    if (!key.empty()) setText(Localization::get(key));
}

// A label 200 wide, set 60 off the centre of a 240-wide button, has 120 - 60 - 12 = 48 units on
// its tighter side, so its box narrows to 96.
glm::vec2 UILabel::fitBox() const {
    glm::vec2 box = drawnSize();
    if (box.x <= 0 || box.y <= 0) return box;
    const Transform* parent = transform()->parent();
    if (!parent) return box;
    const UIWidget* face = parent->gameObject()->getComponent<UIImageButton>();
    if (!face) face = parent->gameObject()->getComponent<UISprite>();
    if (!face) return box;
    // Centred on the label, so as wide as the nearer edge of the face allows on either side.
    const glm::vec2 room =
        face->drawnSize() * 0.5f - glm::abs(uiPosition() - face->uiPosition()) - FACE_MARGIN;
    return glm::max(glm::min(box, room * 2.0f), glm::vec2(0.0f));
}

// At a scale of 0.7, 20 pixels may shrink to 14, 12 stops at 10 rather than 8, and 8 stays 8.
int UILabel::floorPixels(int px) const {
    // Small texts keep at least ten pixels (or their own size, when that is less).
    const int floor =
        static_cast<int>(std::lround(static_cast<float>(px) * std::clamp(minFontScale, 0.1f, 1.0f)));
    return std::min(px, std::max(floor, 10));
}

void UILabel::setText(std::string_view t) {
    text.assign(t.data(), t.size());
}

// A state with no sprite falls through to the next, so a disabled button without a disabled sprite
// can still show its pressed one.
const std::string& UIImageButton::currentSprite() const {
    if (!isEnabled && !disabledSprite.empty()) return disabledSprite;
    if (pressed && !pressedSprite.empty()) return pressedSprite;
    return normalSprite;
}

namespace {

// Five steps mean four intervals: 0.6 becomes 2.4, rounds to 2 and gives 0.5. One step or fewer
// leaves the value continuous, which also avoids dividing by zero.
float sliderValue(float v, int numberOfSteps) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps > 1) {
        const float steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

}  // namespace

void UISlider::setValueWithoutNotify(float v) {
    value = sliderValue(v, numberOfSteps);
}

void UISlider::setValue(float v) {
    v = sliderValue(v, numberOfSteps);
    // Compared after snapping, so a drag within one step reports nothing.
    if (v == value) return;
    value = v;
    if (GameObject* obj = gameObject()) {
        // Found by name through the same route as every other notification.
        for (const auto& c : obj->components())
            if (const HandlerEntry* h = c->findHandler("OnValueChange"); h && !c->destroyed())
                h->fn(HandlerArg::ofFloat(value));
    }
}

// On a slider 200 wide, a point 50 right of centre gives 0.25 + 0.5 = 0.75. Points past the ends
// are clamped by setValue.
void UISlider::setValueAt(glm::vec2 uiPoint) {
    const glm::vec2 local = uiPoint - uiPosition();
    const glm::vec2 extent = drawnSize();
    const float along =
        vertical ? (extent.y > 0 ? local.y / extent.y : 0) : (extent.x > 0 ? local.x / extent.x : 0);
    setValue(along + 0.5f);
}

UICollider::UICollider() {
    registry().push_back(this);
}

UICollider::~UICollider() {
    // Touches still holding this object must let go before the pointer goes stale.
    if (UIRoot* root = UIRoot::instance()) root->forget(gameObject());
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<UICollider*>& UICollider::all() {
    return registry();
}

bool UICollider::contains(glm::vec2 uiPoint) const {
    const glm::vec3 p = transform()->position();
    glm::vec2 extent = size;
    const glm::vec3 s = transform()->lossyScale();
    if (extent.x <= 0 || extent.y <= 0) {
        const auto* w = gameObject()->getComponent<UIWidget>();
        if (!w) return false;
        // The unscaled size is taken because the scale is applied below to either source.
        extent = w->size;
    }
    extent = {extent.x * std::fabs(s.x), extent.y * std::fabs(s.y)};
    return std::fabs(uiPoint.x - p.x) <= extent.x * 0.5f && std::fabs(uiPoint.y - p.y) <= extent.y * 0.5f;
}

int UICollider::hitDepth() const {
    if (const auto* w = gameObject()->getComponent<UIWidget>()) return w->depth;
    return depth;
}

}  // namespace engine
