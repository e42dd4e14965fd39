#include "game/save/SaveProblemNotice.h"

#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"

namespace game {

namespace {

using Problem = engine::PrefStore::Problem;

// What the player was last told: None (nothing, or saved again) or the problem on screen.
Problem told = Problem::None;

std::string_view reasonKey(Problem p) {
    switch (p) {
        case Problem::Folder:
            return "save_reason_folder";
        case Problem::DiskFull:
            return "save_reason_full";
        case Problem::ReadOnly:
            return "save_reason_readonly";
        case Problem::Busy:
            return "save_reason_busy";
        case Problem::Disk:
            return "save_reason_disk";
        case Problem::None:
        case Problem::Other:
            break;
    }
    return "save_reason_other";
}

}  // namespace

void SaveProblemNotice::check() {
    const Problem now = engine::PrefStore::instance().problem();
    // A retry that fails for another reason is still the same spell of trouble: told once.
    if ((now == Problem::None) == (told == Problem::None)) return;
    if (!engine::Engine::get().find("NoticeBoard")) return;
    if (now != Problem::None) {
        spdlog::info("saves: telling the player that progress cannot be saved ({})", reasonKey(now));
        engine::Notice::show(engine::Localization::get("notice_cannot_save"),
                             engine::Localization::get(reasonKey(now)));
    } else {
        spdlog::info("saves: progress reaches the disk again");
        engine::Notice::show(engine::Localization::get("notice_saved_again"));
    }
    told = now;
}

void SaveProblemNotice::reset() {
    told = Problem::None;
}

}  // namespace game
