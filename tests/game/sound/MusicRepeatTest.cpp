// The music lasts: what a race (and the menu) plays, rendered through the loopback device for more
// than three minutes, is compared with itself shifted by every lag up to three minutes, and no lag
// matches, as a looping piece would at its length.

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundFixture.h"

namespace {

using nmtest::SoundTest;

constexpr int HOP_MS = 10;

// Loudness envelopes of the mono mix in three bands (below ~200 Hz: kick and bass; the middle:
// pads, keys and melody; above ~2 kHz: hats and the lead's edge), one value every HOP_MS over
// windows of twice that.
std::vector<std::vector<float>> bandEnvelopes(const std::vector<float>& x, int rate) {
    const float kLo = 1.0f - std::exp(-6.2831853f * 200.0f / static_cast<float>(rate));
    const float kHi = 1.0f - std::exp(-6.2831853f * 2000.0f / static_cast<float>(rate));
    std::vector<float> lo(x.size()), mid(x.size()), hi(x.size());
    float a = 0, b = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        a += kLo * (x[i] - a);
        b += kHi * (x[i] - b);
        lo[i] = a;
        mid[i] = b - a;
        hi[i] = x[i] - b;
    }
    const auto hop = static_cast<std::size_t>(rate * HOP_MS / 1000);
    std::vector<std::vector<float>> out;
    for (const auto* band : {&lo, &mid, &hi}) {
        std::vector<float> env;
        for (std::size_t i = 0; i + 2 * hop <= band->size(); i += hop)
            env.push_back(nmtest::rmsOf(std::span<const float>(*band).subspan(i, 2 * hop)));
        out.push_back(std::move(env));
    }
    return out;
}

// The correlation (Pearson) of an envelope with itself `lag` values later, over their overlap.
double selfCorrelation(const std::vector<float>& e, const std::vector<double>& sum,
                       const std::vector<double>& sq, std::size_t lag) {
    const std::size_t n = e.size() - lag;
    double cross = 0;
    for (std::size_t i = 0; i < n; ++i) cross += static_cast<double>(e[i]) * e[i + lag];
    const double ma = sum[n] / static_cast<double>(n),
                 mb = (sum[n + lag] - sum[lag]) / static_cast<double>(n);
    const double va = sq[n] / static_cast<double>(n) - ma * ma;
    const double vb = (sq[n + lag] - sq[lag]) / static_cast<double>(n) - mb * mb;
    const double cov = cross / static_cast<double>(n) - ma * mb;
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
}

struct Match {
    double seconds = 0;
    double correlation = -1;
};

// The lag between `minSeconds` and `maxSeconds` at which the sound is most like itself: the least
// of the three bands' correlations, so a lag must match in every band (the same drums under
// another melody do not).
Match closestRepeat(const std::vector<float>& x, int rate, double minSeconds, double maxSeconds) {
    const auto bands = bandEnvelopes(x, rate);
    std::vector<std::vector<double>> sums, squares;
    for (const auto& e : bands) {
        std::vector<double> s(e.size() + 1, 0.0), q(e.size() + 1, 0.0);
        for (std::size_t i = 0; i < e.size(); ++i) {
            s[i + 1] = s[i] + e[i];
            q[i + 1] = q[i] + static_cast<double>(e[i]) * e[i];
        }
        sums.push_back(std::move(s));
        squares.push_back(std::move(q));
    }
    const auto perSecond = static_cast<std::size_t>(1000 / HOP_MS);
    Match best;
    for (auto lag = static_cast<std::size_t>(minSeconds * perSecond);
         lag <= static_cast<std::size_t>(maxSeconds * perSecond) && lag < bands[0].size(); ++lag) {
        double worst = 1.0;
        for (std::size_t b = 0; b < bands.size() && worst > best.correlation; ++b)
            worst = std::min(worst, selfCorrelation(bands[b], sums[b], squares[b], lag));
        if (worst > best.correlation) best = {static_cast<double>(lag) / perSecond, worst};
    }
    return best;
}

class MusicRepeatTest : public SoundTest {
  protected:
    // The scene's music from `from` seconds after its start until `to`, as heard.
    std::vector<float> render(double from, double to) {
        listen();
        seconds(to);
        const auto all = heard();
        const auto x = nmtest::slice(all, from, to, rate());
        return {x.begin(), x.end()};
    }
};

// A piece that loops within the three minutes shows a correlation of 0.99 or more in every band at
// its length (the loopback device resamples it, so not quite 1); sections of one piece under other
// variations stay below 0.8.
constexpr double REPEAT = 0.95;

TEST_F(MusicRepeatTest, ARacesMusicDoesNotRepeatWithinThreeMinutes) {
    // Two races in a row: two different tracks.
    for (int race = 0; race < 2; ++race) {
        SCOPED_TRACE(race);
        load("race");
        const auto x = render(2.0, 200.0);  // from the fade-in's end
        EXPECT_GT(nmtest::rmsOf(x), 0.01f) << "the music is heard";
        const Match m = closestRepeat(x, rate(), 1.0, 180.0);
        EXPECT_LT(m.correlation, REPEAT) << "the music of track " << game::GameStateManager::lastPlayedMusicNo
                                         << " repeats after " << m.seconds << " s";
        audio_->close();
    }
}

TEST_F(MusicRepeatTest, TheMenuMusicDoesNotRepeatWithinThreeMinutes) {
    load("menu");
    const auto x = render(4.0, 200.0);  // from the fade-in's end
    const Match m = closestRepeat(x, rate(), 1.0, 180.0);
    EXPECT_LT(m.correlation, REPEAT) << "the menu music repeats after " << m.seconds << " s";
}

}  // namespace
