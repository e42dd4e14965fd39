/*
 * Builds star outlines, lays one canvas over another and turns the finished picture into 8-bit
 * texture data. Pixels stay premultiplied while they are composited; only the conversion divides
 * by alpha to get straight colour.
 */
#include "content/ui/Canvas.h"

#include <algorithm>

namespace content::art {

// Corners alternate between the two radii in steps of pi / points: 5 points give 10 corners, 36
// degrees apart. Polygon joins the last corner to the first itself.
Polygon star(vec2 c, float outer, float inner, int points, float angle) {
    Polygon p;
    for (int i = 0; i < points * 2; ++i) {
        const float a = angle + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        p.v.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
    }
    return p;
}

void Canvas::draw(const Canvas& src, int x, int y, float opacity) {
    for (int sy = 0; sy < src.h_; ++sy)
        for (int sx = 0; sx < src.w_; ++sx) {
            const int dx = x + sx, dy = y + sy;
            // Clipping each pixel lets the source hang over any edge, with negative x or y too.
            if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) continue;
            // All four channels are scaled, since a premultiplied colour must fade together with
            // its alpha.
            const vec4 s = src.px_[static_cast<std::size_t>(sy * src.w_ + sx)] * opacity;
            vec4& d = px_[static_cast<std::size_t>(dy * w_ + dx)];
            d = s + d * (1.0f - s.w);
        }
}

engine::TextureData Canvas::texture(bool repeat) const {
    engine::TextureData t;
    t.width = w_;
    t.height = h_;
    t.repeat = repeat;
    const std::size_t n = px_.size();
    std::vector<glm::vec3> rgb(n);
    std::vector<std::uint8_t> known(n);
    for (std::size_t i = 0; i < n; ++i)
        if (px_[i].w > 1e-4f) {
            rgb[i] = vec3of(px_[i]) / px_[i].w;
            known[i] = 1;
        }
    // Transparent pixels take the colour of the shapes beside them (a few pixels out), so the
    // linear filter blends an edge with its own colour rather than with black.
    for (int pass = 0; pass < 2; ++pass) {
        if (std::find(known.begin(), known.end(), 0) == known.end()) break;  // an opaque picture
        // Pixels filled in this pass count as known only in the next, so colour spreads one pixel
        // per pass whatever the scan order.
        std::vector<std::uint8_t> next = known;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * w_ + x);
                if (known[i]) continue;
                glm::vec3 sum(0);
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                        const std::size_t j = static_cast<std::size_t>(ny * w_ + nx);
                        if (!known[j]) continue;
                        sum += rgb[j];
                        ++count;
                    }
                if (count) {
                    rgb[i] = sum / static_cast<float>(count);
                    next[i] = 1;
                }
            }
        known.swap(next);
    }
    t.rgba.resize(n * 4);
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (std::size_t i = 0; i < n; ++i) {
        t.rgba[i * 4 + 0] = byte(rgb[i].x);
        t.rgba[i * 4 + 1] = byte(rgb[i].y);
        t.rgba[i * 4 + 2] = byte(rgb[i].z);
        // Alpha comes from the canvas, so the borrowed colours do not make a transparent pixel
        // visible.
        t.rgba[i * 4 + 3] = byte(px_[i].w);
    }
    return t;
}

}  // namespace content::art
