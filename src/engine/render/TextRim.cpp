/*
 * Turns a text's pixels into a larger image that holds the glyphs and, in another channel, the
 * joint coverage of eight shifted copies. A caller sizes its buffer with textRimMargin and must
 * bake with the same shift, since the bake derives its margin from that. Each output texel is
 * mapped back into the text, which is then sampled once per copy.
 */
#include "engine/render/TextRim.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The glyphs' alpha (0..1) at a point of the text, texel centres at i + 0.5, filtered linearly;
// nothing outside the text (a copy was drawn over the text's own box only).
float textAlpha(const std::uint8_t* rgba, int w, int h, float x, float y) {
    const float fx = x - 0.5f, fy = y - 0.5f;
    // Floor, not a plain cast: at x = 0.2, fx is -0.3, giving x0 = -1 and weight 0.7, where
    // truncation would give 0 and a negative weight.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int px, int py) -> float {
        if (px < 0 || py < 0 || px >= w || py >= h) return 0.0f;
        return static_cast<float>(
            rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)) *
                     4 +
                 3]);
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return (top + (bottom - top) * ty) / 255.0f;
}

}  // namespace

int textRimMargin(float shift) {
    // A shift of 1.5 gives 3; a negative one counts as 0 and gives 1.
    return static_cast<int>(std::ceil(std::max(shift, 0.0f))) + 1;
}

void bakeTextRim(const std::uint8_t* rgba, int w, int h, float shift, float alpha, std::uint8_t* out,
                 std::size_t rowBytes) {
    const int m = textRimMargin(shift);
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (int y = 0; y < h + 2 * m; ++y)
        for (int x = 0; x < w + 2 * m; ++x) {
            const float cx = static_cast<float>(x - m) + 0.5f, cy = static_cast<float>(y - m) + 0.5f;
            float clear = 1.0f;  // the share of what is behind that shows through the copies
            // Two copies of full coverage at alpha 0.5, the rest empty, leave 0.25 clear, so red
            // becomes 191.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        clear *= 1.0f - alpha * textAlpha(rgba, w, h, cx - static_cast<float>(dx) * shift,
                                                          cy - static_cast<float>(dy) * shift);
            std::uint8_t* texel =
                out + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * 4;
            texel[0] = static_cast<std::uint8_t>(std::lround((1.0f - clear) * 255.0f));
            // Guards the read below, as margin texels have no source.
            const bool inText = x >= m && y >= m && x < w + m && y < h + m;
            texel[3] = inText ? rgba[(static_cast<std::size_t>(y - m) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(x - m)) *
                                         4 +
                                     3]
                              : 0;
        }
}

}  // namespace engine
