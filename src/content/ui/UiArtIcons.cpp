// The icons and the HUD's button faces (content/ui/UiArt.h).

#include <cmath>

#include "content/ui/UiArtParts.h"

namespace content::art {

namespace {

constexpr float kPi = 3.14159265f;

// A soft drop shadow under a shape: the shape, offset down, blurred.
template <class S>
void shadow(Canvas& cv, const S& shape, Box box, float blur = 4.0f, float alpha = 0.45f) {
    cv.fill(shape, vec4(0, 0, 0, alpha), {box.x0, box.y0 - blur, box.x1, box.y1}, blur);
}

// A glassy round button face: dark blue-grey, lighter at the top, with a bright rim.
void glassDisc(Canvas& cv, vec2 c, float r, bool pressed) {
    shadow(cv, Circle{c + vec2(0, -3), r}, around(c, r + 4));
    const vec4 top = pressed ? hex(0x3a4a66) : hex(0x2a3346),
               bottom = pressed ? hex(0x1a2233) : hex(0x10141d);
    cv.fill(Circle{c, r},
            Linear{c + vec2(0, r), c - vec2(0, r), withAlpha(top, 0.92f), withAlpha(bottom, 0.92f)},
            around(c, r));
    cv.fill(Outline<Circle>{{c, r - 2.5f}, 2.0f}, pressed ? hex(0xffd04a) : hex(0xc8d6f0, 0.85f),
            around(c, r));
    // The gloss on the upper half.
    cv.fill(Intersect<Circle, Circle>{{c, r - 6}, {c + vec2(0, r * 0.9f), r * 1.1f}},
            Linear{c + vec2(0, r), c, hex(0xffffff, 0.22f), hex(0xffffff, 0.0f)}, around(c, r));
}

}  // namespace

Canvas paintCash() {
    Canvas cv(128, 88);
    // Two notes, the back one turned, and a gold coin in front.
    for (int i = 0; i < 2; ++i) {
        const float a = i == 0 ? 0.16f : -0.04f;
        const vec2 c = i == 0 ? vec2(56, 50) : vec2(54, 44);
        const RoundBox note{c, {46, 26}, 5, a};
        shadow(cv, RoundBox{c + vec2(0, -2), {46, 26}, 5, a}, around(c, {52, 34}), 3, 0.35f);
        cv.fill(note, Linear{c + vec2(-46, 26), c + vec2(46, -26), hex(0x4cc46a), hex(0x1e8a3e)},
                around(c, {52, 34}));
        cv.fill(Outline<RoundBox>{{c, {39, 19}, 3, a}, 1.2f}, hex(0xc9f5d2, 0.8f), around(c, {52, 34}));
        cv.fill(Ellipse{c, {12, 13}}, hex(0x9be8ad), around(c, 14));
        cv.fill(Outline<Ellipse>{{c, {12, 13}}, 1.2f}, hex(0x176b30), around(c, 14));
        for (float side : {-1.0f, 1.0f})
            cv.fill(Circle{c + vec2(side * 30, 0), 4}, hex(0x9be8ad, 0.9f),
                    around(c + vec2(side * 30, 0), 5));
    }
    const vec2 k(96, 30);
    shadow(cv, Circle{k + vec2(0, -3), 26}, around(k, 30));
    cv.fill(Circle{k, 26}, Linear{k + vec2(-14, 22), k + vec2(14, -22), hex(0xfff1a0), hex(0xd8901c)},
            around(k, 27));
    cv.fill(Outline<Circle>{{k, 24.5f}, 1.6f}, hex(0xa8650c), around(k, 27));
    cv.fill(Outline<Circle>{{k, 19}, 1.2f}, hex(0xfff6c8, 0.8f), around(k, 27));
    cv.fill(star(k, 12, 5), Linear{k + vec2(0, 12), k - vec2(0, 12), hex(0xfff8d8), hex(0xe8a838)},
            around(k, 13));
    cv.fill(Outline<Polygon>{star(k, 12, 5), 0.7f}, hex(0xa8650c, 0.8f), around(k, 14));
    return cv;
}

Canvas paintRedMark() {
    Canvas cv(64, 64);
    const vec2 c(32, 32);
    shadow(cv, Circle{c + vec2(0, -2), 27}, around(c, 31), 3);
    cv.fill(Circle{c, 28}, hex(0xffffff), around(c, 29));
    cv.fill(Circle{c, 24}, Linear{c + vec2(0, 24), c - vec2(0, 24), hex(0xff5a4e), hex(0xc4161c)},
            around(c, 25));
    cv.fill(Capsule{c + vec2(0, 13), c + vec2(0, -2), 4.2f}, hex(0xffffff), around(c, 20));
    cv.fill(Circle{c + vec2(0, -12), 4.4f}, hex(0xffffff), around(c, 20));
    return cv;
}

// White and greys: the widget's colour (gold on the premium tile) tints it.
Canvas paintPremiumStar() {
    Canvas cv(128, 128);
    const vec2 c(64, 62);
    const Polygon s = star(c, 60, 25);
    shadow(cv, Polygon{star(c + vec2(0, -4), 60, 25)}, around(c, 64), 5, 0.4f);
    cv.fill(s, Radial{c + vec2(-8, 14), 70, hex(0xffffff), hex(0xb8b8b8)}, around(c, 61));
    // Facets: each point's right half a shade darker, as a cut gem.
    for (int i = 0; i < 5; ++i) {
        const float a = kPi / 2 + 2 * kPi * static_cast<float>(i) / 5;
        const vec2 tip = c + vec2(std::cos(a), std::sin(a)) * 60.0f;
        const float b = a - kPi / 5;
        const vec2 valley = c + vec2(std::cos(b), std::sin(b)) * 25.0f;
        cv.fill(Polygon{{c, tip, valley}}, hex(0x000000, 0.12f), around(c, 61));
    }
    cv.fill(Outline<Polygon>{s, 2.2f}, hex(0x8a8a8a), around(c, 63));
    return cv;
}

Canvas paintLock() {
    Canvas cv(128, 128);
    const vec2 body(64, 44);
    // The shackle: a thick U of steel above the body.
    const auto shackle =
        Intersect<Outline<RoundBox>, RoundBox>{{{{64, 80}, {25, 32}, 25}, 7.5f}, {{64, 96}, {40, 30}, 0}};
    shadow(cv, RoundBox{body + vec2(0, -4), {42, 34}, 9}, around(body, {46, 40}), 5);
    cv.fill(shackle, Linear{{40, 110}, {88, 70}, hex(0xf4f6fa), hex(0x7d8794)}, {24, 60, 104, 124});
    cv.fill(Outline<decltype(shackle)>{shackle, 0.8f}, hex(0x4a525c, 0.9f), {24, 60, 104, 124});
    const RoundBox b{body, {42, 33}, 9};
    cv.fill(b, Linear{body + vec2(0, 33), body - vec2(0, 33), hex(0xffdc5c), hex(0xc78612)},
            around(body, {43, 34}));
    cv.fill(Outline<RoundBox>{{body, {42, 33}, 9}, 1.5f}, hex(0x8a5a08), around(body, {44, 35}));
    cv.fill(RoundBox{body + vec2(0, 24), {36, 4}, 4}, hex(0xffffff, 0.35f), around(body, {40, 33}));
    // The keyhole.
    cv.fill(Circle{body + vec2(0, 6), 8}, hex(0x3b2606), around(body, 20));
    cv.fill(Polygon{{body + vec2(-4, 4), body + vec2(4, 4), body + vec2(6, -16), body + vec2(-6, -16)}},
            hex(0x3b2606), around(body, 20));
    return cv;
}

Canvas paintCheck() {
    Canvas cv(64, 64);
    const vec2 c(32, 32);
    shadow(cv, Circle{c + vec2(0, -2), 27}, around(c, 31), 3);
    cv.fill(Circle{c, 28}, hex(0xffffff), around(c, 29));
    cv.fill(Circle{c, 24}, Linear{c + vec2(0, 24), c - vec2(0, 24), hex(0x6be07a), hex(0x1f9a3a)},
            around(c, 25));
    cv.fill(Union<Capsule, Capsule>{{c + vec2(-13, 1), c + vec2(-4, -9), 4.2f},
                                    {c + vec2(-4, -9), c + vec2(13, 11), 4.2f}},
            hex(0xffffff), around(c, 20));
    return cv;
}

namespace {

// A cup of gold centred at c, s units to its half height: bowl, two handles, stem and foot.
void cup(Canvas& cv, vec2 c, float s) {
    const Box box = around(c, s * 1.3f);
    const auto bowl = Intersect<Circle, RoundBox>{{c + vec2(0, s * 0.35f), s * 0.62f},
                                                  {c + vec2(0, s * 0.55f), {s * 0.7f, s * 0.55f}, 0}};
    const Linear gold{c + vec2(-s, s), c + vec2(s, -s), hex(0xfff2a0), hex(0xc88a10)};
    for (float side : {-1.0f, 1.0f})
        cv.fill(Outline<Circle>{{c + vec2(side * s * 0.62f, s * 0.5f), s * 0.22f}, s * 0.07f}, gold, box);
    cv.fill(bowl, gold, box);
    cv.fill(RoundBox{c + vec2(0, -s * 0.38f), {s * 0.1f, s * 0.2f}, s * 0.04f}, gold, box);
    cv.fill(RoundBox{c + vec2(0, -s * 0.72f), {s * 0.42f, s * 0.12f}, s * 0.06f}, gold, box);
    cv.fill(Outline<decltype(bowl)>{bowl, s * 0.025f}, hex(0x8a5a08, 0.9f), box);
    // A star on the bowl and a gloss along its left side.
    cv.fill(Ellipse{c + vec2(-s * 0.32f, s * 0.55f), {s * 0.08f, s * 0.3f}}, hex(0xffffff, 0.45f), box);
}

}  // namespace

Canvas paintTrophy() {
    Canvas cv(128, 128);
    const vec2 c(64, 64);
    shadow(cv, Circle{c + vec2(0, -4), 44}, around(c, 50), 5);
    cup(cv, c, 50);
    return cv;
}

Canvas paintLeaderboardKey(bool pressed) {
    Canvas cv(128, 128);
    const vec2 c(64, 66);
    glassDisc(cv, c, 56, pressed);
    // A podium: the winner's step in the middle, in gold, silver and bronze.
    struct Step {
        float x, h;
        unsigned top, bottom;
    };
    for (const Step st : {Step{-24, 18, 0xe6ecf4, 0x8c97a6}, Step{0, 30, 0xffe27a, 0xc88a10},
                          Step{24, 12, 0xf0b47a, 0x9a5a22}}) {
        const vec2 centre = c + vec2(st.x, -26 + st.h);
        cv.fill(RoundBox{centre, {11, st.h}, 2.5f},
                Linear{centre + vec2(0, st.h), centre - vec2(0, st.h), hex(st.top), hex(st.bottom)},
                around(centre, {12, st.h + 1}));
    }
    cv.fill(RoundBox{c + vec2(0, -28), {38, 3}, 1.5f}, hex(0xffffff, 0.85f), around(c, 40));
    return cv;
}

Canvas paintTrophyKey(bool pressed) {
    Canvas cv(128, 128);
    const vec2 c(64, 66);
    glassDisc(cv, c, 56, pressed);
    cup(cv, c + vec2(0, 2), 34);
    return cv;
}

Canvas paintScoreUp() {
    Canvas cv(64, 64);
    const Polygon arrow{{{32, 60}, {58, 32}, {42, 32}, {42, 5}, {22, 5}, {22, 32}, {6, 32}}};
    shadow(cv, Polygon{{{32, 57}, {58, 29}, {42, 29}, {42, 2}, {22, 2}, {22, 29}, {6, 29}}}, cv.all(), 3);
    cv.fill(Offset<Polygon>{arrow, 2.5f}, hex(0xffffff), cv.all());
    cv.fill(arrow, Linear{{32, 60}, {32, 5}, hex(0xb4ff6a), hex(0x22a83c)}, cv.all());
    return cv;
}

Canvas paintPedal(bool gas, bool pressed) {
    Canvas cv(128, 160);
    const vec4 accent = gas ? hex(0x3ee06a) : hex(0xff4a3c);
    const vec2 c(64, gas ? 84 : 92);
    const vec2 h = gas ? vec2(40, 64) : vec2(54, 46);
    // The lever under the pad, then the pad: dark rubber in a steel frame.
    cv.fill(RoundBox{{64, 16}, {9, 14}, 5}, Linear{{55, 0}, {73, 0}, hex(0x9aa3ad), hex(0x4a525c)},
            {50, 0, 78, 32});
    shadow(cv, RoundBox{c + vec2(0, -5), h, 14}, around(c, h + vec2(6)), 6);
    cv.fill(RoundBox{c, h + vec2(4), 16},
            Linear{c + vec2(0, h.y), c - vec2(0, h.y), hex(0xd2d8e0), hex(0x626a74)}, around(c, h + vec2(5)));
    cv.fill(RoundBox{c, h, 13}, Linear{c + vec2(0, h.y), c - vec2(0, h.y), hex(0x3a3d44), hex(0x17181b)},
            around(c, h));
    // Grip ridges: across a brake pad, along a gas pad.
    if (gas) {
        for (int i = -3; i <= 3; ++i) {
            const float x = c.x + static_cast<float>(i) * 10;
            cv.fill(Capsule{{x, c.y - h.y + 12}, {x, c.y + h.y - 12}, 2.6f}, hex(0x0a0a0c), around(c, h));
            cv.fill(Capsule{{x + 1.5f, c.y - h.y + 12}, {x + 1.5f, c.y + h.y - 12}, 0.8f},
                    hex(0x6a6e78, 0.7f), around(c, h));
        }
    } else {
        for (int i = -3; i <= 3; ++i) {
            const float y = c.y + static_cast<float>(i) * 11;
            cv.fill(Capsule{{c.x - h.x + 12, y}, {c.x + h.x - 12, y}, 2.6f}, hex(0x0a0a0c), around(c, h));
            cv.fill(Capsule{{c.x - h.x + 12, y + 1.5f}, {c.x + h.x - 12, y + 1.5f}, 0.8f},
                    hex(0x6a6e78, 0.7f), around(c, h));
        }
    }
    // The colour code: a lit strip along the pad's foot, brighter while pressed.
    const vec2 strip = c - vec2(0, h.y - 6);
    if (pressed)
        cv.glow(RoundBox{strip, {h.x - 10, 2}, 2}, withAlpha(accent, 0.8f), 14, around(strip, {h.x + 6, 18}));
    cv.fill(RoundBox{strip, {h.x - 10, 3}, 3}, pressed ? mix(accent, hex(0xffffff), 0.35f) : accent,
            around(strip, {h.x, 4}));
    if (pressed) cv.fill(RoundBox{c, h, 13}, hex(0xffffff, 0.08f), around(c, h));
    return cv;
}

Canvas paintArrow(bool right, bool pressed) {
    Canvas cv(128, 128);
    const vec2 c(64, 66);
    glassDisc(cv, c, 56, pressed);
    const float s = right ? 1.0f : -1.0f;
    const Polygon head{{c + vec2(s * 28, 0), c + vec2(-s * 8, 30), c + vec2(-s * 8, 12),
                        c + vec2(-s * 26, 12), c + vec2(-s * 26, -12), c + vec2(-s * 8, -12),
                        c + vec2(-s * 8, -30)}};
    cv.fill(Offset<Polygon>{head, 1.0f},
            Linear{c + vec2(0, 30), c - vec2(0, 30), hex(0xffffff), pressed ? hex(0xffd04a) : hex(0xc8d6f0)},
            around(c, 40));
    return cv;
}

Canvas paintPause(bool pressed) {
    Canvas cv(128, 128);
    const vec2 c(64, 66);
    glassDisc(cv, c, 56, pressed);
    for (float side : {-1.0f, 1.0f})
        cv.fill(RoundBox{c + vec2(side * 13, 0), {7, 24}, 3}, hex(0xffffff), around(c, 40));
    return cv;
}

Canvas paintClose(bool pressed) {
    Canvas cv(128, 128);
    const vec2 c(64, 66);
    shadow(cv, Circle{c + vec2(0, -3), 54}, around(c, 58));
    cv.fill(Circle{c, 56}, hex(0xffffff), around(c, 57));
    cv.fill(Circle{c, 50},
            Linear{c + vec2(0, 50), c - vec2(0, 50), pressed ? hex(0xd83a30) : hex(0xff5a4e), hex(0xa8141a)},
            around(c, 51));
    cv.fill(Union<Capsule, Capsule>{{c + vec2(-20, -20), c + vec2(20, 20), 7},
                                    {c + vec2(-20, 20), c + vec2(20, -20), 7}},
            hex(0xffffff), around(c, 30));
    return cv;
}

// The glass key the race's small HUD keys sit on (the lights', the camera's): a dark rounded pane
// with its rim, lit when pressed.
void glassKey(Canvas& cv, vec2 c, bool pressed) {
    shadow(cv, RoundBox{c + vec2(0, -3), {58, 44}, 16}, around(c, {62, 50}));
    cv.fill(
        RoundBox{c, {58, 44}, 16},
        Linear{c + vec2(0, 44), c - vec2(0, 44), withAlpha(pressed ? hex(0x3a4a66) : hex(0x2a3346), 0.92f),
               withAlpha(hex(0x10141d), 0.92f)},
        around(c, {58, 44}));
    cv.fill(Outline<RoundBox>{{c, {56, 42}, 14}, 2.0f}, pressed ? hex(0xffd04a) : hex(0xc8d6f0, 0.85f),
            around(c, {58, 44}));
}

// The headlight flash: the high-beam sign, a lamp with its beams, on a glass key.
Canvas paintSelektor(bool pressed) {
    Canvas cv(128, 104);
    const vec2 c(64, 54);
    glassKey(cv, c, pressed);
    const vec4 beam = pressed ? hex(0xffffff) : hex(0x8fd0ff);
    if (pressed) cv.glow(Circle{c + vec2(14, 0), 16}, hex(0x8fd0ff, 0.6f), 26, around(c, {58, 44}));
    const vec2 lamp = c + vec2(12, 0);
    cv.fill(Intersect<Ellipse, RoundBox>{{lamp + vec2(-6, 0), {26, 22}}, {lamp + vec2(10, 0), {16, 24}, 0}},
            beam, around(lamp, 28));
    cv.fill(RoundBox{lamp + vec2(-2, 0), {3, 21}, 1.5f}, beam, around(lamp, 28));
    for (int i = -2; i <= 2; ++i) {
        const float y = c.y + static_cast<float>(i) * 9;
        cv.fill(Capsule{{c.x - 34, y}, {c.x - 12, y}, 2.6f}, beam, {c.x - 40, y - 4, c.x - 8, y + 4});
    }
    return cv;
}

// The camera key of the race's HUD, in the look of the lights' key: a car seen from behind under
// the eye that follows it.
Canvas paintCameraView(bool pressed) {
    Canvas cv(128, 104);
    const vec2 c(64, 54);
    glassKey(cv, c, pressed);
    const vec4 ink = pressed ? hex(0xffffff) : hex(0x8fd0ff);
    if (pressed) cv.glow(Circle{c + vec2(0, -8), 18}, hex(0x8fd0ff, 0.6f), 26, around(c, {58, 44}));
    // The car from behind: roof, body and two wheels.
    const vec2 car = c + vec2(0, -12);
    cv.fill(RoundBox{car + vec2(0, 9), {13, 7}, 3}, ink, around(car, 30));
    cv.fill(RoundBox{car, {22, 7}, 3}, ink, around(car, 30));
    for (float sx : {-14.0f, 14.0f})
        cv.fill(RoundBox{car + vec2(sx, -9), {4, 4}, 1.5f}, ink, around(car, 30));
    // The eye above it, and the line it looks along.
    const vec2 eye = c + vec2(0, 22);
    cv.fill(Intersect<Circle, Circle>{{eye + vec2(0, 9), 13}, {eye - vec2(0, 9), 13}}, ink, around(eye, 16));
    cv.fill(Circle{eye, 3.5f}, withAlpha(hex(0x10141d), 1.0f), around(eye, 6));
    cv.fill(Capsule{eye - vec2(0, 9), car + vec2(0, 18), 1.6f}, ink, around(c, {8, 30}));
    return cv;
}

// The on-screen steering wheel: rim, three spokes and the straight-ahead marker.
Canvas paintWheel() {
    Canvas cv(256, 256);
    const vec2 c(128, 128);
    shadow(cv, Outline<Circle>{{c + vec2(0, -5), 104}, 17}, cv.all(), 6);
    const auto rim = Outline<Circle>{{c, 104}, 17};
    cv.fill(rim, Linear{c + vec2(0, 120), c - vec2(0, 120), hex(0x4a4e56), hex(0x141518)}, cv.all());
    // Stitching and the grip's sheen.
    cv.fill(Outline<Circle>{{c, 104}, 1.0f}, hex(0x8a8e96, 0.5f), cv.all());
    cv.fill(Intersect<Outline<Circle>, Circle>{{{c, 112}, 5}, {c + vec2(-30, 60), 90}}, hex(0xffffff, 0.14f),
            cv.all());
    const vec4 spoke0 = hex(0x5a5e66), spoke1 = hex(0x2a2c31);
    for (float a : {kPi, 0.0f, -kPi / 2}) {
        const vec2 d(std::cos(a), std::sin(a));
        cv.fill(Capsule{c, c + d * 92.0f, 13}, Linear{c + vec2(0, 14), c - vec2(0, 14), spoke0, spoke1},
                cv.all());
    }
    cv.fill(Circle{c, 34}, Radial{c + vec2(-8, 10), 44, hex(0x6a6e76), hex(0x1c1d21)}, around(c, 35));
    cv.fill(Circle{c, 14}, Radial{c + vec2(-4, 4), 16, hex(0xe0e4ea), hex(0x7d8794)}, around(c, 15));
    cv.fill(RoundBox{c + vec2(0, 104), {6, 16}, 3}, hex(0xe53935), around(c + vec2(0, 104), {7, 17}));
    return cv;
}

// A faint film of grime and droplets, transparent between them.
Canvas paintDirtyLens() {
    Canvas cv(512, 288);
    for (int i = 0; i < 70; ++i) {
        const vec2 p(hash(i, 1, 7) * 512, hash(i, 2, 7) * 288);
        const float r = 4 + hash(i, 3, 7) * 26;
        // Keep the middle of the view cleaner: the eye is there.
        const float centre = glm::length((p - vec2(256, 144)) / vec2(256, 144));
        const float a = (0.05f + 0.12f * hash(i, 4, 7)) * std::clamp(centre, 0.3f, 1.0f);
        cv.glow(Circle{p, r * 0.4f}, hex(0x8a7a60, a), r, around(p, r));
        if (i % 3 == 0) cv.fill(Outline<Circle>{{p, r * 0.35f}, 0.8f}, hex(0xffffff, a * 1.5f), around(p, r));
    }
    return cv;
}

// The lightning's flash: white, strongest high up where the bolt is.
Canvas paintWhiteThunder() {
    Canvas cv(256, 144);
    cv.paintAll([](vec2 p) {
        const float d = glm::length((p - vec2(128, 150)) / vec2(200, 190));
        return vec4(1, 1, 1, std::clamp(1.0f - 0.45f * d, 0.45f, 1.0f));
    });
    return cv;
}

// The volume bar's glass: a sheen over the upper half and tick marks at each tenth.
Canvas paintSliderFill() {
    Canvas cv(256, 40);
    cv.fill(RoundBox{{128, 26}, {124, 5}, 5},
            Linear{{0, 31}, {0, 21}, hex(0xffffff, 0.28f), hex(0xffffff, 0)}, cv.all());
    for (int i = 1; i < 10; ++i) {
        const float x = 4 + 248.0f * static_cast<float>(i) / 10;
        cv.fill(RoundBox{{x, 5}, {0.9f, i == 5 ? 4.0f : 2.5f}, 0.5f}, hex(0xc8d6f0, 0.55f), cv.all());
    }
    return cv;
}

// The keyboard focus: a bright rounded outline with a soft halo, hollow in the middle.
Canvas paintFocusFrame() {
    Canvas cv(256, 128);
    const vec2 c(128, 64);
    // The ring's place is FOCUS_FRAME_RING_X / _Y (UiArt.h): keep them together.
    cv.glow(Outline<RoundBox>{{c, {116, 52}, 24}, 2}, hex(0xffffff, 0.45f), 9, cv.all());
    cv.fill(Outline<RoundBox>{{c, {116, 52}, 24}, 3.2f}, hex(0xffffff), cv.all());
    return cv;
}

}  // namespace content::art
