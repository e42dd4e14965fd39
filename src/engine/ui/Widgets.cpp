#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"

namespace engine {

namespace {

std::vector<UICollider*>& registry() {
    static std::vector<UICollider*> colliders = [] {
        std::vector<UICollider*> v;
        v.reserve(512);  // a HUD and a menu hold a few dozen; this is headroom, not a limit
        return v;
    }();
    return colliders;
}

}  // namespace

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
    return {size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

UILabel::UILabel() {
    // Room for the HUD's longest texts, so rewriting a label never allocates.
    text.reserve(48);
}

void UILabel::onEnable() {
    if (!key.empty()) setText(Localization::get(key));
}

void UILabel::setText(std::string_view t) {
    text.assign(t.data(), t.size());
}

const std::string& UIImageButton::currentSprite() const {
    if (!isEnabled && !disabledSprite.empty()) return disabledSprite;
    if (pressed && !pressedSprite.empty()) return pressedSprite;
    return normalSprite;
}

namespace {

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
    if (v == value) return;
    value = v;
    if (GameObject* obj = gameObject()) {
        // Found by name through the same route as every other notification.
        for (const auto& c : obj->components())
            if (const HandlerEntry* h = c->findHandler("OnValueChange"); h && !c->destroyed())
                h->fn(HandlerArg::ofFloat(value));
    }
}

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
