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
#include "engine/render/TextRim.h"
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

// One fragment shader per kind of draw, chosen by defines: the software renderer runs every
// instruction of a shader for every pixel, whichever way its branches go, so a shader that chose
// at run time would sample a texture for a plain panel and shape a panel for every glyph.
//  UI_FILL: a plain rectangle of one colour (backdrops and dimmers).
//  UI_TEXTURED: colour x texel.
//  UI_OUTLINED: a label's glyphs over their rim, both in one texture (alpha: the glyphs, red: the
//   rim's coverage), so text with a rim is one draw instead of nine.
//  UI_PANEL: the house panel, dark blue-grey glass with a light rim, lighter at the top; an
//   untinted (white) widget gets the plain house colour, a coloured one its own colour, so buttons
//   keep their colour coding and white text stays readable on every panel.
constexpr const char* kFs = R"(
in vec2 vUv;
in vec2 vLocal;
uniform vec4 uColor;
uniform vec4 uRect;
uniform sampler2D uTex;
uniform float uRadius;
uniform float uGlass;  // the panel's opacity at full widget alpha
uniform vec3 uRim;     // the rim's colour (UI_OUTLINED)
out vec4 fragColor;
void main() {
#if defined(UI_FILL)
    fragColor = uColor;
#elif defined(UI_TEXTURED)
    fragColor = uColor * texture(uTex, vUv);
#elif defined(UI_OUTLINED)
    vec4 t = texture(uTex, vUv);
    float text = t.a * uColor.a, rim = t.r * uColor.a * (1.0 - text);
    float a = text + rim;
    fragColor = vec4((uColor.rgb * text + uRim * rim) / max(a, 1e-4), a);
#else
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
#endif
}
)";

enum ProgramKind { FILL = 0, TEXTURED = 1, OUTLINED = 2, PANEL = 3, PROGRAM_KINDS = 4 };
constexpr const char* kProgramDefines[PROGRAM_KINDS] = {"#define UI_FILL\n", "#define UI_TEXTURED\n",
                                                        "#define UI_OUTLINED\n", "#define UI_PANEL\n"};

// The shift of a label's rim copies, in texels of its text: the glyphs drawn again in the rim's
// colour, moved this far the eight ways round (at least a pixel, so a thin rim still shows).
float rimShift(const UILabel& l, float pixelsPerUnit) {
    return std::max(1.0f, l.outlineWidth * pixelsPerUnit);
}

}  // namespace

