// The music generator's plan (MusicPlan.h): the long form, and for every section its drums,
// harmony, bass, arpeggio and melody, each varied by the section's number.

#include "content/sound/MusicPlan.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "content/sound/Dsp.h"

namespace content::sound::music {

namespace {

using dsp::Rng;

// Integer division that rounds down for negative a as well, where plain C++ division rounds
// towards zero: floorDiv(-1, 7) is -((1 + 6) / 7) = -1. b must be positive.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The MIDI note of a scale degree (any integer: 7 is the octave) above the song's root.
int degreeNote(const Song& s, int degree) {
    // Splits the degree into whole octaves and a step 0..6, so the scale index stays in range
    // below the root too. In MINOR, degree -1 gives octave -1 and step 6: root + 10 - 12, two
    // semitones under the root.
    const int oct = floorDiv(degree, 7);
    return s.root + s.scale[static_cast<std::size_t>(degree - oct * 7)] + 12 * oct;
}

// Stacks thirds within the scale by taking every second degree, so the chord's quality follows
// from the key. In MINOR, chord 0 gives 0, 3, 7 above the root, plus 10 with sevenths. The order
// root, third, fifth matters: melody() picks its closing note by index.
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
    // Tries each inversion, starting the chord from a different tone. On equal cost the strict
    // comparison below keeps the earlier one.
    for (std::size_t inv = 0; inv < n; ++inv) {
        std::vector<int> v;
        for (std::size_t k = 0; k < n; ++k) v.push_back(tones[(inv + k) % n] % 12);
        // Moves the lowest note into the twelve semitones center - 6 .. center + 5, which hold
        // each pitch class exactly once. The other notes then stack upwards from it. With center
        // 62, the classes 0, 4, 7 become 60, 64, 67.
        int base = v[0];
        while (base < center - 6) base += 12;
        while (base > center + 5) base -= 12;
        v[0] = base;
        for (std::size_t k = 1; k < n; ++k) {
            while (v[k] <= v[k - 1]) v[k] += 12;
        }
        int cost = 0;
        // The cost is the total movement in semitones, voice by voice. For the first chord prev is
        // empty, so the sizes differ and the distance of the lowest note from center decides
        // instead.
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

// Drum levels: peaks of each drum before the master (the samples are made at full scale).
constexpr float KICK_LEVEL = 0.62f;
constexpr float BACKBEAT_LEVEL = 0.42f;
constexpr float HAT_LEVEL = 0.16f;
constexpr float OPEN_HAT_LEVEL = 0.13f;
constexpr float PERC_LEVEL = 0.12f;
constexpr float CRASH_LEVEL = 0.2f;

// Any character other than 'x' and 'o' counts as a rest.
float hitVel(char c) {
    return c == 'x' ? 1.0f : c == 'o' ? 0.55f : 0.0f;
}

// A melody note: step and len in 16ths, step counted from the start of the four-bar section
// (0..63), and note a MIDI number.
struct Note {
    int step, len, note;
};

// The intro and the break answer false: they get no bass, and kick and backbeat only in the second
// half of their last bar.
bool hasDrums(char c) {
    return c == 'A' || c == 'B' || c == 'C';
}

// Turns one Song into its sections. The constructor prepares what all sections share, and the plan
// methods only read it and fill the Section they are given. The song is held by reference and must
// outlive the planner.
struct Planner {
    const Song& s;
    double step;                           // samples per 16th
    std::vector<std::vector<int>> chords;  // the progression's tones, one chord a bar
    std::vector<int> roots;                // bass roots, one a bar
    std::vector<Note> motif;               // the song's own call: its first bar opens every call

    // A 16th lasts a quarter of a beat: at 120 bpm that is 0.125 seconds' worth of samples. The
    // fields must be filled in this order, because melody() reads the chords.
    explicit Planner(const Song& song) : s(song), step(R * 60.0 / song.bpm / 4.0) {
        for (int c : s.chords) {
            chords.push_back(chordTones(s, c));
            int root = degreeNote(s, c);
            // Chord roots more than a fifth above the key's root drop an octave to keep the bass
            // line low: in MINOR, degree 5 lies at +8 and becomes -4, while degree 4 at +7 stays.
            if (root > s.root + 7) root -= 12;
            roots.push_back(root);
        }
        // The motif is still empty here, so melody() has no opening to copy and composes the first
        // bar as well. Later calls find it set and start with its first bar.
        motif = melody(0x5EED, false, nullptr, 0.0f);
    }
    // Converts a whole position at once instead of adding up rounded steps, so rounding errors do
    // not build up over a section.
    long long at(double steps) const { return std::llround(steps * step); }
    double sec(double steps) const { return steps * step / R; }
    // Only odd 16ths are late; beats and eighths stay on the grid.
    double swingAt(int st) const { return (st % 2 == 1) ? s.swing : 0.0; }

    // Chains the chords, each voiced to lie close to the one before. Only the first is placed by
    // center alone, so later chords can drift inside the window voice() allows.
    std::vector<std::vector<int>> voicings(int center) const {
        std::vector<std::vector<int>> out;
        std::vector<int> prev;
        for (const auto& c : chords) {
            prev = voice(c, prev, center);
            out.push_back(prev);
        }
        return out;
    }

    // A melody of four bars: chord tones on strong beats, steps between, an arch to the third bar and
    // a resolution at the end. `answer` keeps the call's first bar and answers the rest; a call
    // other than the song's own opens with the song's motif.
    std::vector<Note> melody(std::uint64_t seed, bool answer, const std::vector<Note>* call,
                             float busier) const {
        // Never destroyed: a piece may still be made on its thread while the statics go at exit.
        static const auto& kRhythms = *new std::vector<std::vector<std::pair<int, int>>>{
            {{0, 6}, {8, 8}},                                            // sparse
            {{0, 4}, {6, 2}, {8, 8}},                                    //
            {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},                   // middle
            {{0, 2}, {2, 2}, {4, 4}, {10, 2}, {12, 4}},                  //
            {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},  // busy
            {{0, 1}, {2, 1}, {3, 3}, {6, 2}, {8, 1}, {10, 2}, {12, 3}},  //
        };
        // The last term separates a call from an answer made with the same seed. The sequence
        // depends on the seeds alone, so adding or moving a draw changes every note after it.
        Rng r(s.seed ^ seed ^ (answer ? 0xA2u : 0xA1u));
        std::vector<int> pool;  // scale notes across the melody's range
        // The degrees reach from two octaves below the root to nearly four above, in rising order.
        // The song's leadOctave must lie within that reach: the code below takes pool.front() and
        // needs at least one note.
        for (int d = -14; d < 28; ++d) {
            const int m = degreeNote(s, d);
            if (m >= s.leadOctave - 7 && m <= s.leadOctave + 12) pool.push_back(m);
        }
        // An empty list of pitch classes allows every scale note. The pool rises, so of two
        // equally near notes the lower wins; if no note fits, the lowest of the pool is returned.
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
        // Density picks the middle of three neighbouring rhythms, and each bar draws one of them.
        // A density of 0.5 gives band 3, so rows 2 to 4; a negative busier moves towards the
        // sparse rows.
        const int band = std::clamp(static_cast<int>((s.leadDensity + busier) * 6.0f), 0, 5);
        std::vector<Note> out;
        int cur = s.leadOctave;
        // An answer repeats the first bar of the call it was given; anything else repeats the
        // motif's. Either way only notes before step 16 are copied, and the line goes on from the
        // last of them.
        const std::vector<Note>* opening = answer ? call : (motif.empty() ? nullptr : &motif);
        for (int bar = 0; bar < 4; ++bar) {
            if (opening && bar == 0) {
                for (const Note& n : *opening)
                    if (n.step < 16) out.push_back(n);
                cur = out.empty() ? cur : out.back().note;
                continue;
            }
            const auto& rhythm = kRhythms[static_cast<std::size_t>(std::clamp(band - 1 + r.below(3), 0, 5))];
            std::vector<int> chordPcs;
            for (int t : chords[static_cast<std::size_t>(bar)]) chordPcs.push_back(t % 12);
            // Semitones added to the target on strong beats: the line rises in the second bar,
            // peaks in the third and comes back down in the fourth.
            const int arch = bar == 2 ? 5 : bar == 1 ? 3 : 0;
            for (std::size_t k = 0; k < rhythm.size(); ++k) {
                const auto [st, len] = rhythm[k];
                const bool last = bar == 3 && k + 1 == rhythm.size();
                int note;
                if (last) {
                    // The final note settles on the chord's root in an answer, but on its third in
                    // a call, which leaves the call sounding open.
                    note = nearestIn(cur, {chordPcs[0], chordPcs[answer ? 0 : 1]});
                } else if (st % 4 == 0) {
                    // The draw spreads the target by -2..2 before it snaps to a chord tone. With
                    // leadOctave 72, the third bar aims at 75..79.
                    note = nearestIn(s.leadOctave + arch + r.below(5) - 2, chordPcs);
                } else {
                    // Off the beat the line moves one or two scale notes up or down from where it
                    // is. nearestIn() returns a member of the pool, so the search finds it, and
                    // the clamp holds the line at the edges of the range.
                    const auto it = std::find(pool.begin(), pool.end(), nearestIn(cur, {}));
                    auto idx =
                        static_cast<int>(it - pool.begin()) + (r.chance(0.5f) ? 1 : -1) * (1 + r.below(2));
                    idx = std::clamp(idx, 0, static_cast<int>(pool.size()) - 1);
                    note = pool[static_cast<std::size_t>(idx)];
                }
                out.push_back({bar * 16 + st, len, note});
                cur = note;
            }
        }
        return out;
    }

    // ------------------------------------------------------------ drums

    // The fill of the last bar: the song's own, a snare roll into the next section, or a broken
    // one of seeded extra hits.
    void fillPatterns(int variation, Rng& r, std::string& kick, std::string& backbeat) const {
        // All three fills start from the song's fill backbeat; two of them put the normal kick
        // pattern back. The patterns are written and read by step, so they need 16 characters.
        kick.assign(s.fillKick);
        backbeat.assign(s.fillBackbeat);
        switch (variation % 3) {
            case 1:
                kick.assign(s.kick);
                // Ends the bar with hits on all of its last four steps, alternating loud and soft:
                // x o x o.
                for (int st = 12; st < 16; ++st) backbeat[static_cast<std::size_t>(st)] = st % 2 ? 'o' : 'x';
                break;
            case 2:
                kick.assign(s.kick);
                for (int st = 8; st < 16; ++st)
                    if (r.chance(0.4f)) backbeat[static_cast<std::size_t>(st)] = r.chance(0.5f) ? 'x' : 'o';
                kick[14] = 'x';
                break;
            default:
                break;
        }
    }

    // Draws from the section's generator, which planBass() goes on using. A change in the number
    // of draws here therefore also alters the bass line's passing notes.
    void planDrums(Section& sec, Rng& r, char prevKind) const {
        const int v = sec.variation;
        const bool full = hasDrums(sec.kind);
        std::string fillKick, fillBack;
        fillPatterns(v, r, fillKick, fillBack);
        // Hats: as written; with soft 16ths between; or resting in the first bar.
        const int hatStyle = v % 4;
        const bool openHats = v % 3 != 2;
        // Only the break is softened; the intro's hats and percussion play at full level.
        const float light = full || sec.kind != 'R' ? 1.0f : 0.7f;  // the break's drums, softer
        for (int bar = 0; bar < 4; ++bar) {
            const bool fill = bar == 3;
            for (int st = 0; st < 16; ++st) {
                const auto i = static_cast<std::size_t>(st);
                const double pos = bar * 16 + st + swingAt(st);
                // One random shift per step, shared by the drums that fall on it, so layered hits
                // stay together. Its deviation is 0.3 ms, plus 1.5 ms times the swing. The maximum
                // keeps the section's first hit from landing before its start.
                const long long s0 = std::max(
                    0LL, at(pos) + static_cast<long long>(r.gauss() * (0.0015 * s.swing + 0.0003) * R));
                // Rests return before the velocity draw. A sounding hit is scaled by a random
                // factor between 0.84 and 1.
                auto hit = [&](int sample, float vel, float pan) {
                    if (vel <= 0) return;
                    const float g = light * vel * (0.92f + 0.08f * r.bipolar());
                    const Pan p(pan);
                    sec.drums.push_back({s0, sample, g * p.l, g * p.r});
                };
                // Sections without drums still get kick and backbeat from step 8 of their last
                // bar, as a lead into the next section. The hats and percussion below do not
                // depend on this test.
                if (full || (fill && st >= 8)) {
                    const char k = (fill ? fillKick : std::string(s.kick))[i];
                    hit(0, KICK_LEVEL * hitVel(k), 0.0f);
                    // Records loud kicks at their exact grid position, without the swing and
                    // random shift that the audible hit gets. Soft kicks and those of a drumless
                    // section's fill are left out.
                    if (full && k == 'x') sec.kicks.push_back(at(bar * 16 + st));
                    hit(1, BACKBEAT_LEVEL * hitVel((fill ? fillBack : std::string(s.backbeat))[i]), 0.05f);
                }
                const float accent = st % 4 == 0 ? 1.0f : st % 2 == 0 ? 0.75f : 0.55f;
                float hat = hitVel(s.hats[i]);
                // Fills the gaps of the written pattern with quiet hats; the accent lowers those
                // on odd 16ths further, to 0.55 * 0.3 = 0.165 of the hat level.
                if (hatStyle == 1 && hat == 0 && full) hat = 0.3f;
                if (hatStyle == 3 && bar == 0) hat = 0;
                hit(2, HAT_LEVEL * accent * hat, 0.3f);
                if (openHats) hit(3, OPEN_HAT_LEVEL * hitVel(s.openHats[i]), 0.25f);
                // Odd variations read the pattern four steps ahead, so a hit written on step 4
                // sounds on step 0.
                const auto pi = static_cast<std::size_t>((st + (v % 2) * 4) % 16);
                hit(4, PERC_LEVEL * hitVel(s.perc[pi]), -0.35f);
            }
        }
        // A crash marks the change to another kind of section, and otherwise every second time
        // this kind plays.
        if (full && (prevKind != sec.kind || v % 2 == 1)) {
            const Pan p(-0.2f);
            sec.drums.push_back({0, 5, CRASH_LEVEL * p.l, CRASH_LEVEL * p.r});
        }
        sec.drumVerb = full ? 0.12f * s.reverb : 0.0f;
    }

    // ------------------------------------------------------------ harmony

    void planPads(Section& sec) const {
        const int v = sec.variation;
        const auto chordsV = voicings(v % 2 ? 67 : 62);  // every other time a voicing higher up
        // Every third time a section with drums plays, the held chord gives way to two short hits
        // a bar. Keys have their own rhythm and are excluded.
        const bool stabs = v % 3 == 2 && s.pad != PadSound::Keys && hasDrums(sec.kind);
        // Packs two choices into 0..3: the low bit is the higher voicing, the next bit the stabs.
        // Variation 5 has both and gives 3.
        sec.padVariant = v % 2 + (stabs ? 2 : 0);
        for (int bar = 0; bar < 4; ++bar) {
            const auto& chord = chordsV[static_cast<std::size_t>(bar)];
            PadEvent e{};
            e.count = static_cast<int>(std::min<std::size_t>(chord.size(), 4));
            for (int k = 0; k < e.count; ++k)
                e.notes[static_cast<std::size_t>(k)] = chord[static_cast<std::size_t>(k)];
            if (s.pad == PadSound::Keys) {
                // Stabs on the beat and its offbeats, as a funk keyboard plays; another comping
                // every other time.
                static constexpr int kA[] = {0, 6, 10}, kB[] = {0, 3, 8, 11};
                const std::span<const int> pattern =
                    v % 2 ? std::span<const int>(kB) : std::span<const int>(kA);
                for (int st : pattern) {
                    PadEvent k = e;
                    k.at = at(bar * 16 + st + swingAt(st));
                    k.dur = static_cast<float>(sec_(st == 0 ? 3 : 2));
                    k.vel = 0.22f;
                    k.keys = true;
                    sec.pads.push_back(k);
                }
            } else if (stabs) {
                for (int st : {0, 8}) {
                    PadEvent k = e;
                    k.at = at(bar * 16 + st);
                    k.dur = static_cast<float>(sec_(6));
                    k.vel = 0.16f;
                    sec.pads.push_back(k);
                }
            } else {
                e.at = at(bar * 16);
                // Stops just short of the full bar, leaving a small gap before the next chord.
                e.dur = static_cast<float>(sec_(16) * 0.97);
                e.vel = 0.16f;
                sec.pads.push_back(e);
            }
        }
        sec.padGain = sec.kind == 'I' || sec.kind == 'R' ? 1.15f : 0.9f;
    }
    // Inside the plan methods the parameter named sec hides the method sec(), so they reach it
    // through this name.
    double sec_(double steps) const { return sec(steps); }

    void planBass(Section& sec, Rng& r) const {
        if (!hasDrums(sec.kind)) return;
        const int v = sec.variation;
        struct N {
            // rel is in semitones above the bar's bass root.
            int step, len, rel;
            bool accent, slide;
        };
        std::vector<N> acid;
        {
            // A generator of its own, seeded by v / 2, gives variations 0 and 1 the same line, 2
            // and 3 the next, and leaves r untouched. The first step always sounds, and half of
            // the entries in kRel are the root.
            Rng ar(s.seed ^ 0xAC1D ^ static_cast<std::uint64_t>(v / 2));  // a new acid line every other time
            static constexpr int kRel[] = {0, 0, 0, 12, 7, 10, 0, 3};
            for (int st = 0; st < 16; ++st)
                if (st == 0 || ar.chance(0.72f))
                    acid.push_back({st, 1, kRel[ar.below(8)], ar.chance(0.3f), st > 0 && ar.chance(0.2f)});
        }
        for (int bar = 0; bar < 4; ++bar) {
            const int root = roots[static_cast<std::size_t>(bar)];
            std::vector<N> notes;
            switch (s.bass) {
                case Bass::Octaves:
                    for (int st = 0; st < 16; st += 2)
                        notes.push_back({st, 2, (st / 2) % 2 ? 12 : 0, false, false});
                    break;
                case Bass::Pulse:
                    for (int st = 0; st < 16; st += 2) notes.push_back({st, 2, 0, st % 8 == 0, false});
                    break;
                case Bass::Offbeat:
                    for (int st = 2; st < 16; st += 4)
                        notes.push_back({st, 2, st == 14 ? 12 : 0, false, false});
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
            // Variations: the last note of a bar leaps (an octave, a fifth) into the next; or
            // the second and fourth bars go up an octave; seeded passing notes now and then.
            switch (v % 3) {
                // Only a last note on the root leaps: an octave in the first and third bars, a
                // fifth in the others.
                case 1:
                    if (!notes.empty() && notes.back().rel == 0) notes.back().rel = bar % 2 ? 7 : 12;
                    break;
                case 2:
                    // Notes already an octave up stay where they are, so the Octaves pattern 0, 12
                    // becomes 12, 12 and does not climb to 24.
                    if (bar % 2 == 1)
                        for (N& n : notes) n.rel += n.rel >= 12 ? 0 : 12;
                    break;
                default:
                    break;
            }
            // The passing note needs step 15 free. Of the patterns above, only an acid line that
            // rests there leaves room. It is ten semitones above the root or the same note an
            // octave lower.
            if (v > 0 && r.chance(0.35f) && !notes.empty() && notes.back().step < 15 &&
                notes.back().step + notes.back().len <= 15)
                notes.push_back({15, 1, r.chance(0.5f) ? -2 : 10, false, s.bass == Bass::Acid});
            // Starts afresh in each bar, so no slide crosses a bar line. The first note of a bar
            // has nothing to slide from and passes 0.
            int prevNote = -1;
            for (const N& n : notes) {
                const int note = root + n.rel;
                // Sustained basses fill their whole length so that notes join; the others stop at
                // 80 percent, which separates repeated notes.
                const float gate = s.bass == Bass::Reese || s.bass == Bass::HalfTime ? 1.0f : 0.8f;
                sec.bass.push_back({at(bar * 16 + n.step + swingAt(n.step)),
                                    static_cast<float>(sec_(n.len) * gate), note, n.accent ? 0.42f : 0.34f,
                                    n.accent, n.slide && prevNote > 0 ? static_cast<float>(prevNote) : 0.0f});
                prevNote = note;
            }
        }
    }

    void planArp(Section& sec) const {
        if (s.arp == Arp::Off) return;
        const int v = sec.variation;
        static constexpr int kUp[] = {0, 1, 2, 3, 4, 5, 4, 3};
        static constexpr int kUpDown[] = {0, 1, 2, 3, 4, 3, 2, 1};
        static constexpr int kClassic[] = {0, 2, 3, 2, 1, 2, 3, 2};
        static constexpr int kDown[] = {5, 4, 3, 2, 1, 0, 1, 2};
        static constexpr int kLeap[] = {0, 3, 1, 4, 2, 5, 3, 1};
        // The numbers index the chord's notes from the lowest up, continuing into the octave
        // above. For a triad in root position, kClassic reads 1 5 8 5 3 5 8 5.
        const int* base = s.arp == Arp::Up ? kUp : s.arp == Arp::UpDown ? kUpDown : kClassic;
        const int* pattern = v % 3 == 1 ? kDown : v % 3 == 2 ? kLeap : base;
        sec.arpVariant = v % 3;
        // Very slow and very fast songs play eighths instead of 16ths, so the eight-note pattern
        // runs once a bar instead of twice.
        const bool eighths = s.bpm < 100 || s.bpm > 160;
        const auto chordsV = voicings(62);
        for (int bar = 0; bar < 4; ++bar) {
            std::vector<int> tones = chordsV[static_cast<std::size_t>(bar)];
            const std::size_t n = tones.size();
            // Doubles the chord an octave up: a triad gives six notes, enough for the highest
            // index, 5, in the patterns. n is fixed beforehand because the vector grows in the
            // loop.
            for (std::size_t k = 0; k < n; ++k) tones.push_back(tones[k] + 12);
            for (int st = 0, i = 0; st < 16; st += eighths ? 2 : 1, ++i) {
                const int note = tones[static_cast<std::size_t>(pattern[i % 8]) % tones.size()] + 12;
                sec.arp.push_back({at(bar * 16 + st + swingAt(st)),
                                   static_cast<float>(sec_(eighths ? 1.6 : 0.8)), note,
                                   i % 4 == 0 ? 0.16f : 0.12f, i % 2 ? 0.4f : -0.4f});
            }
        }
        const char c = sec.kind;
        sec.arpGain = c == 'I' ? 0.6f : c == 'B' || c == 'C' ? 0.75f : 1.0f;
        // The notes are still planned; only the gain silences them.
        if (c == 'A' && v % 4 == 3) sec.arpGain = 0.0f;  // the groove alone, now and then
    }

    // Expects the notes in time order, since each looks back at the one before. With gliding
    // sounds, a note that starts as the last one ends carries that pitch: lengths {0, 3}, {3, 3}
    // tie, while {0, 4}, {6, 2} leave a gap. Otherwise -1 marks a fresh start.
    void planLead(Section& sec, const std::vector<Note>& notes, float gain) const {
        const bool glides =
            s.lead == LeadSound::Saw || s.lead == LeadSound::Square || s.lead == LeadSound::Supersaw;
        int prev = -1;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const Note& n = notes[k];
            // Synth leads glide between tied notes; struck ones (bell, sine) do not.
            const bool legato = glides && k > 0 && notes[k - 1].step + notes[k - 1].len >= n.step;
            sec.lead.push_back({at(n.step + swingAt(n.step)), static_cast<float>(sec_(n.len) * 0.92), n.note,
                                legato ? prev : -1});
            prev = n.note;
        }
        sec.leadGain = gain;
    }

    // The whole piece: the intro, then the song's form over and over, each section numbered by how
    // often its kind has played, until the piece is long enough; it ends on a groove, into the intro.
    std::vector<Section> plan() const {
        // The form's first letter is dropped, since the intro is added separately and plays once.
        // A form of one letter or none falls back to "AB".
        const std::string_view body = s.form.size() > 1 ? s.form.substr(1) : std::string_view("AB");
        const double sectionSeconds = sec(64);
        std::string form(1, 'I');
        // Appends sections until the total reaches PIECE_SECONDS. One section is 64 steps, so 8
        // seconds at 120 bpm.
        for (std::size_t k = 0; static_cast<double>(form.size()) * sectionSeconds < PIECE_SECONDS; ++k)
            form.push_back(body[k % body.size()]);
        // A piece that would stop on a break gets one more B, so the loop returns to the intro
        // from a groove.
        if (!hasDrums(form.back())) form.push_back('B');
        std::vector<Section> out(form.size());
        // Counts per letter how often each kind has played, indexed by the character itself; the
        // form must therefore use plain ASCII letters.
        std::array<int, 128> seen{};
        std::vector<Note> lastCall;
        for (std::size_t i = 0; i < form.size(); ++i) {
            Section& sec = out[i];
            sec.kind = form[i];
            sec.variation = seen[static_cast<unsigned char>(sec.kind)]++;
            // Mixes in the position, so two sections of the same kind do not share their random
            // details.
            sec.seed = s.seed * 0x9E3779B97F4A7C15ull + i * 0xD1B54A32D192ED03ull + 1;
            Rng r(sec.seed);
            // The index wraps, so the first section sees the last one as its predecessor, as it
            // does when the piece loops.
            planDrums(sec, r, form[(i + form.size() - 1) % form.size()]);
            planPads(sec);
            planBass(sec, r);
            planArp(sec);
            sec.riser = sec.kind == 'I' || sec.kind == 'R';
            const int v = sec.variation;
            switch (sec.kind) {
                case 'B':
                    // A new call each time, opening with the song's motif, busier as the piece goes on.
                    lastCall = v == 0 ? motif
                                      : melody(static_cast<std::uint64_t>(v) * 0x101, false, nullptr,
                                               0.12f * static_cast<float>(v % 3));
                    planLead(sec, lastCall, 1.0f);
                    break;
                // Answers the latest B, or the motif if none has played yet. lastCall stays as it
                // is, so a second C in a row answers the same call with a new seed.
                case 'C':
                    planLead(sec,
                             melody(static_cast<std::uint64_t>(v) * 0x202, true,
                                    lastCall.empty() ? &motif : &lastCall, 0.1f * static_cast<float>(v % 2)),
                             1.0f);
                    break;
                // Alternates between the bare motif and a thinner variation of it, at half the
                // lead's level.
                case 'R':
                    planLead(
                        sec,
                        v % 2 ? melody(static_cast<std::uint64_t>(v) * 0x303, false, nullptr, -0.15f) : motif,
                        0.5f);
                    break;
                // The first two grooves have no lead; from the third on, every second one does.
                case 'A':
                    // Later grooves carry a sparse counter-line.
                    if (v >= 2 && v % 2 == 0)
                        planLead(sec, melody(static_cast<std::uint64_t>(v) * 0x404, false, nullptr, -0.25f),
                                 0.55f);
                    break;
                default:
                    break;
            }
        }
        return out;
    }
};

}  // namespace

// Depends on nothing but the song, so the same song gives the same plan each time. The planner and
// its reference to the song last only for this call.
PiecePlan planPiece(const Song& song) {
    const Planner p(song);
    return {p.step, p.plan()};
}

}  // namespace content::sound::music
