#pragma once
// Retained-mode UI widgets: components on scene objects under a UIRoot. Each widget is plain data
// that the renderer draws and the game changes; nothing here draws by itself.
//
// Contract for whoever draws them:
// - position: the object's world position, in UI units (the root sits at the origin; the screen is
//   768 units high, origin at its centre, x right, y up; UIRoot::uiToPixels converts);
// - size: width and height in UI units before the object's scale (UIWidget::drawnSize includes it),
//   centred on the position;
// - colour: linear RGBA 0..1; opacity: UIWidget::finalAlpha (colour alpha times every enclosing
//   UIPanel's alpha);
// - depth: larger draws on top (and wins hit tests); ties draw in creation order;
// - text (UILabel), sprite name (UISprite, UIImageButton::currentSprite), texture name or picture
//   (UITexture).
// A widget is shown while it is enabled and its object active in the hierarchy.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/net/Texture.h"  // pictures made at run time (downloads, files read by the game)

namespace engine {

class UIWidget : public Component {
  public:
    glm::vec2 size{100.0f, 40.0f};
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    int depth = 0;

    float alpha() const { return color.w; }
    void setAlpha(float a) { color.w = a; }
    bool visible() const { return isActiveAndEnabled(); }
    // Colour alpha times the alpha of every UIPanel on this object and its ancestors.
    float finalAlpha() const;
    // Centre in UI units (the object's world position; the root is at the origin).
    glm::vec2 uiPosition() const;
    // Size times the object's world scale.
    glm::vec2 drawnSize() const;
};

// A text in a box. With a key, the text is the localisation table's text of that key, taken when
// the widget is enabled (so a language change shows on the next enable).
//
// The size is the box the text must stay inside (on a button or tile, no further than the face:
// fitBox): a text too wide or too tall for it at fontSize is drawn smaller, down to minFontScale of
// fontSize, and then on two lines (TextFit.h). Every label fits this way, in every language,
// whoever builds it; a label with no size (zero width or height) is drawn at its font size as it
// comes.
class UILabel : public UIWidget {
  public:
    UILabel();
    std::string_view typeName() const override { return "UILabel"; }
    void onEnable() override;

    std::string text;
    std::string key;
    float fontSize = 32.0f;  // UI units
    // The readable floor, as a share of fontSize, below which the text wraps instead of shrinking.
    float minFontScale = 0.7f;
    // A dark rim around the glyphs, outlineWidth UI units wide (0: none), for text drawn straight
    // over the 3D view, where the sky behind it may be as light as the text.
    float outlineWidth = 0.0f;
    // The drawn text scaled by this (0..1) without rendering it anew: a label that pops or grows
    // sets its font to the largest size it takes and scales down from there, so an animation
    // renders each text once rather than at every size it passes through.
    float drawScale = 1.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.85f};

    // What the renderer drew the last time the text, its size or the screen changed: the block's
    // size in UI units, its lines, and whether the text fitted its box at or above the floor.
    struct Drawn {
        bool valid = false;  // drawn at least once
        glm::vec2 size{0.0f, 0.0f};
        int lines = 0;
        bool fits = true;
    };
    mutable Drawn drawn;

    // The box the text must fit, in UI units, centred on the label: its drawn size, narrowed so
    // that a label on a button, tile or sprite (its parent object's widget) stays inside that face
    // with a margin. Zero when the label's centre leaves no room on the face.
    glm::vec2 fitBox() const;
    static constexpr glm::vec2 FACE_MARGIN{12.0f, 4.0f};  // UI units kept clear inside a face's edge

    // The pixel size of the floor for a pixel size of fontSize.
    int floorPixels(int px) const;

    // Copies into the label's own buffer: no allocation once it has grown to the longest text.
    void setText(std::string_view t);
};

class UISprite : public UIWidget {
  public:
    std::string_view typeName() const override { return "UISprite"; }
    std::string spriteName;
};

// A texture from the Textures registry by name, or a picture the game made at run time. A set
// picture wins over the name. The renderer uploads a picture the first time it is drawn and keeps
// it while the picture lives, so a picture's pixels must not change once it is shown: to show
// other pixels, set another picture. Nothing set (or a picture that does not decode to pixels):
// nothing is drawn.
class UITexture : public UIWidget {
  public:
    std::string_view typeName() const override { return "UITexture"; }
    std::string textureName;
    std::shared_ptr<const Texture> picture;
    // Fit the picture inside the widget's box, centred, keeping its proportions (else stretched).
    bool preserveAspect = false;
};

// A button drawn with one sprite per state. A button that is not enabled (isEnabled false) draws
// its disabled sprite and receives no press, drag or click, but still stops touches beneath it.
class UIImageButton : public UIWidget {
  public:
    std::string_view typeName() const override { return "UIImageButton"; }
    std::string normalSprite, pressedSprite, disabledSprite;
    bool isEnabled = true;
    bool pressed = false;  // kept by the UI while a finger holds it

    const std::string& currentSprite() const;
};

// A value 0..1 along the widget's width (or height when vertical), set by pressing or dragging on
// it. Every change the player makes sends "OnValueChange" with the value (Float) to the slider's
// own object; code that only shows a value (a screen's set-up) uses setValueWithoutNotify, so its
// listeners do not take it for the player's move.
class UISlider : public UIWidget {
  public:
    std::string_view typeName() const override { return "UISlider"; }
    float value = 1.0f;
    bool vertical = false;
    // Above 1, the value snaps to that many evenly spaced steps.
    int numberOfSteps = 0;

    // The player's change: clamped, snapped, and reported when it changes the value.
    void setValue(float v);
    // The same value, shown without telling anyone.
    void setValueWithoutNotify(float v);
    // Sets the value from a point in UI units (a press or drag: the player's change).
    void setValueAt(glm::vec2 uiPoint);
};

// Groups widgets: its alpha multiplies the opacity of everything beneath it.
class UIPanel : public UIWidget {
  public:
    UIPanel() { size = {0.0f, 0.0f}; }
    std::string_view typeName() const override { return "UIPanel"; }
};

// Makes an object touchable: a box centred on the object, in UI units (zero: the size of the
// object's widget). A collider whose object has no handler for the notifications still takes the
// touch, so an enabled collider over the screen blocks every widget below its depth.
class UICollider : public Component {
  public:
    UICollider();
    ~UICollider() override;
    std::string_view typeName() const override { return "UICollider"; }

    glm::vec2 size{0.0f, 0.0f};
    // Hit-test depth: the widget's on this object, else this value.
    int depth = 0;

    bool hitTestable() const { return !destroyed() && isActiveAndEnabled(); }
    bool contains(glm::vec2 uiPoint) const;
    int hitDepth() const;

    // Every live collider in creation order (reserved ahead, so creating one rarely allocates).
    static const std::vector<UICollider*>& all();
};

}  // namespace engine