struct UiPass::Impl {
    struct Program {
        GLuint id = 0;
        GLint uRect = -1, uScreen = -1, uFlipY = -1, uColor = -1, uRadius = -1, uTex = -1, uGlass = -1,
              uUvScale = -1, uRim = -1;
        unsigned long long screenSet = 0;  // the draw whose screen size uScreen holds
    };
    Program programs[PROGRAM_KINDS];
    const Program* current = nullptr;
    bool ready = false;  // every program built
    float screenW = 0, screenH = 0;
    GLuint vao = 0, vbo = 0;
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
        // A rim baked in: the texels of room kept round the text for it (0: no rim), and the
        // shift and opacity it was made with.
        int margin = 0;
        float rimShift = 0, rimAlpha = 0;
        bool done = false;  // rendered (or found to have nothing to draw) for these values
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
        ready = true;
        for (int kind = 0; kind < PROGRAM_KINDS; ++kind) {
            Program& p = programs[kind];
            const std::string fs = std::string(kProgramDefines[kind]) + kFs;
            p.id = buildGlProgram(kVs, fs.c_str(), gles, "ui");
            if (!p.id) {
                ready = false;
                continue;
            }
            auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.uRect = u("uRect");
            p.uScreen = u("uScreen");
            p.uFlipY = u("uFlipY");
            p.uColor = u("uColor");
            p.uRadius = u("uRadius");
            p.uTex = u("uTex");
            p.uGlass = u("uGlass");
            p.uUvScale = u("uUvScale");
            p.uRim = u("uRim");
            glUseProgram(p.id);
            if (p.uTex >= 0) glUniform1i(p.uTex, 0);
        }
        glUseProgram(0);
        if (!ready) spdlog::error("ui: no UI is drawn");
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
        for (const Program& p : programs)
            if (p.id) glDeleteProgram(p.id);
    }

    // Makes a program current, with this draw's screen size.
    const Program& use(ProgramKind kind) {
        Program& p = programs[kind];
        if (current != &p) {
            glUseProgram(p.id);
            current = &p;
        }
        if (p.screenSet != draws) {
            glUniform2f(p.uScreen, screenW, screenH);
            p.screenSet = draws;
        }
        return p;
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
    // Textured (tex not 0): colour x texel; otherwise the house panel.
    void rect(glm::vec2 centre, glm::vec2 size, const glm::vec4& color, GLuint tex, bool flipY, float radius,
              float glass = 1.0f, glm::vec2 uvScale = {1.0f, 1.0f}) {
        const Program& p = use(tex ? TEXTURED : PANEL);
        if (tex) {
            glUniform2f(p.uUvScale, uvScale.x, uvScale.y);
            glUniform1f(p.uFlipY, flipY ? 1.0f : 0.0f);
            glBindTexture(GL_TEXTURE_2D, tex);
        } else {
            glUniform1f(p.uGlass, glass);
            glUniform1f(p.uRadius, std::min(radius, std::min(size.x, size.y) * 0.5f));
        }
        glUniform4f(p.uRect, centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
        glUniform4f(p.uColor, color.x, color.y, color.z, color.w);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // A plain rectangle of one colour, no panel styling (the "white" sprite: backdrops, dimmers).
    void fillRect(glm::vec2 centre, glm::vec2 size, const glm::vec4& color) {
        const Program& p = use(FILL);
        glUniform4f(p.uRect, centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
        glUniform4f(p.uColor, color.x, color.y, color.z, color.w);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // A label's texture with its rim baked in: the glyphs in the label's colour over the rim in
    // rimColor, both faded by the colour's alpha.
    void outlinedText(glm::vec2 centre, glm::vec2 size, const glm::vec4& color, const glm::vec4& rimColor,
                      GLuint tex, glm::vec2 uvScale) {
        const Program& p = use(OUTLINED);
        glUniform2f(p.uUvScale, uvScale.x, uvScale.y);
        glUniform1f(p.uFlipY, 1.0f);
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform4f(p.uRect, centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
        glUniform4f(p.uColor, color.x, color.y, color.z, color.w);
        glUniform3f(p.uRim, rimColor.x, rimColor.y, rimColor.z);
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
        const float shift = l.outlineWidth > 0 ? rimShift(l, pixelsPerUnit) : 0.0f;
        const float rimAlpha = l.outlineWidth > 0 ? std::clamp(l.outlineColor.w, 0.0f, 1.0f) : 0.0f;
        if (t.done && t.px == px && t.boxW == boxW && t.boxH == boxH && t.floorScale == l.minFontScale &&
            t.rimShift == shift && t.rimAlpha == rimAlpha && t.text == l.text)
            return t.w > 0 ? &t : nullptr;
        t.rimShift = shift;
        t.rimAlpha = rimAlpha;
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

    // Writes a text's pixels into the label's texture, which grows (to the next power of two, so a
    // number gaining a digit rarely makes it grow again) but never shrinks. Powers of two also keep
    // every label texture alike for a software renderer, which compiles a shader anew for each
    // kind of texture it meets (a power of two or not): a label shown for the first time in a
    // running game compiles nothing. The text goes in with a transparent
    // column and row after it, which the linear filter reads at the text's edge: one upload.
    // A label with a rim gets it baked in, with room round the text (LabelTexture::margin).
    void upload(LabelTexture& t, int w, int h, const std::uint8_t* rgba) {
        auto powerOfTwo = [](int n) {
            int p = 32;
            while (p < n) p *= 2;
            return p;
        };
        const int margin = t.rimShift > 0 ? textRimMargin(t.rimShift) : 0;
        const int fullW = w + 2 * margin, fullH = h + 2 * margin;
        if (!t.tex) glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (fullW + 1 > t.texW || fullH + 1 > t.texH) {
            t.texW = std::max(t.texW, powerOfTwo(fullW + 1));
            t.texH = std::max(t.texH, powerOfTwo(fullH + 1));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.texW, t.texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        const std::size_t paddedRow = static_cast<std::size_t>(fullW + 1) * 4;
        staging.assign(paddedRow * static_cast<std::size_t>(fullH + 1), 0);
        if (margin == 0) {
            for (int y = 0; y < h; ++y)
                std::copy_n(rgba + static_cast<std::size_t>(y) * row, row,
                            staging.data() + static_cast<std::size_t>(y) * paddedRow);
        } else {
            bakeTextRim(rgba, w, h, t.rimShift, t.rimAlpha, staging.data(), paddedRow);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fullW + 1, fullH + 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        staging.data());
        t.w = w;
        t.h = h;
        t.margin = margin;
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
    if (!m.ready) return;
    m.widgets.clear();
    ++m.draws;
    m.current = nullptr;
    m.screenW = static_cast<float>(width);
    m.screenH = static_cast<float>(height);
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
                    // The text and the room kept round it for a rim.
                    const glm::vec2 texels{static_cast<float>(t->w + 2 * t->margin),
                                           static_cast<float>(t->h + 2 * t->margin)};
                    const glm::vec2 uv =
                        texels / glm::vec2(static_cast<float>(t->texW), static_cast<float>(t->texH));
                    const glm::vec2 extent = texels * std::clamp(label->drawScale, 0.0f, 1.0f);
                    if (t->margin > 0)
                        m.outlinedText(centre, extent, color, label->outlineColor, t->tex, uv);
                    else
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
