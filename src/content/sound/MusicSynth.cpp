// Plays a Song (Music.h) into a seamless stereo loop.
//
// A piece is a chain of four-bar sections over one four-chord progression. Each part of a section
// (drums, bass, pads, arpeggio, melody) is rendered once as a block, with its tail, and laid into
// the piece wherever it recurs; tails wrap around the piece's end into its start, and the echo and
// reverb are run over the piece's last seconds before the real pass, so the loop has no seam.
// Kicks duck the pads and bass (side-chain), as in the styles these pieces borrow from.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/sound/Dsp.h"
#include "content/sound/Music.h"
#include "content/sound/MusicVoices.h"
#include "content/sound/SoundBank.h"
#include "engine/audio/AudioClip.h"

namespace content::sound {

namespace {

using dsp::Buffer;
using dsp::Rng;
using namespace music;

// Adds a block into the piece at `at`, wrapping around the piece's end.
void place(Stereo& dst, const Stereo& src, long long at, float gain) {
    dsp::mixInto(dst.l, src.l, at, gain, true);
    dsp::mixInto(dst.r, src.r, at, gain, true);
}

// Adds a block's mono sum into a send, wrapping around the piece's end.
void placeMono(Buffer& dst, const Stereo& src, long long at, float gain) {
    const auto n = static_cast<long long>(dst.size());
    long long pos = ((at % n) + n) % n;
    std::size_t done = 0;
    const float g = 0.5f * gain;
    while (done < src.size()) {
        const auto count = std::min<std::size_t>(src.size() - done, static_cast<std::size_t>(n - pos));
        float* __restrict d = dst.data() + pos;
        const float* __restrict l = src.l.data() + done;
        const float* __restrict r = src.r.data() + done;
        for (std::size_t i = 0; i < count; ++i) d[i] += g * (l[i] + r[i]);
        done += count;
        pos = 0;
    }
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The MIDI note of a scale degree (any integer: 7 is the octave) above the song's root.
int degreeNote(const Song& s, int degree) {
    const int oct = floorDiv(degree, 7);
    return s.root + s.scale[static_cast<std::size_t>(degree - oct * 7)] + 12 * oct;
}

std::vector<int> chordTones(const Song& s, int chord) {
    std::vector<int> t = {degreeNote(s, chord), degreeNote(s, chord + 2), degreeNote(s, chord + 4)};
    if (s.sevenths) t.push_back(degreeNote(s, chord + 6));
    return t;
}

// A close voicing of the chord around `center`, moving as little as it can from `prev`.
std::vector<int> voice(const std::vector<int>& tones, const std::vector<int>& prev, int center) {
    std::vector<int> best;
    int bestCost = 1 << 30;
    const auto n = tones.size();
    for (std::size_t inv = 0; inv < n; ++inv) {
        std::vector<int> v;
        for (std::size_t k = 0; k < n; ++k) v.push_back(tones[(inv + k) % n] % 12);
        int base = v[0];
        while (base < center - 6) base += 12;
        while (base > center + 5) base -= 12;
        v[0] = base;
        for (std::size_t k = 1; k < n; ++k) {
            while (v[k] <= v[k - 1]) v[k] += 12;
        }
        int cost = 0;
        if (prev.size() == v.size())
            for (std::size_t k = 0; k < n; ++k) cost += std::abs(v[k] - prev[k]);
        else
            cost = std::abs(v[0] - center);
        if (cost < bestCost) {
            bestCost = cost;
            best = v;
        }
    }
    return best;
}

// The mix: peaks of each part before the master (drum samples are made at full scale).
constexpr float KICK_LEVEL = 0.62f;
constexpr float BACKBEAT_LEVEL = 0.42f;
constexpr float HAT_LEVEL = 0.16f;
constexpr float OPEN_HAT_LEVEL = 0.13f;
constexpr float PERC_LEVEL = 0.12f;
constexpr float CRASH_LEVEL = 0.2f;
constexpr float BASS_PEAK = 0.42f;
constexpr float PAD_PEAK = 0.24f;
constexpr float ARP_PEAK = 0.17f;
constexpr float LEAD_PEAK = 0.3f;
constexpr float MUSIC_PEAK =
    0.2f * 0.75f;  // of the finished clip: under the engine, with the effects' headroom
// ---------------------------------------------------------------- the piece

struct Piece {
    const Song& s;
    Rng rng;
    double step;      // samples per 16th
    long long total;  // samples of the whole loop
    int sections;
    std::vector<std::vector<int>> pads;  // voiced chords, one a bar
    std::vector<int> roots;              // bass roots, one a bar
    Stereo dry, music;                   // drums and melody / pads, bass and arpeggio (ducked by kicks)
    Buffer sendVerb, sendEcho;           // mono sends to the reverb and the echo
    std::vector<long long> kicks;

    explicit Piece(const Song& song)
        : s(song),
          rng(song.seed),
          step(R * 60.0 / song.bpm / 4.0),
          sections(static_cast<int>(song.form.size())) {
        total = std::llround(sections * 64 * step);
        dry = music = Stereo(static_cast<std::size_t>(total));
        sendVerb.assign(static_cast<std::size_t>(total), 0.0f);
        sendEcho.assign(static_cast<std::size_t>(total), 0.0f);
        std::vector<int> prev;
        for (int c : s.chords) {
            prev = voice(chordTones(s, c), prev, 62);
            pads.push_back(prev);
            int root = degreeNote(s, c);
            if (root > s.root + 7) root -= 12;
            roots.push_back(root);
        }
    }
    long long at(double steps) const { return std::llround(steps * step); }
    double sec(double steps) const { return steps * step / R; }
    std::size_t blockSize() const { return static_cast<std::size_t>(at(64) + 2 * R); }  // with its tail
    long long sectionStart(int i) const { return at(64.0 * i); }
    double swingAt(int st) const { return (st % 2 == 1) ? s.swing : 0.0; }
};

float hitVel(char c) {
    return c == 'x' ? 1.0f : c == 'o' ? 0.55f : 0.0f;
}

// Drums of one section: `full` plays kick and backbeat, the last bar's are the fill's; `fillOnly`
// plays only the second half of the fill (into the groove).
Stereo drumBlock(Piece& p, const Kit& kit, bool full, bool fillOnly) {
    Stereo b(p.blockSize());
    for (int bar = 0; bar < 4; ++bar) {
        const bool fill = bar == 3;
        for (int st = 0; st < 16; ++st) {
            const double pos = bar * 16 + st + p.swingAt(st);
            const auto s0 = p.at(pos) + static_cast<long long>(p.rng.gauss() * 0.0015 * R * p.s.swing);
            auto hit = [&](const Buffer& smp, float vel, float pan) {
                if (vel <= 0) return;
                const float v = vel * (0.92f + 0.08f * p.rng.bipolar());
                const Pan g(pan);
                const auto from = static_cast<std::size_t>(std::max(0LL, s0));
                for (std::size_t i = 0; i < smp.size(); ++i)
                    b.add2(from + i, v * g.l * smp[i], v * g.r * smp[i]);
            };
            if (full || (fillOnly && fill && st >= 8)) {
                hit(kit.kick,
                    KICK_LEVEL * hitVel((fill ? p.s.fillKick : p.s.kick)[static_cast<std::size_t>(st)]),
                    0.0f);
                hit(kit.backbeat,
                    BACKBEAT_LEVEL *
                        hitVel((fill ? p.s.fillBackbeat : p.s.backbeat)[static_cast<std::size_t>(st)]),
                    0.05f);
            }
            const float accent = st % 4 == 0 ? 1.0f : st % 2 == 0 ? 0.75f : 0.55f;
            hit(kit.hat, HAT_LEVEL * accent * hitVel(p.s.hats[static_cast<std::size_t>(st)]), 0.3f);
            hit(kit.openHat, OPEN_HAT_LEVEL * hitVel(p.s.openHats[static_cast<std::size_t>(st)]), 0.25f);
            hit(kit.perc, PERC_LEVEL * hitVel(p.s.perc[static_cast<std::size_t>(st)]), -0.35f);
        }
    }
    return b;
}

Stereo padBlock(Piece& p) {
    Stereo b(p.blockSize());
    for (int bar = 0; bar < 4; ++bar) {
        const auto& chord = p.pads[static_cast<std::size_t>(bar)];
        if (p.s.pad == PadSound::Keys) {
            // Stabs on the beat and its offbeats, as a funk keyboard plays.
            for (int note : chord)
                for (int st : {0, 6, 10})
                    keysNote(b, p.at(bar * 16 + st + p.swingAt(st)),
                             static_cast<float>(p.sec(st == 0 ? 3 : 2)), note, 0.22f);
        } else {
            padChord(b, p.at(bar * 16), static_cast<float>(p.sec(16) * 0.97), chord, 0.16f, p.s);
        }
    }
    b.normalize(PAD_PEAK);
    return b;
}

Stereo bassBlock(Piece& p) {
    Stereo b(p.blockSize());
    struct N {
        int step, len, rel;
        bool accent, slide;
    };
    // The acid line: one seeded bar, the same rhythm over every chord.
    std::vector<N> acid;
    {
        Rng r(p.s.seed ^ 0xAC1D);
        static constexpr int kRel[] = {0, 0, 0, 12, 7, 10, 0, 3};
        for (int st = 0; st < 16; ++st)
            if (st == 0 || r.chance(0.72f))
                acid.push_back({st, 1, kRel[r.below(8)], r.chance(0.3f), st > 0 && r.chance(0.2f)});
    }
    for (int bar = 0; bar < 4; ++bar) {
        const int root = p.roots[static_cast<std::size_t>(bar)];
        std::vector<N> notes;
        switch (p.s.bass) {
            case Bass::Octaves:
                for (int st = 0; st < 16; st += 2)
                    notes.push_back({st, 2, (st / 2) % 2 ? 12 : 0, false, false});
                break;
            case Bass::Pulse:
                for (int st = 0; st < 16; st += 2) notes.push_back({st, 2, 0, st % 8 == 0, false});
                break;
            case Bass::Offbeat:
                for (int st = 2; st < 16; st += 4) notes.push_back({st, 2, st == 14 ? 12 : 0, false, false});
                break;
            case Bass::Rolling:
                for (int st = 0; st < 16; ++st)
                    notes.push_back({st, 1, st % 4 == 3 ? 12 : 0, st % 4 == 0, false});
                break;
            case Bass::Reese:
                notes = {{0, 10, 0, false, false}, {10, 6, bar % 2 ? 7 : 0, false, true}};
                break;
            case Bass::Funk:
                notes = {{0, 2, 0, true, false},  {3, 1, 12, false, false},  {6, 2, 7, false, false},
                         {8, 2, 0, true, false},  {10, 1, 10, false, false}, {11, 2, 12, false, true},
                         {14, 2, 7, false, false}};
                break;
            case Bass::Acid:
                notes = acid;
                break;
            case Bass::HalfTime:
                notes = {{0, 7, 0, false, false}, {10, 6, 0, false, false}};
                break;
        }
        int prevNote = -1;
        for (const N& n : notes) {
            const int note = root + n.rel;
            const float gate = p.s.bass == Bass::Reese || p.s.bass == Bass::HalfTime ? 1.0f : 0.8f;
            bassNote(b, p.at(bar * 16 + n.step + p.swingAt(n.step)), static_cast<float>(p.sec(n.len) * gate),
                     note, n.accent ? 0.42f : 0.34f, n.accent,
                     n.slide && prevNote > 0 ? static_cast<float>(prevNote) : 0.0f, p.s);
            prevNote = note;
        }
    }
    b.normalize(BASS_PEAK);
    return b;
}

Stereo arpBlock(Piece& p) {
    Stereo b(p.blockSize());
    if (p.s.arp == Arp::Off) return b;
    static constexpr int kUp[] = {0, 1, 2, 3, 4, 5, 4, 3};
    static constexpr int kUpDown[] = {0, 1, 2, 3, 4, 3, 2, 1};
    static constexpr int kClassic[] = {0, 2, 3, 2, 1, 2, 3, 2};
    const int* pattern = p.s.arp == Arp::Up ? kUp : p.s.arp == Arp::UpDown ? kUpDown : kClassic;
    const bool eighths = p.s.bpm < 100 || p.s.bpm > 160;
    for (int bar = 0; bar < 4; ++bar) {
        std::vector<int> tones = p.pads[static_cast<std::size_t>(bar)];
        const std::size_t n = tones.size();
        for (std::size_t k = 0; k < n; ++k) tones.push_back(tones[k] + 12);
        for (int st = 0, i = 0; st < 16; st += eighths ? 2 : 1, ++i) {
            const int note = tones[static_cast<std::size_t>(pattern[i % 8]) % tones.size()] + 12;
            pluckNote(b, p.at(bar * 16 + st + p.swingAt(st)), static_cast<float>(p.sec(eighths ? 1.6 : 0.8)),
                      note, i % 4 == 0 ? 0.16f : 0.12f, i % 2 ? 0.4f : -0.4f);
        }
    }
    b.normalize(ARP_PEAK);
    return b;
}

// A melody of four bars: chord tones on strong beats, steps between, an arch to the third bar and
// a resolution at the end. `answer` keeps the call's rhythm and first bar and answers the rest.
struct Note {
    int step, len, note;
};

std::vector<Note> melody(Piece& p, bool answer, const std::vector<Note>* call) {
    static const std::vector<std::vector<std::pair<int, int>>> kRhythms = {
        {{0, 6}, {8, 8}},                                            // sparse
        {{0, 4}, {6, 2}, {8, 8}},                                    //
        {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},                   // middle
        {{0, 2}, {2, 2}, {4, 4}, {10, 2}, {12, 4}},                  //
        {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},  // busy
        {{0, 1}, {2, 1}, {3, 3}, {6, 2}, {8, 1}, {10, 2}, {12, 3}},  //
    };
    Rng r(p.s.seed ^ (answer ? 0xA2u : 0xA1u));
    std::vector<int> pool;  // scale notes across the melody's range
    for (int d = -14; d < 28; ++d) {
        const int m = degreeNote(p.s, d);
        if (m >= p.s.leadOctave - 7 && m <= p.s.leadOctave + 12) pool.push_back(m);
    }
    auto nearestIn = [&](int target, const std::vector<int>& allowedPcs) {
        int best = pool.front(), bd = 1 << 20;
        for (int m : pool) {
            bool ok = allowedPcs.empty();
            for (int pc : allowedPcs) ok = ok || ((m - pc) % 12 + 12) % 12 == 0;
            if (ok && std::abs(m - target) < bd) {
                bd = std::abs(m - target);
                best = m;
            }
        }
        return best;
    };
    const int band = std::clamp(static_cast<int>(p.s.leadDensity * 6.0f), 0, 5);
    std::vector<Note> out;
    int cur = p.s.leadOctave;
    for (int bar = 0; bar < 4; ++bar) {
        if (answer && call && bar == 0) {
            for (const Note& n : *call)
                if (n.step < 16) out.push_back(n);
            cur = out.empty() ? cur : out.back().note;
            continue;
        }
        const auto& rhythm = kRhythms[static_cast<std::size_t>(std::clamp(band - 1 + r.below(3), 0, 5))];
        std::vector<int> chordPcs;
        for (int t : p.pads[static_cast<std::size_t>(bar)]) chordPcs.push_back(t % 12);
        const int arch = bar == 2 ? 5 : bar == 1 ? 3 : 0;
        for (std::size_t k = 0; k < rhythm.size(); ++k) {
            const auto [st, len] = rhythm[k];
            const bool last = bar == 3 && k + 1 == rhythm.size();
            int note;
            if (last) {
                note = nearestIn(cur, {chordPcs[0], chordPcs[answer ? 0 : 1]});
            } else if (st % 4 == 0) {
                note = nearestIn(p.s.leadOctave + arch + r.below(5) - 2, chordPcs);
            } else {
                const auto it = std::find(pool.begin(), pool.end(), nearestIn(cur, {}));
                auto idx = static_cast<int>(it - pool.begin()) + (r.chance(0.5f) ? 1 : -1) * (1 + r.below(2));
                idx = std::clamp(idx, 0, static_cast<int>(pool.size()) - 1);
                note = pool[static_cast<std::size_t>(idx)];
            }
            out.push_back({bar * 16 + st, len, note});
            cur = note;
        }
    }
    return out;
}

Stereo leadBlock(Piece& p, const std::vector<Note>& notes) {
    Stereo b(p.blockSize());
    int prev = -1;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const Note& n = notes[k];
        // Synth leads glide between tied notes; struck ones (bell, sine) do not.
        const bool glides =
            p.s.lead == LeadSound::Saw || p.s.lead == LeadSound::Square || p.s.lead == LeadSound::Supersaw;
        const bool legato = glides && k > 0 && notes[k - 1].step + notes[k - 1].len >= n.step;
        leadNote(b, p.at(n.step + p.swingAt(n.step)), static_cast<float>(p.sec(n.len) * 0.92), n.note,
                 legato ? prev : -1, 0.2f, p.s);
        prev = n.note;
    }
    b.normalize(LEAD_PEAK);
    return b;
}

// Kick-keyed ducking of the pads and bass: down in 4 ms, back over 180 ms.
constexpr int DUCK_ATTACK = static_cast<int>(0.004 * R);
const Buffer& duckCurve() {
    static const Buffer curve = [] {
        const int rel = static_cast<int>(0.18 * R);
        Buffer c(static_cast<std::size_t>(DUCK_ATTACK + 3 * rel));
        for (int i = 0; i < DUCK_ATTACK + 3 * rel; ++i) {
            const int k = i - DUCK_ATTACK;
            c[static_cast<std::size_t>(i)] =
                k < 0 ? 1.0f - 0.55f * static_cast<float>(i) / static_cast<float>(DUCK_ATTACK)
                      : 1.0f - 0.55f * std::exp(-static_cast<float>(k) / static_cast<float>(rel));
        }
        return c;
    }();
    return curve;
}

// The gain of the ducked parts at every sample, from the kicks' times (sorted, around the loop).
template <class F>
void forEachDuckGain(const Piece& p, F&& fn) {
    const Buffer& c = duckCurve();
    const auto len = static_cast<long long>(c.size());
    std::vector<long long> k = p.kicks;
    std::sort(k.begin(), k.end());
    if (k.empty()) {
        for (long long n = 0; n < p.total; ++n) fn(static_cast<std::size_t>(n), 1.0f);
        return;
    }
    std::size_t next = 0;
    long long last = k.back() - p.total;
    for (long long n = 0; n < p.total; ++n) {
        while (next < k.size() && k[next] <= n) last = k[next++];
        const long long nextAt = next < k.size() ? k[next] : k.front() + p.total;
        float g = 1.0f;
        const long long d1 = n - last + DUCK_ATTACK;
        if (d1 < len) g = c[static_cast<std::size_t>(d1)];
        const long long d2 = nextAt - n;
        if (d2 <= DUCK_ATTACK) g = std::min(g, c[static_cast<std::size_t>(DUCK_ATTACK - d2)]);
        fn(static_cast<std::size_t>(n), g);
    }
}

// ---------------------------------------------------------------- effects

// A ping-pong echo of a dotted eighth, darkening as it repeats.
void echo(Piece& p, Stereo& out) {
    const auto d = static_cast<std::size_t>(p.at(3));
    Buffer bl(d, 0.0f), br(d, 0.0f);
    dsp::OnePole dl, dr;
    dl.setHz(3500, R);
    dr.setHz(3500, R);
    std::size_t w = 0;
    const auto n = static_cast<std::size_t>(p.total);
    const std::size_t warm = std::min(n, static_cast<std::size_t>(6 * R));
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const std::size_t from = pass == 0 ? n - warm : 0;
        for (std::size_t i = from; i < n; ++i) {
            const float yl = bl[w], yr = br[w];
            bl[w] = p.sendEcho[i] + dr.lp(yr) * 0.42f;
            br[w] = dl.lp(yl) * 0.42f;
            if (pass == 1) {
                out.l[i] += yl;
                out.r[i] += yr;
            }
            if (++w == d) w = 0;
        }
    }
}

// A small feedback-delay-network reverb (four lines, Hadamard mixing, damped), run at half the
// rate: its tails are dark anyway, and it costs half as much.
void reverb(Piece& p, Stereo& out) {
    static constexpr int kLens[4] = {565, 677, 816, 986};  // at R / 2: 35 to 62 ms
    std::array<Buffer, 4> lines;
    std::array<std::size_t, 4> w{};
    std::array<dsp::OnePole, 4> damp;
    for (std::size_t k = 0; k < 4; ++k) {
        lines[k].assign(static_cast<std::size_t>(kLens[k]), 0.0f);
        damp[k].setHz(4200, R / 2);
    }
    const float fb = 0.83f;
    const auto n = static_cast<std::size_t>(p.total) & ~std::size_t{1};
    const std::size_t warm = std::min(n, static_cast<std::size_t>(5 * R)) & ~std::size_t{1};
    dsp::OnePole inHp;
    inHp.setHz(250, R / 2);
    float prevL = 0, prevR = 0;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const std::size_t from = pass == 0 ? n - warm : 0;
        for (std::size_t i = from; i < n; i += 2) {
            float y[4];
            for (std::size_t k = 0; k < 4; ++k) y[k] = lines[k][w[k]];
            const float h[4] = {y[0] + y[1] + y[2] + y[3], y[0] - y[1] + y[2] - y[3],
                                y[0] + y[1] - y[2] - y[3], y[0] - y[1] - y[2] + y[3]};
            const float in = inHp.hp(0.5f * (p.sendVerb[i] + p.sendVerb[i + 1]));
            for (std::size_t k = 0; k < 4; ++k) {
                lines[k][w[k]] = damp[k].lp(in + fb * 0.5f * h[k]);
                if (++w[k] == lines[k].size()) w[k] = 0;
            }
            const float l = 0.5f * (y[0] + y[2]), r = 0.5f * (y[1] + y[3]);
            if (pass == 1) {
                out.l[i] += 0.5f * (prevL + l);
                out.r[i] += 0.5f * (prevR + r);
                out.l[i + 1] += l;
                out.r[i + 1] += r;
            }
            prevL = l;
            prevR = r;
        }
    }
}

}  // namespace

