/*
 * Turns a request left with the local provider into an open panel of scores or achievements.
 * update() takes the request, open() swaps panels and fills the rows, and backPressed() closes the
 * panel; both report open_ to the owner through notify(). Rows are filled only on opening, so a
 * score reported meanwhile appears at the next opening. With a provider other than
 * LocalGameServices nothing opens.
 */
#include "game/gameservices/ServiceScreens.h"

#include <ctime>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/gameservices/GPGSManager.h"
#include "game/race/Globals.h"
#include "game/race/RaceReplay.h"  // whether an entry's replay verifies

namespace game {

namespace {

// A widget the scene left unset is skipped, here and in setText, so the fill methods need no
// checks of their own.
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setText(engine::UILabel* l, std::string_view text) {
    if (l) l->setText(text);
}

// The cast gives nullptr both when there is no provider and when it is of another type, so callers
// need one check for both.
LocalGameServices* localProvider() {
    return dynamic_cast<LocalGameServices*>(GPGSManager::Instance().services());
}

// The search goes on behind the inserted value, so a value that itself contains "%1" cannot make
// the loop run forever. "%1 points" with "500" becomes "500 points".
std::string replaced(const std::string& text, std::string_view value) {
    std::string out = text;
    for (auto p = out.find("%1"); p != std::string::npos; p = out.find("%1", p + value.size()))
        out.replace(p, 2, value);
    return out;
}

std::string carName(int car) {
    // Valid cars are 0 to CAR_COUNT - 1; the -1 of older scores shows as "-".
    if (car < 0 || car >= Globals::CAR_COUNT) return "-";
    return engine::Localization::get("label_car_" + std::to_string(car));
}

std::string levelName(std::string level) {
    if (level.empty()) return "-";
    // Text keys use lower case: "JAPAN" looks up "label_level_japan". The cast to unsigned char is
    // needed because std::tolower is undefined for negative values other than EOF.
    for (char& c : level) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return engine::Localization::get("label_level_" + level);
}

}  // namespace

std::string_view ServiceScreens::screenName(Screen s) {
    switch (s) {
        case Screen::Leaderboard:
            return "leaderboard";
        case Screen::Achievements:
            return "achievements";
        case Screen::None:
            break;
    }
    return "";
}

std::string ServiceScreens::formatDay(long long secondsSince1970) {
    if (secondsSince1970 <= 0) return "-";
    const auto t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&t, &local);
    // A date with a four-digit year takes 10 characters and the closing zero, which fits in 16.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

void ServiceScreens::awake() {
    registerHandler("backPressed", [this] { backPressed(); });
}

void ServiceScreens::start() {
    show(leaderboardPanel, false);
    show(achievementsPanel, false);
}

void ServiceScreens::update() {
    LocalGameServices* local = localProvider();
    if (!local) return;
    const std::string request = local->takeScreenRequest();
    if (request.empty()) return;
    // Any request other than "leaderboard" opens the achievements.
    open(request == "leaderboard" ? Screen::Leaderboard : Screen::Achievements);
}

engine::GameObject* ServiceScreens::openPanel() const {
    switch (open_) {
        case Screen::Leaderboard:
            return leaderboardPanel;
        case Screen::Achievements:
            return achievementsPanel;
        case Screen::None:
            break;
    }
    return nullptr;
}

// Opening the screen that is already open fills it afresh and notifies the owner again.
void ServiceScreens::open(Screen screen) {
    LocalGameServices* local = localProvider();
    if (!local || screen == Screen::None) return;
    // Must come before open_ changes, since openPanel() picks the panel by open_; afterwards it
    // would hide the new one and leave the old one visible.
    show(openPanel(), false);
    open_ = screen;
    if (screen == Screen::Leaderboard)
        fillLeaderboard(*local);
    else
        fillAchievements(*local);
    show(openPanel(), true);
    spdlog::info("game services: the {} screen is open", screenName(screen));
    notify();
}

void ServiceScreens::backPressed() {
    // With nothing open, Back does nothing and the owner is not notified.
    if (open_ == Screen::None) return;
    show(openPanel(), false);
    open_ = Screen::None;
    notify();
}

void ServiceScreens::notify() {
    if (onChanged) onChanged(open_);
}

void ServiceScreens::fillLeaderboard(const LocalGameServices& local) {
    scores_ = local.topScores(GPGSManager::Instance().defaultLeaderBoardID, SCORE_ROWS);
    // The first row is the best score there is; it stands out.
    highlighted_ = scores_.empty() ? -1 : 0;
    show(noScoresLabel, scores_.empty());
    // Goes through every row widget, not just the scores, so rows left from a longer list
    // disappear. With 3 scores, rows 0 to 2 are filled and rows 3 to 9 hidden.
    for (std::size_t i = 0; i < scoreRows.size(); ++i) {
        const ScoreRow& r = scoreRows[i];
        const bool used = i < scores_.size();
        show(r.row, used);
        if (!used) continue;
        const LeaderboardEntry& e = scores_[i];
        setText(r.rank, std::to_string(i + 1));
        // A score whose replay does not verify (missing, damaged, edited, another score) is marked.
        setText(r.score,
                std::to_string(e.score) + (RaceReplay::scoreReplayVerifies(e.replay, e.score) ? "" : " ?"));
        setText(r.car, carName(e.car));
        setText(r.level, levelName(e.level));
        setText(r.date, formatDay(e.at));
        show(r.highlight, static_cast<int>(i) == highlighted_);
    }
}

void ServiceScreens::fillAchievements(const LocalGameServices& local) {
    const std::string& pattern = engine::Localization::get("label_ach_score");
    // Row i belongs to threshold i; the shorter of the two arrays ends the loop.
    for (std::size_t i = 0; i < trophyRows.size() && i < GPGSManager::SCORE_THRESHOLDS.size(); ++i) {
        const TrophyRow& r = trophyRows[i];
        const int threshold = GPGSManager::SCORE_THRESHOLDS[i];
        // A time of 0 means locked, and this one value decides the state text, the date and both
        // icons, so they cannot disagree.
        const long long at = local.unlockedAt(GPGSManager::achievementIdFor(threshold));
        setText(r.name, replaced(pattern, std::to_string(threshold)));
        setText(r.state, engine::Localization::get(at ? "label_unlocked" : "label_locked"));
        setText(r.date, at ? formatDay(at) : std::string());
        show(r.lockIcon, at == 0);
        show(r.unlockedIcon, at != 0);
    }
}

}  // namespace game
