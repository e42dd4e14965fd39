// Plays a Song (Music.h) into a long seamless stereo loop, made part by part while it plays.
//
// A piece is a chain of four-bar sections over one four-chord progression, well over three minutes
// long: the intro, then the song's form again and again, each time with another variation of every
// section (the melody, the drums' fills and hats, the bass line, the voicing and the arrangement
// change between repeats), so no stretch of the piece sounds like another before it loops.
//
// Everything a section plays is planned at once on the caller's thread (notes and hits, cheap);
// the sound is made on the clip's own thread, one section a part, into buffers that exist from the
// start, so that thread allocates nothing while a race runs. Each part's tails (releases, the
// crash) run on into the next; the last section is played once before the first, unheard, so its
// tails and the echo's and reverb's state wrap round the loop and the seam is not heard.
// Kicks duck the pads and bass (side-chain), as in the styles these pieces borrow from.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/sound/Dsp.h"
#include "content/sound/Music.h"
#include "content/sound/MusicPlan.h"
#include "content/sound/MusicVoices.h"
#include "content/sound/SoundBank.h"
#include "engine/audio/AudioClip.h"

namespace content::sound {

namespace {

using dsp::Buffer;
using dsp::Rng;
using namespace music;

// ---------------------------------------------------------------- the plan

constexpr std::size_t TAIL = 2 * R;  // how far a section's sounds ring on past its end (releases)

// The mix: peaks of each part before the master (the drums' are in MusicPlan.cpp).
constexpr float BASS_PEAK = 0.42f;
constexpr float PAD_PEAK = 0.24f;
constexpr float ARP_PEAK = 0.17f;
constexpr float LEAD_PEAK = 0.3f;
constexpr float MUSIC_PEAK =
    0.2f * 0.75f;  // of the finished clip: under the engine, with the effects' headroom

// ---------------------------------------------------------------- effects, with state across parts

// Kick-keyed ducking of the pads and bass: down in 4 ms, back over 180 ms.
constexpr int DUCK_ATTACK = static_cast<int>(0.004 * R);
// Never destroyed: the pieces are made on their own threads, which may still run while the
// process's statics are torn down at exit.
const Buffer& duckCurve() {
    static const Buffer& curve = *new Buffer([] {
        const int rel = static_cast<int>(0.18 * R);
        Buffer c(static_cast<std::size_t>(DUCK_ATTACK + 3 * rel));
        for (int i = 0; i < DUCK_ATTACK + 3 * rel; ++i) {
            const int k = i - DUCK_ATTACK;
            c[static_cast<std::size_t>(i)] =
                k < 0 ? 1.0f - 0.55f * static_cast<float>(i) / static_cast<float>(DUCK_ATTACK)
                      : 1.0f - 0.55f * std::exp(-static_cast<float>(k) / static_cast<float>(rel));
        }
        return c;
    }());
    return curve;
}

// A ping-pong echo of a dotted eighth, darkening as it repeats.
struct Echo {
    Buffer bl, br;
    dsp::OnePole dl, dr;
    std::size_t w = 0;
    explicit Echo(std::size_t delay) : bl(delay, 0.0f), br(delay, 0.0f) {
        dl.setHz(3500, R);
        dr.setHz(3500, R);
    }
    void run(const float* send, float* l, float* r, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const float yl = bl[w], yr = br[w];
            bl[w] = send[i] + dr.lp(yr) * 0.42f;
            br[w] = dl.lp(yl) * 0.42f;
            l[i] += yl;
            r[i] += yr;
            if (++w == bl.size()) w = 0;
        }
    }
};

// A small feedback-delay-network reverb (four lines, Hadamard mixing, damped), run at half the
// rate: its tails are dark anyway, and it costs half as much. Parts are of even length.
struct Reverb {
    static constexpr int kLens[4] = {565, 677, 816, 986};  // at R / 2: 35 to 62 ms
    std::array<Buffer, 4> lines;
    std::array<std::size_t, 4> w{};
    std::array<dsp::OnePole, 4> damp;
    dsp::OnePole inHp;
    float prevL = 0, prevR = 0;
    Reverb() {
        for (std::size_t k = 0; k < 4; ++k) {
            lines[k].assign(static_cast<std::size_t>(kLens[k]), 0.0f);
            damp[k].setHz(4200, R / 2);
        }
        inHp.setHz(250, R / 2);
    }
    void run(const float* send, float* outL, float* outR, std::size_t n) {
        const float fb = 0.83f;
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            float y[4];
            for (std::size_t k = 0; k < 4; ++k) y[k] = lines[k][w[k]];
            const float h[4] = {y[0] + y[1] + y[2] + y[3], y[0] - y[1] + y[2] - y[3],
                                y[0] + y[1] - y[2] - y[3], y[0] - y[1] - y[2] + y[3]};
            const float in = inHp.hp(0.5f * (send[i] + send[i + 1]));
            for (std::size_t k = 0; k < 4; ++k) {
                lines[k][w[k]] = damp[k].lp(in + fb * 0.5f * h[k]);
                if (++w[k] == lines[k].size()) w[k] = 0;
            }
            const float l = 0.5f * (y[0] + y[2]), r = 0.5f * (y[1] + y[3]);
            outL[i] += 0.5f * (prevL + l);
            outR[i] += 0.5f * (prevR + r);
            outL[i + 1] += l;
            outR[i + 1] += r;
            prevL = l;
            prevR = r;
        }
    }
};