std::shared_ptr<engine::AudioClip> makeMusic(int piece) {
    const Song& s = SONGS[std::clamp(piece, 0, MUSIC_COUNT - 1)];
    const dsp::FlushDenormals ftz;
    Piece p(s);
    const Kit kit = makeKit(s, p.rng);
    const auto melodyA = melody(p, false, nullptr);
    const auto melodyB = melody(p, true, &melodyA);

    auto forSections = [&](auto&& pred, auto&& fn) {
        for (int i = 0; i < p.sections; ++i)
            if (pred(s.form[static_cast<std::size_t>(i)], i)) fn(i);
    };
    const auto hasDrums = [](char c) { return c == 'A' || c == 'B' || c == 'C'; };
    // Drums: the groove, the intro's hats with a fill into the groove, the break's rest.
    {
        Stereo groove = drumBlock(p, kit, true, false);
        Stereo light = drumBlock(p, kit, false, true);
        Stereo crash(kit.crash.size());
        const Pan cp(-0.2f);
        for (std::size_t i = 0; i < kit.crash.size(); ++i)
            crash.add2(i, CRASH_LEVEL * cp.l * kit.crash[i], CRASH_LEVEL * cp.r * kit.crash[i]);
        forSections([&](char, int) { return true; },
                    [&](int i) {
                        const char c = s.form[static_cast<std::size_t>(i)];
                        const char prev = s.form[static_cast<std::size_t>((i + p.sections - 1) % p.sections)];
                        if (hasDrums(c)) {
                            place(p.dry, groove, p.sectionStart(i), 1.0f);
                            if (prev != c) place(p.dry, crash, p.sectionStart(i), 1.0f);
                            placeMono(p.sendVerb, groove, p.sectionStart(i), 0.12f * s.reverb);
                            for (int bar = 0; bar < 4; ++bar)
                                for (int st = 0; st < 16; ++st)
                                    if ((bar == 3 ? s.fillKick : s.kick)[static_cast<std::size_t>(st)] == 'x')
                                        p.kicks.push_back(p.sectionStart(i) + p.at(bar * 16 + st));
                        } else {
                            place(p.dry, light, p.sectionStart(i), c == 'R' ? 0.7f : 1.0f);
                        }
                    });
    }
    // Pads and keys everywhere; bass with the drums; the arpeggio in all but the intro's start.
    {
        Stereo pad = padBlock(p);
        forSections([](char, int) { return true; },
                    [&](int i) {
                        const char c = s.form[static_cast<std::size_t>(i)];
                        const float g = c == 'I' || c == 'R' ? 1.15f : 0.9f;
                        place(p.music, pad, p.sectionStart(i), g);
                        placeMono(p.sendVerb, pad, p.sectionStart(i), 0.5f * s.reverb);
                    });
    }
    {
        Stereo bass = bassBlock(p);
        forSections([&](char c, int) { return hasDrums(c); },
                    [&](int i) { place(p.music, bass, p.sectionStart(i), 1.0f); });
    }
    if (s.arp != Arp::Off) {
        Stereo arp = arpBlock(p);
        forSections([](char, int) { return true; },
                    [&](int i) {
                        const char c = s.form[static_cast<std::size_t>(i)];
                        const float g = c == 'I' ? 0.6f : c == 'B' || c == 'C' ? 0.75f : 1.0f;
                        place(p.music, arp, p.sectionStart(i), g);
                        placeMono(p.sendEcho, arp, p.sectionStart(i), 0.6f * s.delay * g);
                        placeMono(p.sendVerb, arp, p.sectionStart(i), 0.3f * s.reverb * g);
                    });
    }
    // The melody: its call in B, its answer in C; softly in the break.
    {
        Stereo call = leadBlock(p, melodyA);
        Stereo answer = leadBlock(p, melodyB);
        forSections([](char c, int) { return c == 'B' || c == 'C' || c == 'R'; },
                    [&](int i) {
                        const char c = s.form[static_cast<std::size_t>(i)];
                        const Stereo& m = c == 'C' ? answer : call;
                        const float g = c == 'R' ? 0.5f : 1.0f;
                        place(p.dry, m, p.sectionStart(i), g);
                        placeMono(p.sendEcho, m, p.sectionStart(i), s.delay * g);
                        placeMono(p.sendVerb, m, p.sectionStart(i), 0.4f * s.reverb * g);
                    });
    }
    // A riser of noise into the groove at the end of the intro and the break.
    forSections([](char c, int) { return c == 'I' || c == 'R'; },
                [&](int i) {
                    const long long from = p.sectionStart(i) + p.at(48), len = p.at(16);
                    dsp::Svf f;
                    for (long long k = 0; k < len; ++k) {
                        const float u = static_cast<float>(k) / static_cast<float>(len);
                        if ((k & 15) == 0) f.set(400.0f + 7000.0f * u * u, 1.5f, R);
                        const float v = 0.1f * u * u * f.bp(p.rng.bipolar());
                        const auto j = static_cast<std::size_t>((from + k) % p.total);
                        p.dry.l[j] += v;
                        p.dry.r[j] += v;
                    }
                });

    // Mix: dry + ducked music + echoes + reverb, then a gentle master saturation (the loudest
    // peak meets softClip(1.1)) and the level of the music clips.
    Stereo& out = p.dry;
    forEachDuckGain(p, [&](std::size_t i, float g) {
        out.l[i] += g * p.music.l[i];
        out.r[i] += g * p.music.r[i];
    });
    p.music = Stereo();
    echo(p, out);
    reverb(p, out);
    const float pk = std::max(dsp::peakOf(out.l), dsp::peakOf(out.r));
    const float pre = pk > 0 ? 1.1f / pk : 1.0f;
    const float post = MUSIC_PEAK / dsp::softClip(1.1f) * 32767.0f;
    // Start at the quietest instant of the first 20 ms (a loop played from silence starts without a
    // click); the shift of the beat by so little is not heard.
    std::size_t start = 0;
    for (std::size_t i = 1; i < std::min<std::size_t>(out.size(), R / 50); ++i)
        if (std::fabs(out.l[i]) + std::fabs(out.r[i]) < std::fabs(out.l[start]) + std::fabs(out.r[start]))
            start = i;
    std::vector<std::int16_t> pcm(out.size() * 2);
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::size_t i = (k + start) % out.size();
        pcm[2 * k] = static_cast<std::int16_t>(std::lrint(dsp::softClip(out.l[i] * pre) * post));
        pcm[2 * k + 1] = static_cast<std::int16_t>(std::lrint(dsp::softClip(out.r[i] * pre) * post));
    }
    return engine::AudioClip::fromInt16(piece == 0 ? "music/menu1" : "music/" + std::to_string(piece),
                                        std::move(pcm), 2, R);
}

}  // namespace content::sound
