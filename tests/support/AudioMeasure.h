#pragma once
// Measurements of rendered audio for tests: levels (peak, RMS), pitch (normalised difference
// function, as YIN does), and a channel of an interleaved buffer.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace nmtest {

// One channel (or the mean of all channels when channel < 0) of interleaved samples.
inline std::vector<float> channelOf(std::span<const float> interleaved, int channels, int channel = -1) {
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> out(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        if (channel >= 0) {
            out[f] = interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        } else {
            float s = 0;
            for (int c = 0; c < channels; ++c)
                s += interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            out[f] = s / static_cast<float>(channels);
        }
    }
    return out;
}

inline std::span<const float> slice(std::span<const float> x, double fromSec, double toSec, int rate) {
    const auto a = std::min(x.size(), static_cast<std::size_t>(std::max(0.0, fromSec) * rate));
    const auto b = std::min(x.size(), static_cast<std::size_t>(std::max(fromSec, toSec) * rate));
    return x.subspan(a, b - a);
}

inline float peakOf(std::span<const float> x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

inline float rmsOf(std::span<const float> x) {
    if (x.empty()) return 0;
    double s = 0;
    for (float v : x) s += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(s / static_cast<double>(x.size())));
}

inline float dbfs(float level) {
    return level > 0 ? 20.0f * std::log10(level) : -200.0f;
}

// The fundamental in Hz of a periodic signal between minHz and maxHz, or 0 when none is found.
// Cumulative-mean-normalised difference (YIN) with parabolic refinement of the chosen lag. When no
// lag falls under `threshold`, the best lag counts if its difference is under `maxAperiodicity`
// (rough sounds such as engines, measured in a range narrower than an octave, may pass 1).
inline float pitchOf(std::span<const float> x, int rate, float minHz, float maxHz, float threshold = 0.2f,
                     float maxAperiodicity = 0.6f) {
    const auto minLag = static_cast<std::size_t>(rate / maxHz);
    const auto maxLag = static_cast<std::size_t>(rate / minHz);
    if (x.size() < maxLag * 2 + 2 || minLag < 2) return 0;
    const std::size_t w = x.size() - maxLag - 1;
    std::vector<double> d(maxLag + 2, 0.0);
    for (std::size_t tau = 1; tau <= maxLag + 1; ++tau) {
        double s = 0;
        for (std::size_t i = 0; i < w; ++i) {
            const double diff = static_cast<double>(x[i]) - x[i + tau];
            s += diff * diff;
        }
        d[tau] = s;
    }
    std::vector<double> nd(maxLag + 2, 1.0);
    double running = 0;
    for (std::size_t tau = 1; tau <= maxLag + 1; ++tau) {
        running += d[tau];
        nd[tau] = running > 0 ? d[tau] * static_cast<double>(tau) / running : 1.0;
    }
    std::size_t best = 0;
    for (std::size_t tau = minLag; tau <= maxLag; ++tau) {
        if (nd[tau] < threshold) {
            while (tau + 1 <= maxLag && nd[tau + 1] < nd[tau]) ++tau;
            best = tau;
            break;
        }
    }
    if (!best) {
        double m = 1e300;
        for (std::size_t tau = minLag; tau <= maxLag; ++tau)
            if (nd[tau] < m) {
                m = nd[tau];
                best = tau;
            }
        if (m > maxAperiodicity) return 0;
    }
    double lag = static_cast<double>(best);
    if (best > 1 && best + 1 < nd.size()) {
        const double a = nd[best - 1], b = nd[best], c = nd[best + 1];
        const double den = a - 2 * b + c;
        if (std::fabs(den) > 1e-12) lag += 0.5 * (a - c) / den;
    }
    return static_cast<float>(rate / lag);
}

// Rate of zero crossings / 2: the frequency of a clean tone.
inline float zeroCrossingHz(std::span<const float> x, int rate) {
    if (x.size() < 2) return 0;
    std::size_t n = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if ((x[i - 1] < 0) != (x[i] < 0)) ++n;
    return static_cast<float>(n) * 0.5f * static_cast<float>(rate) / static_cast<float>(x.size());
}

}  // namespace nmtest
