#pragma once
// The UI pass of the GL renderer: the retained widgets of src/engine/ui drawn over the 3D view, in
// their depth order, in pixels (UIRoot's layout: 768 units high, origin at the centre). Sprites
// and buttons without a texture of their name are drawn as rounded, shaded panels in the widget's
// colour, so every screen has one look before any artwork exists (buttons and tiles as glass,
// dialog backs solid); labels are SDL2_ttf text fitted to their boxes (TextFit.h), with their rim
// if they have one, rendered again only when their text, size or box changes, and what was drawn
// is written back to the label (UILabel::drawn); a UITexture's run-time picture is uploaded
// the first time it is drawn and freed once nobody holds the picture.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class UiPass {
  public:
    using TextureLookup = std::function<unsigned(const std::string& name)>;  // GL texture, 0: none

    explicit UiPass(bool gles);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // Draws every shown widget of the active scene and the survivors. Screen size in pixels.
    void draw(int width, int height, const TextureLookup& textures);
    // Forgets cached label texts (scene change).
    void clear();
    int widgetsDrawn() const { return drawn_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int drawn_ = 0;
};

}  // namespace engine
