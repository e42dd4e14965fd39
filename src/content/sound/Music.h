#pragma once
// The music generator's vocabulary: what a piece is made of (tempo, key, chords, the style of each
// part, the form), as data. MusicSongs.cpp holds the eight pieces; MusicPlan.cpp draws a long,
// varied piece from each, and MusicSynth.cpp plays it into a stereo clip that loops after minutes.

#include <array>
#include <cstdint>
#include <string_view>

namespace content::sound::music {

// Scale steps in semitones from the root.
using Scale = std::array<int, 7>;
inline constexpr Scale MINOR = {0, 2, 3, 5, 7, 8, 10};
inline constexpr Scale DORIAN = {0, 2, 3, 5, 7, 9, 10};
inline constexpr Scale PHRYGIAN = {0, 1, 3, 5, 7, 8, 10};
inline constexpr Scale HARMONIC_MINOR = {0, 2, 3, 5, 7, 8, 11};

enum class Kick { Punchy, Boomy };                // a 909-like kick / a long 808-like one
enum class Backbeat { Snare, Clap, GatedSnare };  // what plays on 2 and 4
enum class Bass { Octaves, Pulse, Offbeat, Rolling, Reese, Funk, Acid, HalfTime };
enum class Arp { Up, UpDown, Classic, Off };  // Classic: 1 5 8 5 3 5 8 5
enum class PadSound { Saws, Supersaw, Keys, Strings };
enum class LeadSound { Saw, Square, Supersaw, Sine, Bell };

struct Song {
    std::string_view name;
    std::uint64_t seed;
    float bpm;
    int root;  // MIDI note of the key's root in the bass register
    Scale scale;
    std::array<int, 4> chords;  // scale degrees, one chord a bar
    bool sevenths;
    // Drum patterns of a bar, 16 steps: 'x' a hit, 'o' a softer hit, '.' nothing.
    std::string_view kick, backbeat, hats, openHats, perc;
    std::string_view fillKick, fillBackbeat;  // the last bar of a section
    Kick kickSound;
    Backbeat backbeatSound;
    Bass bass;
    Arp arp;
    PadSound pad;
    LeadSound lead;
    int leadOctave;     // MIDI note around which the melody moves
    float leadDensity;  // 0 sparse .. 1 busy
    float swing;        // delay of every second 16th, in 16ths
    float padCutoff;    // Hz
    float bassCutoff;   // Hz
    float reverb;       // send level 0..1
    float delay;        // send level 0..1 (lead and arpeggio)
    // Sections of four bars: I intro, A groove, B groove with the melody, C the melody's answer,
    // R a break without drums. The piece plays the intro once, then the rest again and again.
    std::string_view form;
};

// The eight pieces, by number: 0 the menu's, 1..7 the race tracks (MusicSongs.cpp).
extern const Song SONGS[8];

}  // namespace content::sound::music
