#pragma once
// Easing curves: progress 0..1 in, eased progress out (0 at 0, 1 at 1; back, elastic and spring
// curves overshoot in between). Robert Penner's equations, as tween engines of this kind name them.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Spring,
};

// The default of every tween: exponential ease-out.
inline constexpr Ease DEFAULT_EASE = Ease::OutExpo;

float applyEase(Ease ease, float t);

// "easeOutExpo", "outExpo", "OutExpo" and "linear" all parse; nullopt for an unknown name.
std::optional<Ease> easeFromName(std::string_view name);
std::string_view easeName(Ease ease);

}  // namespace engine
