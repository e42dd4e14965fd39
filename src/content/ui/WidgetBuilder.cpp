#include "content/ui/WidgetBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"

namespace content {

engine::GameObject* WidgetBuilder::node(std::string name, engine::GameObject* parent, glm::vec2 at) {
    engine::GameObject* o = scene_.createObject(std::move(name), parent);
    o->transform()->localPosition = {at.x, at.y, 0.0f};
    return o;
}

engine::UILabel* WidgetBuilder::makeLabel(std::string name, engine::GameObject* parent, glm::vec2 at,
                                          int depth, std::string_view key, float fontSize, glm::vec4 color,
                                          float widthInChars) {
    engine::GameObject* o = node(std::move(name), parent, at);
    auto* l = o->addComponent<engine::UILabel>();
    l->key.assign(key);
    l->depth = depth;
    l->fontSize = fontSize;
    l->color = color;
    l->size = {fontSize * widthInChars, fontSize * 1.25f};
    return l;
}

engine::UILabel* boxed(engine::UILabel* label, glm::vec2 box) {
    label->size = box;
    return label;
}

engine::UISprite* WidgetBuilder::sprite(std::string name, engine::GameObject* parent, glm::vec2 at,
                                        glm::vec2 size, int depth, std::string_view spriteName,
                                        glm::vec4 color) {
    engine::GameObject* o = node(std::move(name), parent, at);
    auto* s = o->addComponent<engine::UISprite>();
    s->size = size;
    s->depth = depth;
    s->spriteName.assign(spriteName);
    s->color = color;
    return s;
}

engine::GameObject* WidgetBuilder::imageButton(std::string name, engine::GameObject* parent, glm::vec2 at,
                                               glm::vec2 size, int depth, std::string_view spriteName) {
    engine::GameObject* o = node(std::move(name), parent, at);
    auto* b = o->addComponent<engine::UIImageButton>();
    b->size = size;
    b->depth = depth;
    b->normalSprite.assign(spriteName);
    b->pressedSprite = std::string(spriteName) + "_pressed";
    b->disabledSprite = std::string(spriteName) + "_disabled";
    o->addComponent<engine::UICollider>();
    return o;
}

}  // namespace content
