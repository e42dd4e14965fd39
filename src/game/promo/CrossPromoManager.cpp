/*
 * Chooses which promotion to show at each place, enforces display limits per ad and opens the
 * links behind clicks. awake gathers the settings and carried images that start passes to
 * AServicesHandler; later requests read the handler's current ad list. GetCrossObject picks an ad
 * and remembers its link for MainCrossClicked, but a display counts only once
 * GetTextureAndIncreaseDisplayCount is called on the result. Counts and times live in PrefStore
 * under a prefix plus the ad id, and CanShowMainCross judges by them. Remote links and store pages
 * alike go through OpenLink.
 */
#include "game/promo/CrossPromoManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/Png.h"
#include "engine/net/UrlPolicy.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
#include "game/promo/AServicesHandler.h"
#include "game/services/Analytics.h"
#include "game/services/Services.h"

namespace game {

using AServices::AServicesHandler;

namespace {

std::string key(std::string_view prefix, const std::string& adId) {
    return std::string(prefix) + adId;
}

// Gives nothing for a missing value and for text that is not a number from start to end: "12x"
// stops the parser early and is refused. The callers then supply their own default.
std::optional<WallTime> readTime(std::string_view prefix, const std::string& adId) {
    const std::string text = engine::PrefStore::instance().getString(key(prefix, adId));
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return fromDateTimeBinary(value);
}

void writeTime(std::string_view prefix, const std::string& adId, WallTime t) {
    engine::PrefStore::instance().setString(key(prefix, adId), std::to_string(toDateTimeBinary(t)));
}

// Without an analytics service the event is dropped silently, so callers need no check of their
// own.
void logEvent(std::string_view name, const EventParams& params) {
    if (Analytics* a = services::analytics()) a->logEvent(name, params);
}

// The longest delay honoured: later instants would not fit the clock. Ten years, in minutes.
constexpr int MAX_DELAY_MINUTES = 10 * 366 * 24 * 60;

void openStorePage(const char* game) {
    const std::string url = engine::Settings::instance().getString(std::string("store.") + game);
    if (url.empty()) {
        spdlog::warn("promo: no store page set for {} (store.{})", game, game);
        return;
    }
    CrossPromoManager::OpenLink(url);
}

// Hours are not wrapped into days and a negative time shows as zero: 3725 seconds give 01:02:05,
// 90000 seconds give 25:00:00.
std::string formatRemaining(std::chrono::seconds s) {
    const long long total = std::max<long long>(0, s.count());
    return fmt::format("{:02}:{:02}:{:02}", total / 3600, (total / 60) % 60, total % 60);
}

}  // namespace

// The text is formatted only when LogDebug is on, but the arguments are evaluated at the call
// either way, so they should stay cheap and free of side effects.
template <class... Args>
void CrossPromoManager::Log(fmt::format_string<Args...> f, Args&&... args) const {
    if (LogDebug)
        spdlog::info("(t:{:.2f}){}", engine::Time::unscaledTime(),
                     fmt::format(f, std::forward<Args>(args)...));
}

// ---------------------------------------------------------------- lifecycle

void CrossPromoManager::awake() {
    engine::Engine::get().dontDestroyOnLoad(gameObject());
    const auto& settings = engine::Settings::instance();
    // An id already set on the component wins over the setting. appBundleId must be filled here
    // because start passes it on as the package to leave out of promotion.
    if (appBundleIdAndroid.empty()) appBundleIdAndroid = settings.getString("promo.appBundleId");
    appBundleId = appBundleIdAndroid;
    // Images already assigned to the component replace the configured ones entirely; the two sets
    // are not merged.
    if (hardCachedAds.empty()) loadCarriedImages();

    registerHandler("MainCrossClicked", [this] { MainCrossClicked(); });
    registerHandler("MainCrossDialogPressed", [this] { MainCrossDialogPressed(); });
    registerHandler("ExitTilePressed", engine::HandlerParam::Int,
                    [this](const engine::HandlerArg& a) { ExitTilePressed(static_cast<int>(a.i)); });
}

// Fills hardCachedAds from a JSON object such as {"ad1": "ad1.png"}, with files taken from the
// promo asset folder. A bad entry is logged and skipped without affecting the others; no setting
// at all is normal and stays silent.
void CrossPromoManager::loadCarriedImages() {
    const std::string text = engine::Settings::instance().getString("promo.carriedImages");
    if (text.empty()) return;
    std::string why;
    const nlohmann::json doc = engine::parseOutsideJson(text, why);
    if (doc.is_discarded() || !doc.is_object()) {
        spdlog::warn("promo: promo.carriedImages is not a JSON object of ad id -> image file{}; ignored",
                     why.empty() ? "" : " (" + why + ")");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // The type test must come first, as get throws on a value that is not a string. The name
        // test keeps the path below inside the promo folder.
        if (!it.value().is_string() || !AServices::isPlainCacheFileName(it.value().get<std::string>())) {
            spdlog::warn("promo: carried image of {} is not a plain file name; ignored", it.key());
            continue;
        }
        const auto file = services::assetDir() / "promo" / it.value().get<std::string>();
        auto texture = std::make_shared<engine::Texture>();
        std::string error;
        if (!engine::loadPngFile(file, {}, *texture, error)) {
            spdlog::warn("promo: carried image of {} not loaded: {}", it.key(), error);
            continue;
        }
        hardCachedAds.push_back({it.key(), std::move(texture)});
    }
}

// Needs awake to have run: the ids of the carried images tell the service which downloads to skip.
// The config copies that list, so the local vector may go when this returns.
void CrossPromoManager::start() {
    std::vector<std::string> carried;
    for (const auto& pair : hardCachedAds) carried.push_back(pair.adId);
    AServices::AServicesConfig config;
    config
        .ExpireRemoteConfig(std::chrono::hours(firebaseRemoteExpireHour) +
                            std::chrono::minutes(firebaseRemoteExpireMinute))
        .ExcludeDownloadAdIds(&carried)
        .IgnoreAppBundleId(appBundleId);
    Log("................Initialize Aservices......");
    AServicesHandler::LogDebug = false;
    AServicesHandler::Instance()->Initialize(config, nullptr);
    // Initialize gets no callback here, so success is looked up later by this routine.
    startRoutine(reportInitialised());
}

// Looks once, three seconds after start. Ads that become ready later are still shown, but no init
// event is sent for them.
engine::Routine CrossPromoManager::reportInitialised() {
    co_await engine::waitSeconds(3.0);
    if (AServicesHandler::Instance()->IsAdsReady())
        logEvent("AServices_init", {{"game", appBundleId}});
    else
        Log("****** NOT INITIALIEZED YET *********");
}

bool CrossPromoManager::HasNothingToShow() const {
    return AServicesHandler::Instance()->HasNothingToShow();
}

void CrossPromoManager::fixedUpdate() {
    // Set once and not cleared here, so the handler is no longer asked after the first success.
    if (!AServicesInitialized && AServicesHandler::Instance()->IsAdsReady()) AServicesInitialized = true;
}

// ---------------------------------------------------------------- choosing ads

std::shared_ptr<engine::Texture> CrossPromoManager::textureFor(
    const std::string& adId, const std::shared_ptr<engine::Texture>& own) const {
    // The ad's own downloaded texture comes first, then the first carried image with the same id.
    // Carried ads depend on this fallback since their download is excluded. The result is null
    // when neither exists.
    std::shared_ptr<engine::Texture> texture = own;
    if (!texture) {
        for (const auto& pair : hardCachedAds)
            if (pair.adId == adId) {
                texture = pair.adTexture;
                break;
            }
    }
    // This changes the shared texture itself, so other holders of it see the clamped edges too.
    if (texture) texture->wrap = engine::Texture::Wrap::Clamp;
    return texture;
}

// Returns the first image ad, in remote-list order, that matches the location and passes its
// limits. Asking does not use up a display, so the same ad can be returned again until its display
// is counted.
std::optional<CrossObject> CrossPromoManager::GetCrossObject(std::string_view location) {
    Log("......GetCrossObject:{}", location);
    // Cleared before the early returns, so a click after a failed search cannot open the previous
    // ad; MainCrossDialogPressed then takes its store page instead.
    mainCrossLink.clear();
    mainCrossAdId.clear();
    AServicesHandler* service = AServicesHandler::Instance();
    if (!service->IsReady()) {
        Log("........Aservices Ads not ready");
        return std::nullopt;
    }
    if (service->AdList().empty()) {
        Log("........AdList.Count == 0");
        return std::nullopt;
    }
    for (const auto& ad : service->AdList()) {
        if (ad->GetLocation() != location || ad->GetAdType() != "image") continue;
        Log("****** AD DETAILS ******: adID:{} localFile:{} location:{} delay:{} displaycount:{} "
            "appBundleId:{}",
            ad->GetAdId(), ad->GetLocalFile(), ad->GetLocation(), ad->GetAdDelay(), ad->GetAdDisplayCount(),
            ad->GetAppBundleId());
        if (!CanShowMainCross(ad->GetAdId(), ad->GetAdDisplayCount(), ad->GetAdRepeatEachDay())) continue;
        CrossObject obj;
        obj.adId = ad->GetAdId();
        obj.name = ad->GetAppName();
        obj.link = ad->GetLink();
        obj.adDelay = ad->GetAdDelay();
        obj.texture = textureFor(obj.adId, ad->GetTexture());
        // Kept for the click handlers, which receive no ad of their own. A later search for
        // another location overwrites both values.
        mainCrossLink = obj.link;
        mainCrossAdId = obj.adId;
        return obj;
    }
    return std::nullopt;
}

// Exit ads are not subject to display counts or delays. Only name, link and texture are filled in,
// so these objects carry no id for counting.
std::vector<CrossObject> CrossPromoManager::GetExitCrossObjects() const {
    std::vector<CrossObject> out;
    AServicesHandler* service = AServicesHandler::Instance();
    if (!service->IsReady() || service->AdList().empty()) return out;
    for (const auto& ad : service->AdList()) {
        if (ad->GetLocation() != "exit" || ad->GetAdType() != "image") continue;
        CrossObject obj;
        obj.name = ad->GetAppName();
        obj.link = ad->GetLink();
        obj.texture = textureFor(ad->GetAdId(), ad->GetTexture());
        out.push_back(std::move(obj));
    }
    return out;
}

std::optional<CrossObject> CrossPromoManager::GetIconCrossObject() const {
    AServicesHandler* service = AServicesHandler::Instance();
    if (!service->IsReady() || service->AdList().empty()) return std::nullopt;
    std::optional<CrossObject> found;
    for (const auto& ad : service->AdList()) {
        if (ad->GetLocation() != "icon") continue;
        CrossObject obj;
        obj.name = ad->GetAppName();
        obj.link = ad->GetLink();
        obj.texture = textureFor(ad->GetAdId(), ad->GetTexture());
        // No break here: with several icon ads the last in the list wins. Neither the ad type nor
        // the display limits are checked, and the texture may be null.
        found = std::move(obj);
    }
    return found;
}

// Records one display and must be called once each time the ad is shown. The day start is written
// before the count leaves zero, so the 24-hour window opens with the first display. With a delay
// of 10, a first display at 12:00 makes the count 1 and blocks the ad until 12:10.
std::shared_ptr<engine::Texture> CrossObject::GetTextureAndIncreaseDisplayCount() const {
    if (CrossPromoManager::GetDisplayCount(adId) == 0) CrossPromoManager::SetStartOfANewDay(adId, wallNow());
    CrossPromoManager::IncreaseDisplayCount(adId);
    CrossPromoManager::IncreaseTimeForNextCross(adId, adDelay);
    if (AServicesHandler::Instance()->IsReady())
        logEvent("display_cross", {{"game", CrossPromoManager::appBundleId}, {"adId", adId}});
    return texture;
}

// ---------------------------------------------------------------- clicks

void CrossPromoManager::MainCrossClicked() {
    OpenLink(mainCrossLink);
    // The event counts clicks, whether or not a page could be opened.
    if (AServicesHandler::Instance()->IsReady()) logEvent("cross_clicked", {{"adId", mainCrossAdId}});
}

void CrossPromoManager::MainCrossDialogPressed() {
    if (mainCrossLink.empty())
        OpenGameDravik();
    else
        MainCrossClicked();
}

// Takes the first two exit ads in list order. A tile without an ad keeps an empty link, which
// ExitTilePressed answers with a store page.
std::array<PromoTile, 2> CrossPromoManager::GetExitTiles() const {
    const std::vector<CrossObject> exits = GetExitCrossObjects();
    std::array<PromoTile, 2> tiles;
    if (!exits.empty()) tiles[0] = {exits[0].texture, exits[0].link};
    if (exits.size() == 2) tiles[1].texture = exits[1].texture;
    if (exits.size() >= 2) tiles[1].link = exits[1].link;
    return tiles;
}

void CrossPromoManager::ExitTilePressed(int tile) {
    // Checked before the cast below, where -1 would become a huge index.
    if (tile != 0 && tile != 1) {
        spdlog::warn("promo: there is no exit tile {}", tile);
        return;
    }
    // Built anew on each press, so the link comes from the list as it is now. The local array must
    // outlive the reference taken from it.
    const auto tiles = GetExitTiles();
    const std::string& link = tiles[static_cast<std::size_t>(tile)].link;
    if (!link.empty())
        OpenLink(link);
    else if (tile == 0)
        OpenGameHulma();
    else
        OpenGameSkelt();
}

// True only when the platform reports that it opened the address. A refused link gives a notice
// and never reaches the platform or the clipboard.
bool CrossPromoManager::OpenLink(const std::string& url) {
    if (!engine::net::isOpenableLink(url)) {
        spdlog::warn("promo: not opening '{}': only https addresses are opened", url);
        engine::Notice::show(engine::Localization::get("notice_link_unavailable"));
        return false;
    }
    engine::Platform& platform = engine::Engine::get().platform();
    if (platform.openUrl(url)) return true;
    // No browser: the player gets the address to paste, on screen and on the clipboard.
    platform.setClipboardText(url);
    engine::Notice::show(engine::Localization::get("notice_no_browser"), url);
    spdlog::info("links: no browser for {}; the address is on the clipboard", url);
    return false;
}

void CrossPromoManager::OpenGameNimbo() {
    openStorePage("nimbo");
}
void CrossPromoManager::OpenGameCorvel() {
    openStorePage("corvel");
}
void CrossPromoManager::OpenGameLumo() {
    openStorePage("lumo");
}
void CrossPromoManager::OpenGameDravik() {
    openStorePage("dravik");
}
void CrossPromoManager::OpenGameTarvo() {
    openStorePage("tarvo");
}
void CrossPromoManager::OpenGameHulma() {
    openStorePage("hulma");
}
void CrossPromoManager::OpenGameSkelt() {
    openStorePage("skelt");
}

// ---------------------------------------------------------------- display limits

bool CrossPromoManager::CanShowMainCross(const std::string& adId, int maxDisplayCount, bool repeat) const {
    // Although const, this method can write to PrefStore, because an expired day is reset as part
    // of the question. The order matters: the reset has to come before the count is compared, or
    // an ad at its limit would stay blocked.
    AServicesHandler* service = AServicesHandler::Instance();
    if (!service->IsReady()) {
        Log("................CanShowMainCross : ADS NOT READY!! ");
        return false;
    }
    if (service->AdList().empty()) {
        Log("................CanShowMainCross : NO ADS FOUND!! ");
        return false;
    }
    const WallTime now = wallNow();
    // The window is 24 hours from the stored start, not a calendar day. With 3 of 3 displays used
    // since Monday 10:00, a check on Tuesday at 10:01 sets the count to 0 and the start to 10:01.
    // Without repeat the count is never reset here, so the limit is a lifetime total.
    if (repeat && now > GetStartOfANewDay(adId) + std::chrono::hours(24)) {
        ResetDisplayCount(adId);
        SetStartOfANewDay(adId, now);
    }
    // A limit of 0, the default for a record without the field, blocks the ad completely, since 0
    // >= 0.
    if (GetDisplayCount(adId) >= maxDisplayCount) {
        Log("................CanShowMainCross : MAX DISPLAY COUNT REACHED!! {}", maxDisplayCount);
        return false;
    }
    const WallTime next = GetTimeForNextCross(adId);
    if (now >= next) {
        Log("................CanShowMainCross? YES");
        return true;
    }
    Log("................CanShowMainCross : WE NEED {} MORE TIME",
        formatRemaining(std::chrono::duration_cast<std::chrono::seconds>(next - now)));
    return false;
}

// Missing, malformed, negative or overflowing text counts as no displays, so damaged data leads to
// a fresh count.
int CrossPromoManager::GetDisplayCount(const std::string& adId) {
    const std::string text = engine::PrefStore::instance().getString(key(DISPLAY_COUNT_KEY, adId));
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

// Leaves the time of the next display alone, so a delay still running outlasts the reset.
void CrossPromoManager::ResetDisplayCount(const std::string& adId) {
    engine::PrefStore::instance().setString(key(DISPLAY_COUNT_KEY, adId), "0");
}

void CrossPromoManager::IncreaseDisplayCount(const std::string& adId) {
    const int count = GetDisplayCount(adId);
    // Stops at the largest int: going past it would be undefined, and a negative count would be
    // read back as 0.
    const int next = count == INT32_MAX ? count : count + 1;
    engine::PrefStore::instance().setString(key(DISPLAY_COUNT_KEY, adId), std::to_string(next));
}

WallTime CrossPromoManager::GetStartOfANewDay(const std::string& adId) {
    // With no stored start the answer is the present moment, so CanShowMainCross sees no elapsed
    // day and resets nothing.
    return readTime(START_OF_A_NEW_DAY_KEY, adId).value_or(wallNow());
}

void CrossPromoManager::SetStartOfANewDay(const std::string& adId, WallTime t) {
    writeTime(START_OF_A_NEW_DAY_KEY, adId, t);
}

WallTime CrossPromoManager::GetTimeForNextCross(const std::string& adId) {
    // An ad without a stored time is due at once. The minute is needed because CanShowMainCross
    // reads its own clock first; a plain wallNow() here could lie slightly after that and refuse
    // the ad.
    return readTime(TIME_FOR_NEXT_CROSS_KEY, adId).value_or(wallNow() - std::chrono::minutes(1));
}

void CrossPromoManager::IncreaseTimeForNextCross(const std::string& adId, int minutes) {
    // Negative delays become 0. The new time counts from now and replaces the stored one, so
    // delays do not add up.
    const int clamped = std::clamp(minutes, 0, MAX_DELAY_MINUTES);
    writeTime(TIME_FOR_NEXT_CROSS_KEY, adId, wallNow() + std::chrono::minutes(clamped));
}

// ---------------------------------------------------------------- remote values

std::optional<std::string> CrossPromoManager::GetRemoteValue(std::string_view key) const {
    std::string value = AServicesHandler::Instance()->GetRemoteValue(key);
    // An empty value and a missing key look the same to callers.
    if (value.empty()) return std::nullopt;
    return value;
}

bool CrossPromoManager::GetRemoteValueBool(std::string_view key) const {
    std::string value = GetRemoteValue(key).value_or("");
    // Case is ignored but spaces are not trimmed: "YES" is true, " yes" is false, as is a missing
    // value. The unsigned char parameter matters because tolower is undefined for negative values
    // other than EOF.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "true" || value == "1" || value == "yes" || value == "y" || value == "t" || value == "on";
}

bool CrossPromoManager::CheckAppInstalled(const std::string& packageId) {
    return AServicesHandler::CheckAppInstalled(packageId);
}

}  // namespace game
