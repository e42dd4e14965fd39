/*
 * Builds UI widgets as scene objects. The label, sprite and image button makers take a placed
 * object from node(), attach their component and fill in its fields. They hand back a raw pointer
 * to an object created through the scene, so callers can go on adjusting it. noticeBoard()
 * combines these makers into a panel that starts hidden and is wired to a NoticeBoard component.
 */
#include "content/ui/WidgetBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Notice.h"
#include "engine/ui/Widgets.h"

namespace content {

engine::GameObject* WidgetBuilder::node(std::string name, engine::GameObject* parent, glm::vec2 at) {
    engine::GameObject* o = scene_.createObject(std::move(name), parent);
    // The position is relative to the parent, and z stays 0; the widgets carry their layering in
    // their depth field instead.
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
    // The width counts one full font size per character: size 28 with 10 characters gives a box of
    // 280 by 35.
    l->size = {fontSize * widthInChars, fontSize * 1.25f};
    return l;
}

// Replaces the box that makeLabel() derived from the font size, for labels whose limit is a given
// area.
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
    // The view is copied into a string first so the suffix can be appended: "play" gives
    // "play_pressed" and "play_disabled". All three sprites must exist under this naming scheme.
    b->pressedSprite = std::string(spriteName) + "_pressed";
    b->disabledSprite = std::string(spriteName) + "_disabled";
    o->addComponent<engine::UICollider>();
    return o;
}

engine::GameObject* WidgetBuilder::noticeBoard(engine::GameObject* root, glm::vec2 at, int depth) {
    engine::GameObject* boardObj = node("NoticeBoard", root, at);
    auto* board = boardObj->addComponent<engine::NoticeBoard>();
    engine::GameObject* panel = node("Panel_Notice", boardObj, {0, 0});
    panel->addComponent<engine::UIPanel>();
    sprite("Sprite_Notice_Back", panel, {0, 0}, NOTICE_BOX, depth, "dialog", {0.08f, 0.08f, 0.1f, 0.92f});
    // Each label's box is the plate's inner width; the texts are made to fit it.
    const glm::vec4 white{1, 1, 1, 1};
    // Leaves 20 units free on both sides: 1100 - 40 = 1060. Dividing by the font size below
    // cancels the multiplication in makeLabel(), so both labels end up 1060 wide, with heights of
    // 35 and 25.
    const float inner = NOTICE_BOX.x - 40.0f;
    engine::UILabel* text =
        makeLabel("Label_Notice", panel, {0, 18}, depth + 1, "", NOTICE_FONT, white, inner / NOTICE_FONT);
    engine::UILabel* detail =
        makeLabel("Label_Notice_Detail", panel, {0, -22}, depth + 1, "", NOTICE_DETAIL_FONT,
                  {1.0f, 0.82f, 0.25f, 1}, inner / NOTICE_DETAIL_FONT);
    board->panel = panel;
    board->textLabel = text;
    board->detailLabel = detail;
    // The board component sits on the parent object, so hiding the panel hides the plate and
    // labels but leaves the board itself active.
    panel->setActive(false);
    return boardObj;
}

}  // namespace content
