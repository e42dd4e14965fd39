#pragma once
// The music generator's plan (internal to content/sound): everything a piece plays, section by
// section, as events (hits and notes with their times), made at once and cheaply on the caller's
// thread. MusicSynth.cpp turns the plan into sound, part by part.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/sound/Music.h"
#include "content/sound/MusicVoices.h"  // R

namespace content::sound::music {

// The piece plays until it has lasted this long at least, then loops.
inline constexpr double PIECE_SECONDS = 200.0;

struct DrumHit {
    long long at;  // samples into the section
    int sample;    // index into Kit's samples (kick, backbeat, hat, openHat, perc, crash)
    float gl, gr;
};
struct PadEvent {
    long long at;
    float dur;
    std::array<int, 4> notes;
    int count;
    float vel;
    bool keys;
};
struct BassEvent {
    long long at;
    float dur;
    int note;
    float vel;
    bool accent;
    float slideFrom;
};
struct ArpEvent {
    long long at;
    float dur;
    int note;
    float vel, pan;
};
struct LeadEvent {
    long long at;
    float dur;
    int note, prev;
};

// What one section plays: its events, relative to its start, and the gains of its parts.
struct Section {
    char kind = 'A';
    int variation = 0;
    std::uint64_t seed = 0;
    std::vector<DrumHit> drums;
    float drumVerb = 0;
    std::vector<PadEvent> pads;
    int padVariant = 0;  // sections with the same variant play the same pads (made once)
    float padGain = 0;
    std::vector<BassEvent> bass;
    std::vector<ArpEvent> arp;
    int arpVariant = 0;  // likewise for the arpeggio
    float arpGain = 0;
    std::vector<LeadEvent> lead;
    float leadGain = 0;
    bool riser = false;
    std::vector<long long> kicks;  // where the kicks fall, for the ducking
};

// The whole piece: the intro, then the song's form over and over until PIECE_SECONDS, every
// section varied by how often its kind has played; it ends on a groove, into the intro.
struct PiecePlan {
    double step = 0;  // samples per 16th
    std::vector<Section> sections;
    long long at(double steps) const { return std::llround(steps * step); }
};
PiecePlan planPiece(const Song& song);

}  // namespace content::sound::music