// ---------------------------------------------------------------- the piece, part by part

class MusicStream final : public engine::ClipProducer {
  public:
    explicit MusicStream(const Song& song)
        : s_(song),
          plan_(planPiece(song)),
          kitRng_(song.seed),
          kit_(makeKit(song, kitRng_)),
          echo_(static_cast<std::size_t>(plan_.at(3))) {
        sections_ = std::move(plan_.sections);
        len_ = static_cast<std::size_t>(plan_.at(64)) & ~std::size_t{1};  // even, for the reverb
        const std::size_t window = len_ + TAIL;
        dry_ = music_ = scratch_ = Stereo(window);
        // Room for the variants this piece plays, made now: the clip's thread allocates nothing.
        for (const Section& sec : sections_) {
            Cached& pad = padCache_[static_cast<std::size_t>(sec.padVariant)];
            if (!sec.pads.empty() && pad.block.size() == 0) pad.block = Stereo(window);
            Cached& arp = arpCache_[static_cast<std::size_t>(sec.arpVariant)];
            if (!sec.arp.empty() && arp.block.size() == 0) arp.block = Stereo(window);
        }
        sendVerb_.assign(window, 0.0f);
        sendEcho_.assign(window, 0.0f);
        out_ = Stereo(len_);
        duck_.assign(len_, 1.0f);
        for (std::size_t i = 0; i < sections_.size(); ++i)
            for (long long k : sections_[i].kicks) kicks_.push_back(static_cast<long long>(i * len_) + k);
        std::sort(kicks_.begin(), kicks_.end());
        head_.resize(static_cast<std::size_t>(R / 50) * 2);
    }

    std::size_t frames() const { return sections_.size() * len_; }

    std::size_t produce(std::span<std::int16_t> out) override {
        const dsp::FlushDenormals ftz;
        if (next_ >= sections_.size()) return 0;
        if (next_ == 0 && !warmedUp_) {
            // The last section once, unheard: its tails and the effects' state run into the first.
            render(sections_.size() - 1);
            finish(sections_.size() - 1, nullptr);
            warmedUp_ = true;
        }
        const std::size_t i = next_++;
        render(i);
        return finish(i, &out);
    }

