#pragma once
// The primitives every screen's widget tree is built from: objects placed in UI units, labels,
// sprites and image buttons with their touch boxes. The HUD and the menu add their own kinds.

#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {
class GameObject;
class Scene;
class UILabel;
class UISprite;
}  // namespace engine

namespace content {

class WidgetBuilder {
  public:
    explicit WidgetBuilder(engine::Scene& scene) : scene_(scene) {}

    // An object at a UI position (units of a screen 768 high, origin at the centre).
    engine::GameObject* node(std::string name, engine::GameObject* parent, glm::vec2 at);
    // A label of a localisation key; its box holds widthInChars characters of the font size (on a
    // button or tile, no more than the face leaves: UILabel::fitBox).
    engine::UILabel* makeLabel(std::string name, engine::GameObject* parent, glm::vec2 at, int depth,
                               std::string_view key, float fontSize, glm::vec4 color, float widthInChars);
    engine::UISprite* sprite(std::string name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                             int depth, std::string_view spriteName, glm::vec4 color = glm::vec4(1.0f));
    // An image button (normal, "_pressed" and "_disabled" sprites) with its touch box.
    engine::GameObject* imageButton(std::string name, engine::GameObject* parent, glm::vec2 at,
                                    glm::vec2 size, int depth, std::string_view spriteName);
    // The board that shows the current notice (engine/ui/Notice.h): "NoticeBoard" with its panel
    // "Panel_Notice", a back plate of NOTICE_BOX and the labels "Label_Notice" and
    // "Label_Notice_Detail". It takes no touches.
    static constexpr glm::vec2 NOTICE_BOX{1100.0f, 96.0f};
    static constexpr float NOTICE_FONT = 28.0f, NOTICE_DETAIL_FONT = 20.0f;
    engine::GameObject* noticeBoard(engine::GameObject* root, glm::vec2 at, int depth);

  protected:
    engine::Scene& scene_;
};

// Gives a label the box its text must fit (UI units); the label, for chaining.
engine::UILabel* boxed(engine::UILabel* label, glm::vec2 box);

}  // namespace content
