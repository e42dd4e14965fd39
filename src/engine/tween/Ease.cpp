/*
 * Maps linear progress to eased progress and translates between curves and their text names.
 * applyEase clamps its input and picks a formula per enumerator, leaning on two helpers that hold
 * the ease-out form of bounce and elastic; the in and in-out forms are mirrored or half-scaled
 * from them. easeFromName and easeName share one table whose index is the enumerator's value.
 * Nothing here keeps state between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas of the same steepness, each shifted so that it meets the next at height 1. As
// 2.75 squared is 7.5625, the first reaches exactly 1 at t = 1/2.75. At t = 0.5 the second
// applies: 7.5625 * 0.04545² + 0.75 is about 0.766.
float outBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float outElastic(float t) {
    if (t <= 0) return 0;
    // The formula alone would end at about 1.0005, since the decay factor is still 2^-10 there.
    if (t >= 1) return 1;
    const float p = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * (2 * kPi) / p) + 1;
}

// Must stay in the order of the Ease enumerators, because both lookups cast between index and
// enumerator.
constexpr std::array<std::string_view, 32> kNames = {
    "linear",    "inQuad",    "outQuad",     "inOutQuad", "inCubic",   "outCubic",   "inOutCubic",
    "inQuart",   "outQuart",  "inOutQuart",  "inQuint",   "outQuint",  "inOutQuint", "inSine",
    "outSine",   "inOutSine", "inExpo",      "outExpo",   "inOutExpo", "inCirc",     "outCirc",
    "inOutCirc", "inBack",    "outBack",     "inOutBack", "inElastic", "outElastic", "inOutElastic",
    "inBounce",  "outBounce", "inOutBounce", "spring"};

}  // namespace

float applyEase(Ease ease, float t) {
    // Keeps the square roots and the fractional powers below from getting negative operands, which
    // would give NaN.
    t = std::clamp(t, 0.0f, 1.0f);
    const float s = 1.70158f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * std::pow(1 - t, 4.0f);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - 16 * std::pow(1 - t, 5.0f);
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(kPi * t));
        case Ease::InExpo:
            // 2^-10 is not zero, so the start is pinned; OutExpo pins its end for the same reason.
            return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                            : 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
        case Ease::InBack:
            // Negative while t < s / (s + 1), about 0.63: t = 0.5 gives about -0.088.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // The halves are scaled by 0.5, so a larger factor keeps the dip at about 0.1, as in
            // InBack.
            const float s2 = s * 1.525f;
            if (t < 0.5f) {
                const float u = 2 * t;
                return 0.5f * (u * u * ((s2 + 1) * u - s2));
            }
            const float u = 2 * t - 2;
            return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
        }
        case Ease::InElastic:
            return 1 - outElastic(1 - t);
        case Ease::OutElastic:
            return outElastic(t);
        case Ease::InOutElastic:
            return t < 0.5f ? 0.5f * (1 - outElastic(1 - 2 * t)) : 0.5f * (1 + outElastic(2 * t - 1));
        case Ease::InBounce:
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1 - outBounce(1 - 2 * t)) : 0.5f * (1 + outBounce(2 * t - 1));
        case Ease::Spring: {
            if (t >= 1) return 1;
            // A sine that speeds up with t and fades as 1 - t shrinks, added to t and stretched; t
            // = 0.5 gives about 1.05.
            const float v = (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
                            (1 + 1.2f * (1 - t));
            return v;
        }
    }
    // Reached for a value outside the enumerators, which then acts as linear.
    return t;
}

std::optional<Ease> easeFromName(std::string_view name) {
    std::string n(name);
    // The prefix is matched case-sensitively, before lowering: "easeOutExpo" becomes "outexpo" and
    // matches index 17, while "EaseOutExpo" yields nullopt.
    if (n.rfind("ease", 0) == 0) n = n.substr(4);
    auto lower = [](std::string x) {
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x;
    };
    const std::string key = lower(n);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (lower(std::string(kNames[i])) == key) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view easeName(Ease ease) {
    const auto i = static_cast<std::size_t>(ease);
    // An out-of-range value gets the name of the curve applyEase falls back to.
    return i < kNames.size() ? kNames[i] : "linear";
}

}  // namespace engine