  private:
    // Lays section i into the window that starts at its start.
    void render(std::size_t i) {
        const Section& sec = sections_[i];
        // Drums and the melody stay dry of the ducking; pads, bass and arpeggio are ducked.
        const Buffer* samples[6] = {&kit_.kick,    &kit_.backbeat, &kit_.hat,
                                    &kit_.openHat, &kit_.perc,     &kit_.crash};
        for (const DrumHit& h : sec.drums) {
            const Buffer& smp = *samples[h.sample];
            const auto from = static_cast<std::size_t>(h.at);
            const std::size_t n = std::min(smp.size(), dry_.size() - std::min(dry_.size(), from));
            for (std::size_t k = 0; k < n; ++k) {
                dry_.l[from + k] += h.gl * smp[k];
                dry_.r[from + k] += h.gr * smp[k];
                sendVerb_[from + k] +=
                    sec.drumVerb * 0.5f * (h.gl + h.gr) * smp[k] * (h.sample == 5 ? 0.0f : 1.0f);
            }
        }
        // Pads and keys, and the arpeggio: a few variants, each made once and laid again.
        if (!sec.pads.empty()) {
            Cached& c = padCache_[static_cast<std::size_t>(sec.padVariant)];
            if (!c.made) {
                clear(c.block);
                for (const PadEvent& e : sec.pads) {
                    const std::span<const int> notes(e.notes.data(), static_cast<std::size_t>(e.count));
                    if (e.keys)
                        for (int note : notes) keysNote(c.block, e.at, e.dur, note, e.vel);
                    else
                        padChord(c.block, e.at, e.dur, notes, e.vel, s_);
                }
                c.block.normalize(PAD_PEAK);
                c.made = true;
            }
            lay(c.block, music_, sec.padGain, 0.5f * s_.reverb * sec.padGain, 0.0f);
        }
        if (!sec.bass.empty()) {
            clearScratch();
            for (const BassEvent& e : sec.bass)
                bassNote(scratch_, e.at, e.dur, e.note, e.vel, e.accent, e.slideFrom, s_);
            scratch_.normalize(BASS_PEAK);
            lay(scratch_, music_, 1.0f, 0.0f, 0.0f);
        }
        if (!sec.arp.empty() && sec.arpGain > 0) {
            Cached& c = arpCache_[static_cast<std::size_t>(sec.arpVariant)];
            if (!c.made) {
                clear(c.block);
                for (const ArpEvent& e : sec.arp) pluckNote(c.block, e.at, e.dur, e.note, e.vel, e.pan);
                c.block.normalize(ARP_PEAK);
                c.made = true;
            }
            lay(c.block, music_, sec.arpGain, 0.3f * s_.reverb * sec.arpGain, 0.6f * s_.delay * sec.arpGain);
        }
        if (!sec.lead.empty()) {
            clearScratch();
            for (const LeadEvent& e : sec.lead) leadNote(scratch_, e.at, e.dur, e.note, e.prev, 0.2f, s_);
            scratch_.normalize(LEAD_PEAK);
            lay(scratch_, dry_, sec.leadGain, 0.4f * s_.reverb * sec.leadGain, s_.delay * sec.leadGain);
        }
        // A riser of noise into the groove at the end of the intro and the break.
        if (sec.riser) {
            Rng r(sec.seed ^ 0x7153);
            const auto from = static_cast<std::size_t>(plan_.at(48));
            const auto len = static_cast<std::size_t>(plan_.at(16));
            dsp::Svf f;
            for (std::size_t k = 0; k < len && from + k < dry_.size(); ++k) {
                const float u = static_cast<float>(k) / static_cast<float>(len);
                if ((k & 15) == 0) f.set(400.0f + 7000.0f * u * u, 1.5f, R);
                const float v = 0.1f * u * u * f.bp(r.bipolar());
                dry_.l[from + k] += v;
                dry_.r[from + k] += v;
            }
        }
    }

    struct Cached {
        Stereo block;
        bool made = false;
    };

    static void clear(Stereo& b) {
        std::fill(b.l.begin(), b.l.end(), 0.0f);
        std::fill(b.r.begin(), b.r.end(), 0.0f);
    }
    void clearScratch() { clear(scratch_); }

    // Adds a block into a layer of the window and into the sends.
    void lay(const Stereo& block, Stereo& layer, float gain, float verb, float echo) {
        for (std::size_t k = 0; k < block.size(); ++k) {
            const float l = block.l[k], r = block.r[k];
            layer.l[k] += gain * l;
            layer.r[k] += gain * r;
            const float m = 0.5f * (l + r);
            sendVerb_[k] += verb * m;
            sendEcho_[k] += echo * m;
        }
    }

    // The gains of the ducked parts over the piece's samples [base, base + n), from the kicks
    // around the loop.
    void duckGains(long long base, std::size_t n, float* gain) const {
        const Buffer& c = duckCurve();
        if (kicks_.empty()) {
            std::fill(gain, gain + n, 1.0f);
            return;
        }
        const long long total = static_cast<long long>(frames());
        auto it = std::upper_bound(kicks_.begin(), kicks_.end(), base);
        for (std::size_t k = 0; k < n; ++k) {
            const long long at = base + static_cast<long long>(k);
            while (it != kicks_.end() && *it <= at) ++it;
            const long long last = it == kicks_.begin() ? kicks_.back() - total : *(it - 1);
            const long long nextAt = it == kicks_.end() ? kicks_.front() + total : *it;
            float g = 1.0f;
            const long long d1 = at - last + DUCK_ATTACK;
            if (d1 < static_cast<long long>(c.size())) g = c[static_cast<std::size_t>(d1)];
            const long long d2 = nextAt - at;
            if (d2 <= DUCK_ATTACK) g = std::min(g, c[static_cast<std::size_t>(DUCK_ATTACK - d2)]);
            gain[k] = g;
        }
    }

