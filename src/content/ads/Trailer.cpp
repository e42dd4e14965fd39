#include "content/ads/Trailer.h"

#include <string>

#include "content/sound/Music.h"
#include "game/ads/LocalAdService.h"
#include "game/race/Globals.h"

namespace content {

void registerTrailer() {
    game::LocalAdService::Trailer t;
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i)
        t.carPictures.push_back("car_preview_" + std::to_string(i));
    for (const char* level : {"japan", "suburb", "desert", "forest"}) {
        t.levelPictures.push_back(std::string("level_preview_") + level);
        t.levelNameKeys.push_back(std::string("label_level_") + level);
    }
    t.titleKey = "label_menu_title";
    t.taglineKeys = {"label_video_tagline_1", "label_video_tagline_2", "label_video_tagline_3"};
    // A race track (made on first use, the moment a video opens), from its first groove: the
    // intro's four quiet bars would take half the video.
    constexpr int PIECE = 3;
    t.musicClip = "music/" + std::to_string(PIECE);
    const sound::music::Song& song = sound::music::SONGS[PIECE];
    if (!song.form.empty() && song.form.front() == 'I') t.musicStartSeconds = 4 * 4 * 60.0 / song.bpm;
    game::LocalAdService::instance().setTrailer(std::move(t));
}

}  // namespace content
