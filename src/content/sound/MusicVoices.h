#pragma once
// The music generator's instruments (internal to content/sound): stereo blocks, the synth voices
// (pads, electric piano, bass, plucked arpeggio, lead) and the drum kit made per piece.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "content/sound/Dsp.h"
#include "content/sound/Music.h"

namespace content::sound::music {

// Music is made at 32 kHz: everything it holds lies below 16 kHz, and it costs a quarter less to
// make and to keep than at the effects' 44.1 kHz. The device resamples it.
inline constexpr int R = 32000;

struct Stereo {
    dsp::Buffer l, r;
    explicit Stereo(std::size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
    std::size_t size() const { return l.size(); }
    void add2(std::size_t i, float vl, float vr) {
        if (i >= l.size()) return;
        l[i] += vl;
        r[i] += vr;
    }
    void normalize(float peak) {
        const float p = std::max(dsp::peakOf(l), dsp::peakOf(r));
        if (p <= 0) return;
        dsp::scale(l, peak / p);
        dsp::scale(r, peak / p);
    }
};

// Equal-power gains of a pan position -1 (left) .. 1 (right), unity in the middle.
struct Pan {
    float l, r;
    explicit Pan(float pan) {
        const float a = (pan + 1.0f) * 0.25f * static_cast<float>(dsp::PI);
        l = std::cos(a) * 1.41421356f;
        r = std::sin(a) * 1.41421356f;
    }
};

// Voices add themselves into a block from sample s0, for dur seconds plus their release.
void padChord(Stereo& o, long long s0, float dur, std::span<const int> notes, float vel, const Song& s);
void keysNote(Stereo& o, long long s0, float dur, int note, float vel);
void bassNote(Stereo& o, long long s0, float dur, int note, float vel, bool accent, float slideFrom,
              const Song& s);
void pluckNote(Stereo& o, long long s0, float dur, int note, float vel, float pan);
void leadNote(Stereo& o, long long s0, float dur, int note, int prev, float vel, const Song& s);

// The drums of a piece, each sample at full scale.
struct Kit {
    dsp::Buffer kick, backbeat, hat, openHat, perc, crash;
};
Kit makeKit(const Song& s, dsp::Rng& rng);

}  // namespace content::sound::music
