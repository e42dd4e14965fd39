// The synthesized clips themselves: every path is there, generation is deterministic, nothing is
// at full scale, loops meet their own start without a click, one-shots start and end at silence,
// the seven engines differ, and the eight pieces of music are distinct stereo pieces with a beat.

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/sound/SoundBank.h"
#include "content/sound/Sounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "support/AudioMeasure.h"

namespace {

using engine::AudioClip;
using engine::AudioClips;

bool isLoop(const std::string& path) {
    return path.rfind("sounds/engine", 0) == 0 || path.rfind("sounds/horn", 0) == 0 ||
           path == "sounds/rain" || path == "sounds/siren" || path == "sounds/gui_coin" ||
           path.rfind("music/", 0) == 0;
}

std::vector<float> channel(const AudioClip& c, int ch) {
    c.waitFor(c.frames());  // music is still being made when it is handed out
    std::vector<float> out(c.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = c.sample(i, ch);
    return out;
}

// The largest step between neighbouring samples: how sharp the clip's own edges are.
float largestStep(const std::vector<float>& x) {
    float m = 0;
    for (std::size_t i = 1; i < x.size(); ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
    return m;
}

class SoundBankTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { content::registerSounds(); }
};

TEST_F(SoundBankTest, EveryPathTheGameUsesIsRegistered) {
    const auto paths = content::soundPaths();
    for (const auto& p : paths) EXPECT_TRUE(AudioClips::has(p)) << p;
    for (int car = 0; car < 7; ++car) {
        EXPECT_TRUE(AudioClips::has("sounds/engine" + std::to_string(car)));
        EXPECT_TRUE(AudioClips::has("sounds/horn" + std::to_string(car)));
    }
    for (int track = 1; track <= 7; ++track) EXPECT_TRUE(AudioClips::has("music/" + std::to_string(track)));
    EXPECT_TRUE(AudioClips::has("music/menu1"));
    EXPECT_THROW(AudioClips::get("music/8"), engine::FatalError);
    // Registering again keeps what is there.
    const AudioClip* before = AudioClips::get("sounds/crash0").get();
    content::registerSounds();
    EXPECT_EQ(AudioClips::get("sounds/crash0").get(), before);
}

TEST_F(SoundBankTest, GenerationIsSeededAndRepeatable) {
    const auto a = content::sound::makeEngineLoop(3);
    const auto b = content::sound::makeEngineLoop(3);
    EXPECT_EQ(a->samples(), b->samples());
    const auto c = content::sound::makeCrash(1);
    const auto d = content::sound::makeCrash(1);
    EXPECT_EQ(c->samples(), d->samples());
    EXPECT_EQ(content::sound::makeMusic(6)->samples(), AudioClips::get("music/6")->samples());
}

TEST_F(SoundBankTest, NoClipReachesFullScaleAndNoneIsSilent) {
    for (const auto& p : content::soundPaths()) {
        const auto clip = AudioClips::get(p);
        SCOPED_TRACE(p);
        EXPECT_GT(clip->frames(), 1000u);
        EXPECT_LT(clip->peak(), 0.9f);
        EXPECT_GT(clip->peak(), 0.05f);
        EXPECT_EQ(clip->sampleRate(), p.rfind("music/", 0) == 0 ? 32000 : 44100);
    }
}

TEST_F(SoundBankTest, LoopsMeetTheirStartWithoutAClick) {
    for (const auto& p : content::soundPaths()) {
        if (!isLoop(p)) continue;
        const auto clip = AudioClips::get(p);
        SCOPED_TRACE(p);
        for (int ch = 0; ch < clip->channels(); ++ch) {
            const auto x = channel(*clip, ch);
            // The seam is a step like any other step inside the loop, not a jump.
            const float seam = std::fabs(x.front() - x.back());
            EXPECT_LE(seam, 0.5f * largestStep(x) + 1e-3f);
            // Sources start loops from silence: they start near zero.
            EXPECT_LT(std::fabs(x.front()), 0.05f);
        }
    }
}

TEST_F(SoundBankTest, OneShotsStartAndEndAtSilence) {
    for (const auto& p : content::soundPaths()) {
        if (isLoop(p)) continue;
        const auto clip = AudioClips::get(p);
        SCOPED_TRACE(p);
        const auto x = channel(*clip, 0);
        EXPECT_LT(std::fabs(x.front()), 0.01f);
        EXPECT_LT(nmtest::peakOf(std::span<const float>(x).last(64)), 0.01f);
    }
}

TEST_F(SoundBankTest, ACrashIsLouderAndSharperThanAHit) {
    for (int i = 0; i < content::sound::CRASH_COUNT; ++i) {
        const auto crash = channel(*AudioClips::get("sounds/crash" + std::to_string(i)), 0);
        const auto hit = channel(*AudioClips::get("sounds/hit0"), 0);
        const float crashHead = nmtest::rmsOf(nmtest::slice(crash, 0, 0.15, 44100));
        const float crashTail = nmtest::rmsOf(nmtest::slice(crash, 1.2, 1.5, 44100));
        EXPECT_GT(crashHead, 1.5f * nmtest::rmsOf(nmtest::slice(hit, 0, 0.15, 44100)));
        EXPECT_GT(crashHead, 5.0f * crashTail);  // a transient, then it dies away
        // The wreck's rumble carries the tail most of a second on.
        EXPECT_GT(nmtest::rmsOf(nmtest::slice(crash, 0.8, 1.0, 44100)), 0.04f * crashHead) << "a tail";
    }
}

TEST_F(SoundBankTest, TheSevenEnginesHaveSevenCharacters) {
    // Their firing rates differ, and so do their spectra (energy in bands of an octave).
    std::vector<std::vector<float>> profiles;
    for (int car = 0; car < 7; ++car) {
        const auto x = channel(*AudioClips::get("sounds/engine" + std::to_string(car)), 0);
        std::vector<float> bands;
        for (float lo : {40.0f, 80.0f, 160.0f, 320.0f, 640.0f, 1280.0f, 2560.0f, 5120.0f}) {
            // Energy of a band: band-pass by the difference of two one-pole low-passes.
            float a = 0, b = 0;
            const float ka = 1 - std::exp(-6.2831853f * lo / 44100),
                        kb = 1 - std::exp(-6.2831853f * lo * 2 / 44100);
            double e = 0;
            for (float v : x) {
                a += ka * (v - a);
                b += kb * (v - b);
                e += static_cast<double>(b - a) * (b - a);
            }
            bands.push_back(static_cast<float>(10 * std::log10(e / static_cast<double>(x.size()) + 1e-12)));
        }
        profiles.push_back(bands);
    }
    for (int i = 0; i < 7; ++i)
        for (int j = i + 1; j < 7; ++j) {
            float d = 0;
            for (std::size_t k = 0; k < profiles[0].size(); ++k)
                d += std::fabs(profiles[i][k] - profiles[j][k]);
            EXPECT_GT(d, 6.0f) << "engines " << i << " and " << j << " sound alike";
        }
}

TEST_F(SoundBankTest, TheMusicIsEightDistinctStereoPiecesWithABeat) {
    std::set<std::size_t> lengths;
    for (const auto& p : content::soundPaths()) {
        if (p.rfind("music/", 0) != 0) continue;
        SCOPED_TRACE(p);
        const auto clip = AudioClips::get(p);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_GT(clip->length(), 180.0);  // over three minutes before it loops
        EXPECT_LT(clip->length(), 240.0);
        lengths.insert(clip->frames());
        const auto l = channel(*clip, 0), r = channel(*clip, 1);
        // Stereo, not two copies of one channel.
        double diff = 0, sum = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            diff += std::fabs(l[i] - r[i]);
            sum += std::fabs(l[i]) + std::fabs(r[i]);
        }
        EXPECT_GT(diff / sum, 0.05);
        // Never silent for long.
        for (double t = 0; t + 2 < clip->length(); t += 2)
            EXPECT_GT(nmtest::rmsOf(nmtest::slice(l, t, t + 2, clip->sampleRate())), 0.003f) << "at " << t;
        // A beat: the loudness envelope repeats at the length of a beat or two (funk's syncopated
        // bar repeats by the half bar). The envelope is taken less its mean over the surrounding
        // second, so that a quiet intro against a loud groove does not pass for a beat.
        std::vector<float> env;
        const auto hop = static_cast<std::size_t>(clip->sampleRate() / 100);  // 10 ms
        for (std::size_t i = 0; i + hop < l.size(); i += hop)
            env.push_back(nmtest::rmsOf(std::span<const float>(l).subspan(i, hop)));
        std::vector<double> run(env.size() + 1, 0.0);
        for (std::size_t i = 0; i < env.size(); ++i) run[i + 1] = run[i] + env[i];
        std::vector<float> beat(env.size());
        for (std::size_t i = 0; i < env.size(); ++i) {
            const std::size_t lo = i < 50 ? 0 : i - 50, hi = std::min(env.size(), i + 51);
            beat[i] = env[i] - static_cast<float>((run[hi] - run[lo]) / static_cast<double>(hi - lo));
        }
        auto corr = [&](std::size_t lag) {
            double s = 0, n0 = 0;
            for (std::size_t i = 0; i + lag < beat.size(); ++i) {
                s += static_cast<double>(beat[i]) * beat[i + lag];
                n0 += static_cast<double>(beat[i]) * beat[i];
            }
            return s / n0;
        };
        double best = 0;
        for (std::size_t lag = 25; lag <= 140; ++lag)
            best = std::max(best, corr(lag));      // a beat or two at 86 to 240 beats a minute
        EXPECT_GT(best, 0.2) << "no steady beat";  // pads alone stay near 0
    }
    EXPECT_EQ(lengths.size(), 8u);  // each piece its own tempo and form
}

}  // namespace