    // Mixes the window's first len_ samples (section i), runs the effects over them, and writes them
    // out (none for the unheard warm-up); then moves the window on by a section.
    std::size_t finish(std::size_t i, std::span<std::int16_t>* dst) {
        duckGains(static_cast<long long>(i * len_), len_, duck_.data());
        for (std::size_t k = 0; k < len_; ++k) {
            out_.l[k] = dry_.l[k] + duck_[k] * music_.l[k];
            out_.r[k] = dry_.r[k] + duck_[k] * music_.r[k];
        }
        echo_.run(sendEcho_.data(), out_.l.data(), out_.r.data(), len_);
        reverb_.run(sendVerb_.data(), out_.l.data(), out_.r.data(), len_);
        if (!dst) {
            // The warm-up (a full groove) sets the master level: its loudest peak meets
            // softClip(0.85), which leaves louder sections room before they saturate.
            const float pk = std::max(dsp::peakOf(out_.l), dsp::peakOf(out_.r));
            pre_ = pk > 0 ? 0.85f / pk : 1.0f;
        }
        shiftWindow();
        if (!dst) return 0;
        const float post = MUSIC_PEAK / dsp::softClip(1.1f) * 32767.0f;
        auto pcm = [&](float x) {
            return static_cast<std::int16_t>(std::lrint(dsp::softClip(x * pre_) * post));
        };
        std::size_t from = 0;
        if (i == 0) {
            // Start at the quietest instant of the first 20 ms (a loop played from silence starts
            // without a click); what comes before it ends the piece instead.
            for (std::size_t k = 1; k < head_.size() / 2; ++k)
                if (std::fabs(out_.l[k]) + std::fabs(out_.r[k]) <
                    std::fabs(out_.l[start_]) + std::fabs(out_.r[start_]))
                    start_ = k;
            for (std::size_t k = 0; k < start_; ++k) {
                head_[2 * k] = pcm(out_.l[k]);
                head_[2 * k + 1] = pcm(out_.r[k]);
            }
            from = start_;
        }
        std::span<std::int16_t>& o = *dst;
        std::size_t w = 0;
        for (std::size_t k = from; k < len_ && 2 * w + 1 < o.size(); ++k, ++w) {
            o[2 * w] = pcm(out_.l[k]);
            o[2 * w + 1] = pcm(out_.r[k]);
        }
        if (i + 1 == sections_.size())
            for (std::size_t k = 0; k < start_ && 2 * w + 1 < o.size(); ++k, ++w) {
                o[2 * w] = head_[2 * k];
                o[2 * w + 1] = head_[2 * k + 1];
            }
        return w;
    }

    void shiftWindow() {
        auto shift = [this](Buffer& b) {
            std::copy(b.begin() + static_cast<std::ptrdiff_t>(len_), b.end(), b.begin());
            std::fill(b.end() - static_cast<std::ptrdiff_t>(len_), b.end(), 0.0f);
        };
        for (Buffer* b : {&dry_.l, &dry_.r, &music_.l, &music_.r, &sendVerb_, &sendEcho_}) shift(*b);
    }

    const Song& s_;
    PiecePlan plan_;
    Rng kitRng_;
    Kit kit_;
    std::vector<Section> sections_;
    std::vector<long long> kicks_;
    std::size_t len_ = 0;
    Stereo dry_, music_, scratch_, out_;
    std::array<Cached, 4> padCache_;
    std::array<Cached, 3> arpCache_;
    Buffer sendVerb_, sendEcho_, duck_;
    Echo echo_;
    Reverb reverb_;
    std::vector<std::int16_t> head_;
    std::size_t start_ = 0;
    std::size_t next_ = 0;
    float pre_ = 1.0f;
    bool warmedUp_ = false;
};

}  // namespace

std::shared_ptr<engine::AudioClip> makeMusic(int piece) {
    const Song& s = SONGS[std::clamp(piece, 0, MUSIC_COUNT - 1)];
    const dsp::FlushDenormals ftz;
    auto stream = std::make_unique<MusicStream>(s);
    const std::size_t frames = stream->frames();
    return engine::AudioClip::streamed(piece == 0 ? "music/menu1" : "music/" + std::to_string(piece), 2, R,
                                       frames, std::move(stream));
}

}  // namespace content::sound
