#include "engine/render/Graphics.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

GraphicsQuality g_quality = GraphicsQuality::AUTO;
std::optional<float> g_scaleOverride;
bool g_mirror = true;

}  // namespace

std::string_view graphicsQualityName(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::AUTO:
            return "AUTO";
        case GraphicsQuality::LOW:
            return "LOW";
        case GraphicsQuality::MEDIUM:
            return "MEDIUM";
        case GraphicsQuality::HIGH:
            return "HIGH";
    }
    return "AUTO";
}

std::optional<GraphicsQuality> parseGraphicsQuality(std::string_view name) {
    for (GraphicsQuality q :
         {GraphicsQuality::AUTO, GraphicsQuality::LOW, GraphicsQuality::MEDIUM, GraphicsQuality::HIGH})
        if (graphicsQualityName(q) == name) return q;
    return std::nullopt;
}

GraphicsQuality nextGraphicsQuality(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::AUTO:
            return GraphicsQuality::LOW;
        case GraphicsQuality::LOW:
            return GraphicsQuality::MEDIUM;
        case GraphicsQuality::MEDIUM:
            return GraphicsQuality::HIGH;
        case GraphicsQuality::HIGH:
            return GraphicsQuality::AUTO;
    }
    return GraphicsQuality::AUTO;
}

GraphicsProfile graphicsProfile(GraphicsQuality q) {
    GraphicsProfile p;
    switch (q) {
        case GraphicsQuality::AUTO:
            p.dynamicScale = true;
            break;
        case GraphicsQuality::HIGH:
            break;
        case GraphicsQuality::MEDIUM:
            p.scale = 0.85f;
            p.particleDensity = MEDIUM_DETAIL.particleDensity;
            p.sceneryReach = MEDIUM_DETAIL.sceneryReach;
            break;
        case GraphicsQuality::LOW:
            p.scale = 0.7f;
            p.particleDensity = LOW_DETAIL.particleDensity;
            p.sceneryReach = LOW_DETAIL.sceneryReach;
            break;
    }
    return p;
}

void GraphicsSettings::setQuality(GraphicsQuality q) {
    g_quality = q;
}

GraphicsQuality GraphicsSettings::quality() {
    return g_quality;
}

void GraphicsSettings::setScaleOverride(std::optional<float> scale) {
    if (scale && !(*scale >= MIN_SCALE && *scale <= 1.0f)) {
        const float held = std::isfinite(*scale) ? std::clamp(*scale, MIN_SCALE, 1.0f) : 1.0f;
        spdlog::warn("render: a scale of {} is outside {}..1; using {}", *scale, MIN_SCALE, held);
        scale = held;
    }
    g_scaleOverride = scale;
}

std::optional<float> GraphicsSettings::scaleOverride() {
    return g_scaleOverride;
}

void GraphicsSettings::setMirror(bool on) {
    g_mirror = on;
}

bool GraphicsSettings::mirror() {
    return g_mirror;
}

GraphicsProfile GraphicsSettings::profile() {
    GraphicsProfile p = graphicsProfile(g_quality);
    p.mirror = g_mirror;
    if (g_scaleOverride) {
        p.scale = *g_scaleOverride;
        p.dynamicScale = false;
    }
    return p;
}

void DynamicScale::reset() {
    *this = DynamicScale();
}

void DynamicScale::change(int step, double now) {
    if (step < step_) {
        lastUp_ = now;
        onTrial_ = true;
    }
    step_ = step;
}

bool DynamicScale::addFrame(double now, double seconds) {
    if (!(seconds >= 0) || seconds > STALL) return false;
    if (windowStart_ < 0) windowStart_ = now - seconds;
    ++frames_;
    sum_ += seconds;
    if (seconds > SLOW) ++slow_;
    if (now - windowStart_ < WINDOW) return false;

    const double mean = sum_ / frames_;
    const bool tooSlow = static_cast<double>(slow_) > SLOW_SHARE * frames_ || mean > DOWN_MEAN;
    const int slow = slow_;
    windowStart_ = now;
    frames_ = slow_ = 0;
    sum_ = 0;

    const int last = static_cast<int>(STEPS.size()) - 1;
    if (tooSlow) {
        calm_ = 0;
        if (step_ == last) return false;
        // Straight back down after a step up: that step did not fit, so the next try waits longer,
        // and the step it left, which did fit, is where it goes back to.
        const bool failedUp = onTrial_ && now - lastUp_ < FAILED_UP;
        if (failedUp) calmNeeded_ = std::min(calmNeeded_ * 2, MAX_CALM_WINDOWS);
        onTrial_ = false;
        // A new load: down to the first step whose frame should fit, judged by the most a step
        // can save (the view's pixels, and the detail's measured share), so a sudden load costs
        // one change instead of a second or more of steps without going further than it must.
        int to = step_ + 1;
        if (!failedUp)
            while (to < last && mean * at(to).fillCost() / current().fillCost() > DOWN_MEAN) ++to;
        change(to, now);
        return true;
    }
    // A step up that has held a good while was right: the wait before the next one shrinks again.
    if (onTrial_ && now - lastUp_ >= TRUSTED_UP) {
        onTrial_ = false;
        calmNeeded_ = std::max(calmNeeded_ / 2, CALM_WINDOWS);
    }
    if (step_ == 0) return false;
    const double grown = mean * at(step_ - 1).cost / current().cost;
    if (slow > 0 || grown >= UP_MEAN) {
        calm_ = 0;
        return false;
    }
    if (++calm_ < calmNeeded_) return false;
    calm_ = 0;
    change(step_ - 1, now);
    return true;
}

}  // namespace engine
