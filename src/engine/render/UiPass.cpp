#include "engine/render/UiPass.h"

#include "engine/render/GlProgram.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <epoxy/gl.h>  // GL 3.3 core entry points
#include <spdlog/spdlog.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/Texture.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/TextFit.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

constexpr const char* kVs = R"(
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;   // x, y (bottom-left), width, height: pixels
uniform vec2 uScreen;
uniform float uFlipY;
uniform vec2 uUvScale;  // the part of the texture in use (label textures keep spare room)
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = vec2(aPos.x, uFlipY > 0.5 ? 1.0 - aPos.y : aPos.y) * uUvScale;
    vLocal = aPos * uRect.zw;
    gl_Position = vec4((uRect.xy + aPos * uRect.zw) / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Textured: colour x texel. Untextured: the house panel, dark blue-grey glass with a light rim,
// lighter at the top; an untinted (white) widget gets the plain house colour, a coloured one its
// own colour, so buttons keep their colour coding and white text stays readable on every panel.
constexpr const char* kFs = R"(
in vec2 vUv;
in vec2 vLocal;
uniform vec4 uColor;
uniform vec4 uRect;
uniform sampler2D uTex;
uniform float uUseTex;
uniform float uRadius;
uniform float uGlass;  // the panel's opacity at full widget alpha
out vec4 fragColor;
void main() {
    if (uUseTex > 1.5) {  // a plain fill: backdrops and dimmers
        fragColor = uColor;
        return;
    }
    if (uUseTex > 0.5) {
        fragColor = uColor * texture(uTex, vUv);
        return;
    }
    vec2 hs = uRect.zw * 0.5;
    vec2 q = abs(vLocal - hs) - (hs - vec2(uRadius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    float a = clamp(0.5 - d, 0.0, 1.0);
    float tint = 1.0 - min(uColor.r, min(uColor.g, uColor.b));
    vec3 base = mix(vec3(0.10, 0.12, 0.17), uColor.rgb * 0.85, tint);
    vec3 c = base * mix(0.85, 1.25, vLocal.y / max(uRect.w, 1.0));
    float rim = clamp(uRect.w * 0.035, 2.0, 4.0);  // a hairline rim, even on screen-sized panels
    if (d > -rim) c = mix(c, vec3(0.75, 0.82, 0.95), 0.55);
    fragColor = vec4(c, uColor.a * a * uGlass);
}
)";

}  // namespace

struct UiPass::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uRect = -1, uScreen = -1, uFlipY = -1, uColor = -1, uUseTex = -1, uRadius = -1, uTex = -1,
          uGlass = -1, uUvScale = -1;
    FontLibrary fonts;
    // A label's texture keeps its size (rounded up) while the text changes within it, so a changed
    // text is written into it, not a new texture made.
    struct LabelTexture {
        std::string text;
        int px = 0;                // the label's own pixel size
        int boxW = -1, boxH = -1;  // its box in pixels
        float floorScale = 0;
        GLuint tex = 0;
        int w = 0, h = 0;        // the text's pixels
        int texW = 0, texH = 0;  // the texture's
        bool done = false;       // rendered (or found to have nothing to draw) for these values
        bool seen = false;
    };
    // Labels by address, kept while hidden (a dialog shown again draws at once, with nothing to
    // render); all forgotten when the scene goes, and the hidden ones when there get to be many.
    static constexpr std::size_t KEPT_LABELS = 256;
    std::unordered_map<const UILabel*, LabelTexture> labels;
    // Texts rendered lately, fitted and in pixels, by text, size and box: a label that goes back
    // to an earlier text (a countdown's go, a mode's name) finds it here instead of shaping it
    // again. Numbers are composed without allocating (FontLibrary) and are not kept.
    struct RenderedText {
        std::string text;
        int px = 0, floorPx = 0, boxW = 0, boxH = 0;
        TextFit fit;
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        unsigned long long used = 0;  // the draw that last wanted it; 0: empty
    };
    static constexpr std::size_t KEPT_TEXTS = 24;
    std::vector<RenderedText> texts = std::vector<RenderedText>(KEPT_TEXTS);
    unsigned long long draws = 0;
    std::vector<std::uint8_t> staging;  // a text with its transparent edge, as uploaded
    // Run-time pictures (UITexture::picture), uploaded once each, by the address of their pixels.
    // The weak pointer tells the picture it was made for from a later one at a freed picture's
    // address, and lets a picture that nobody holds any more take its GL texture with it.
    struct PictureTexture {
        std::weak_ptr<const Texture> source;
        GLuint tex = 0;  // 0: the picture has no pixels a GL texture can hold (logged once)
    };
    std::unordered_map<const Texture*, PictureTexture> pictures;
    GLint maxTextureSize = 2048;
    std::vector<std::uint8_t> pixels;
    std::vector<std::pair<const UIWidget*, int>> widgets;  // with their creation order
    std::unordered_set<std::string> reportedOverflow;      // texts already logged as not fitting

    explicit Impl(bool gles) {
        program = buildGlProgram(kVs, kFs, gles, "ui");
        if (!program) spdlog::error("ui: no UI is drawn");
        if (program) {
            uRect = glGetUniformLocation(program, "uRect");
            uScreen = glGetUniformLocation(program, "uScreen");
            uFlipY = glGetUniformLocation(program, "uFlipY");
            uColor = glGetUniformLocation(program, "uColor");
            uUseTex = glGetUniformLocation(program, "uUseTex");
            uRadius = glGetUniformLocation(program, "uRadius");
            uTex = glGetUniformLocation(program, "uTex");
            uGlass = glGetUniformLocation(program, "uGlass");
            uUvScale = glGetUniformLocation(program, "uUvScale");
        }
        const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        widgets.reserve(512);
        for (RenderedText& t : texts) t.text.reserve(64);
    }

    ~Impl() {
        clear();
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        if (program) glDeleteProgram(program);
    }

    void clear() {
        for (auto& [l, t] : labels)
            if (t.tex) glDeleteTextures(1, &t.tex);
        labels.clear();
        for (auto& [p, t] : pictures)
            if (t.tex) glDeleteTextures(1, &t.tex);
        pictures.clear();
    }

    // The GL texture of a picture: uploaded the first time it is drawn, then reused as it is.
    GLuint pictureTexture(const std::shared_ptr<const Texture>& picture) {
        auto it = pictures.find(picture.get());
        if (it == pictures.end())
            it = pictures.emplace(picture.get(), PictureTexture{}).first;
        else if (!it->second.source.owner_before(picture) && !picture.owner_before(it->second.source))
            return it->second.tex;  // the same picture: already uploaded (or already refused)
        PictureTexture& p = it->second;
        p.source = picture;
        const Texture& t = *picture;
        const bool usable =
            t.width > 0 && t.height > 0 && t.width <= maxTextureSize && t.height <= maxTextureSize &&
            t.rgba.size() == static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4;
        if (!usable) {
            spdlog::warn(
                "ui: a picture of {}x{} pixels with {} bytes cannot be drawn (at most {} pixels a "
                "side); its widget stays empty",
                t.width, t.height, t.rgba.size(), maxTextureSize);
            if (p.tex) glDeleteTextures(1, &p.tex);
            p.tex = 0;
            return 0;
        }
        if (!p.tex) glGenTextures(1, &p.tex);
        glBindTexture(GL_TEXTURE_2D, p.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
        const GLint wrap = t.wrap == Texture::Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        spdlog::info("ui: picture of {}x{} pixels uploaded", t.width, t.height);
        return p.tex;
    }

    // GL textures of pictures that nobody holds any more.
    void dropReleasedPictures() {
        for (auto it = pictures.begin(); it != pictures.end();) {
            if (!it->second.source.expired()) {
                ++it;
                continue;
            }
            if (it->second.tex) glDeleteTextures(1, &it->second.tex);
            it = pictures.erase(it);
        }
    }

    // glass: a house panel's opacity at full alpha. Buttons and tiles are glass over what is behind
    // them; dialog backs and other panels are solid, so a dialog over another one hides its text.
    void rect(glm::vec2 centre, glm::vec2 size, const glm::vec4& color, GLuint tex, bool flipY, float radius,
              float glass = 1.0f, glm::vec2 uvScale = {1.0f, 1.0f}) {
        glUniform1f(uGlass, glass);
        glUniform2f(uUvScale, uvScale.x, uvScale.y);
        glUniform4f(uRect, centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
        glUniform4f(uColor, color.x, color.y, color.z, color.w);
        glUniform1f(uUseTex, tex ? 1.0f : 0.0f);
        glUniform1f(uFlipY, flipY ? 1.0f : 0.0f);
        glUniform1f(uRadius, std::min(radius, std::min(size.x, size.y) * 0.5f));
        if (tex) glBindTexture(GL_TEXTURE_2D, tex);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // A plain rectangle of one colour, no panel styling (the "white" sprite: backdrops, dimmers).
    void fillRect(glm::vec2 centre, glm::vec2 size, const glm::vec4& color) {
        glUniform4f(uRect, centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
        glUniform4f(uColor, color.x, color.y, color.z, color.w);
        glUniform1f(uUseTex, 2.0f);
        glUniform1f(uFlipY, 0.0f);
        glUniform1f(uRadius, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // The label's text fitted to its box and rendered; again only when the text, the size or the
    // box changes. What was drawn goes back to the label (UILabel::drawn).
    const LabelTexture* labelTexture(const UILabel& l, float pixelsPerUnit) {
        auto found = labels.find(&l);
        if (found == labels.end()) found = labels.emplace(&l, LabelTexture{}).first;
        LabelTexture& t = found->second;
        t.seen = true;
        const int px = std::max(4, static_cast<int>(l.fontSize * pixelsPerUnit + 0.5f));
        const glm::vec2 box = l.fitBox() * pixelsPerUnit;
        const int boxW = static_cast<int>(box.x), boxH = static_cast<int>(box.y);
        if (t.done && t.px == px && t.boxW == boxW && t.boxH == boxH && t.floorScale == l.minFontScale &&
            t.text == l.text)
            return t.w > 0 ? &t : nullptr;
        t.text = l.text;
        t.px = px;
        t.boxW = boxW;
        t.boxH = boxH;
        t.floorScale = l.minFontScale;
        t.done = true;
        const int floorPx = l.floorPixels(px);
        const bool composed = FontLibrary::composable(l.text);
        RenderedText* kept = composed ? nullptr : findText(l.text, px, floorPx, boxW, boxH);
        TextFit fit;
        int w = 0, h = 0;
        const std::uint8_t* rgba = nullptr;
        if (kept) {
            fit = kept->fit;
            w = kept->w;
            h = kept->h;
            rgba = kept->rgba.data();
        } else {
            fit =
                fitLabel(l, l.text, pixelsPerUnit, [this](std::string_view text, int size, int& mw, int& mh) {
                    return fonts.measure(text, size, mw, mh);
                });
            if (!fit.fits && reportedOverflow.insert(l.text).second)
                spdlog::warn(
                    "ui: '{}' does not fit its box of {}x{} pixels at {} pixels or more; drawn at {}", l.text,
                    boxW, boxH, floorPx, fit.px);
            if (!fonts.renderLines(firstLine(l.text, fit), secondLine(l.text, fit), fit.px, w, h, pixels)) {
                t.w = t.h = 0;
                l.drawn = {};
                return nullptr;
            }
            rgba = pixels.data();
            if (!composed) keepText(l.text, px, floorPx, boxW, boxH, fit, w, h, pixels);
        }
        l.drawn = {true, glm::vec2(static_cast<float>(w), static_cast<float>(h)) / pixelsPerUnit,
                   fit.twoLines() ? 2 : 1, fit.fits};
        upload(t, w, h, rgba);
        return &t;
    }

    RenderedText* findText(const std::string& text, int px, int floorPx, int boxW, int boxH) {
        for (RenderedText& k : texts)
            if (k.used && k.px == px && k.floorPx == floorPx && k.boxW == boxW && k.boxH == boxH &&
                k.text == text) {
                k.used = draws;
                return &k;
            }
        return nullptr;
    }

    void keepText(const std::string& text, int px, int floorPx, int boxW, int boxH, const TextFit& fit, int w,
                  int h, const std::vector<std::uint8_t>& rgba) {
        RenderedText* slot = &texts.front();
        for (RenderedText& k : texts)
            if (k.used < slot->used) slot = &k;  // the empty one, else the one wanted longest ago
        slot->text = text;
        slot->px = px;
        slot->floorPx = floorPx;
        slot->boxW = boxW;
        slot->boxH = boxH;
        slot->fit = fit;
        slot->w = w;
        slot->h = h;
        slot->rgba.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(w) * h * 4);
        slot->used = draws;
    }

    // Writes a text's pixels into the label's texture, which grows (in steps, so a number gaining
    // a digit rarely makes it grow again) but never shrinks. The text goes in with a transparent
    // column and row after it, which the linear filter reads at the text's edge: one upload.
    void upload(LabelTexture& t, int w, int h, const std::uint8_t* rgba) {
        constexpr int STEP = 32;
        if (!t.tex) glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (w + 1 > t.texW || h + 1 > t.texH) {
            t.texW = std::max(t.texW, (w + STEP) / STEP * STEP);
            t.texH = std::max(t.texH, (h + STEP) / STEP * STEP);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.texW, t.texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        const std::size_t row = static_cast<std::size_t>(w) * 4, paddedRow = row + 4;
        staging.assign(paddedRow * static_cast<std::size_t>(h + 1), 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(rgba + static_cast<std::size_t>(y) * row, row,
                        staging.data() + static_cast<std::size_t>(y) * paddedRow);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w + 1, h + 1, GL_RGBA, GL_UNSIGNED_BYTE, staging.data());
        t.w = w;
        t.h = h;
    }

    void gather(const Scene& scene) {
        for (const auto& obj : scene.objects()) {
            if (!obj->activeInHierarchy() || obj->pendingDestroy()) continue;
            for (const auto& c : obj->components())
                if (auto* w = dynamic_cast<const UIWidget*>(c.get()); w && w->visible())
                    widgets.emplace_back(w, static_cast<int>(widgets.size()));
        }
    }
};

UiPass::UiPass(bool gles) : impl_(std::make_unique<Impl>(gles)) {}
UiPass::~UiPass() = default;

void UiPass::clear() {
    impl_->clear();
}

void UiPass::draw(int width, int height, const TextureLookup& textures) {
    drawn_ = 0;
    Impl& m = *impl_;
    if (!m.program) return;
    m.widgets.clear();
    ++m.draws;
    Engine& engine = Engine::get();
    m.gather(engine.activeScene());
    m.gather(engine.survivorScene());
    for (auto& [l, t] : m.labels) t.seen = false;
    if (!m.widgets.empty()) {
        // Depth, then creation order (the index breaks ties: no stable sort's heap buffer).
        std::sort(m.widgets.begin(), m.widgets.end(), [](const auto& a, const auto& b) {
            return a.first->depth != b.first->depth ? a.first->depth < b.first->depth : a.second < b.second;
        });
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m.program);
        glUniform2f(m.uScreen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(m.uTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(m.vao);
        const float k = static_cast<float>(height) / UIRoot::UI_HEIGHT;  // pixels per UI unit
        for (const auto& [w, order] : m.widgets) {
            glm::vec4 color = w->color;
            color.w = w->finalAlpha();
            if (color.w <= 0.002f) continue;
            const glm::vec2 centre = UIRoot::uiToPixels(w->uiPosition());
            const glm::vec2 size = w->drawnSize() * k;
            if (auto* label = dynamic_cast<const UILabel*>(w)) {
                if (label->text.empty()) continue;
                if (const auto* t = m.labelTexture(*label, k)) {
                    const glm::vec2 texels{static_cast<float>(t->w), static_cast<float>(t->h)};
                    const glm::vec2 uv =
                        texels / glm::vec2(static_cast<float>(t->texW), static_cast<float>(t->texH));
                    const glm::vec2 extent = texels * std::clamp(label->drawScale, 0.0f, 1.0f);
                    if (label->outlineWidth > 0) {
                        // The glyphs again in the rim's colour, shifted round the eight ways.
                        const float r = std::max(
                            1.0f, label->outlineWidth * k * std::clamp(label->drawScale, 0.0f, 1.0f));
                        glm::vec4 rim = label->outlineColor;
                        rim.w *= color.w;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                                if (dx || dy)
                                    m.rect(centre +
                                               glm::vec2(static_cast<float>(dx), static_cast<float>(dy)) * r,
                                           extent, rim, t->tex, true, 0, 1.0f, uv);
                    }
                    m.rect(centre, extent, color, t->tex, true, 0, 1.0f, uv);
                }
            } else if (auto* button = dynamic_cast<const UIImageButton*>(w)) {
                const GLuint tex = textures(button->currentSprite());
                if (!tex && (button->pressed || !button->isEnabled)) color *= glm::vec4(0.7f, 0.7f, 0.7f, 1);
                m.rect(centre, size, color, tex, false, size.y * 0.3f, 0.9f);
            } else if (auto* sprite = dynamic_cast<const UISprite*>(w)) {
                const GLuint tex = textures(sprite->spriteName);
                if (!tex && sprite->spriteName == "white")
                    m.fillRect(centre, size, color);
                else
                    m.rect(centre, size, color, tex, false, std::min(size.y * 0.25f, 28.0f));
            } else if (auto* texture = dynamic_cast<const UITexture*>(w)) {
                if (const auto& picture = texture->picture) {
                    const GLuint tex = m.pictureTexture(picture);
                    if (!tex) continue;
                    glm::vec2 box = size;
                    if (texture->preserveAspect) {
                        const float aspect =
                            static_cast<float>(picture->width) / static_cast<float>(picture->height);
                        box = size.x > size.y * aspect ? glm::vec2{size.y * aspect, size.y}
                                                       : glm::vec2{size.x, size.x / aspect};
                    }
                    m.rect(centre, box, color, tex, true, 0);  // a picture's rows run top to bottom
                } else {
                    const GLuint tex = textures(texture->textureName);
                    if (tex) m.rect(centre, size, color, tex, false, 0);
                }
            } else if (auto* slider = dynamic_cast<const UISlider*>(w)) {
                const float v = std::clamp(slider->value, 0.0f, 1.0f);
                m.rect(centre, {size.x, size.y * 0.35f}, color * glm::vec4(0.35f, 0.35f, 0.35f, 1), 0, false,
                       size.y * 0.2f);
                m.rect({centre.x - size.x * 0.5f + size.x * v * 0.5f, centre.y}, {size.x * v, size.y * 0.35f},
                       color, 0, false, size.y * 0.2f);
                m.rect({centre.x - size.x * 0.5f + size.x * v, centre.y}, {size.y, size.y},
                       glm::vec4(1, 1, 1, color.w), 0, false, size.y * 0.5f);
            } else {
                continue;  // panels only group and fade their children
            }
            ++drawn_;
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    m.dropReleasedPictures();
    // Labels that went away take their textures with them, once there are many of them.
    if (m.labels.size() <= Impl::KEPT_LABELS) return;
    for (auto it = m.labels.begin(); it != m.labels.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        if (it->second.tex) glDeleteTextures(1, &it->second.tex);
        it = m.labels.erase(it);
    }
}

}  // namespace engine
