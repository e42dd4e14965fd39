#pragma once
// A label's rim baked into its texture. A rim was once the glyphs drawn again in the rim's
// colour, shifted the eight ways round, each copy blended over the last, then the glyphs on
// top: nine draws. The same coverage, 1 - prod(1 - alpha * a_i) over the eight copies' glyph
// alphas a_i (filtered as a GPU's linear filter would), is worked out here once per text, so the
// UI draws a label with its rim in one draw (UiPass's outlined shader).

#include <cstddef>
#include <cstdint>

namespace engine {

// Texels of room kept round the text on every side for a rim whose copies are shifted by
// `shift` texels (the shift, rounded up, and one for the filter).
int textRimMargin(float shift);

// From text (w x h RGBA, the glyphs' coverage in alpha, rows in any order) to (w + 2m) x (h + 2m)
// texels at `out`, `rowBytes` apart, m = textRimMargin(shift): red holds the rim's coverage, alpha
// the glyphs (moved in by m), green and blue stay as they were. `alpha` is the rim colour's own
// opacity (0..1), as each copy once had it.
void bakeTextRim(const std::uint8_t* rgba, int w, int h, float shift, float alpha, std::uint8_t* out,
                 std::size_t rowBytes);

}  // namespace engine
