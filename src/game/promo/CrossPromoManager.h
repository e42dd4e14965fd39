#pragma once
// CrossPromoManager: the game's side of the promotion of sibling games. It configures and starts
// AServices, picks the ad to show at each place under per-ad display limits kept in the preference
// store, reports displays and clicks to analytics, and reads other remote values.
//
// For the menu:
// - main dialog: GetMainCrossObject(); when it gives an object, show
//   GetTextureAndIncreaseDisplayCount() (or its texture file, textureFile()); a press calls
//   MainCrossDialogPressed().
// - exit dialog: GetExitTiles() says what each of the two tiles shows (a texture or nothing) and
//   opens; a press on tile 0 or 1 calls ExitTilePressed(tile).
// - icon: GetIconCrossObject().
// Until the service is ready every query gives nothing.
//
// Persisted per ad (preference store, key = prefix + adId):
//   "displayCount"     decimal count of displays in the current day or in total   (absent: 0)
//   "startOfaNewDay"   64-bit date-time (WallClock.h) when the day of displays began (absent: now)
//   "timeForNextCross" 64-bit date-time of the earliest next display       (absent: now - 1 minute)

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Texture.h"
#include "engine/routine/Routine.h"
#include "game/services/SingleComponent.h"
#include "game/services/WallClock.h"

namespace game {

// An image the game carries for an ad id, so that ad needs no download.
struct IdTexturePair {
    std::string adId;
    std::shared_ptr<engine::Texture> adTexture;
};

// What the menu receives for one ad.
class CrossObject {
  public:
    std::string adId;
    std::string name;  // the promoted game's name
    std::string link;  // https address opened on a press
    int adDelay = 0;   // minutes before the ad may be shown again
    std::shared_ptr<engine::Texture> texture;

    // Records one display (count, start of the day, next display time, "display_cross") and
    // gives the texture.
    std::shared_ptr<engine::Texture> GetTextureAndIncreaseDisplayCount() const;
    const std::shared_ptr<engine::Texture>& GetTexture() const { return texture; }
    void SetTexture(std::shared_ptr<engine::Texture> t) { texture = std::move(t); }
    // The image file behind the texture, for a renderer that loads files itself; empty without one.
    std::string textureFile() const { return texture ? texture->sourcePath : std::string(); }
};

// One tile of the exit dialog: the texture to show (may be empty) and the address a press opens.
struct PromoTile {
    std::shared_ptr<engine::Texture> texture;
    std::string link;
};

class CrossPromoManager : public SingleComponent<CrossPromoManager> {
  public:
    static constexpr std::string_view DISPLAY_COUNT_KEY = "displayCount";
    static constexpr std::string_view START_OF_A_NEW_DAY_KEY = "startOfaNewDay";
    static constexpr std::string_view TIME_FOR_NEXT_CROSS_KEY = "timeForNextCross";

    // Set on the component (defaults from the settings, read at creation).
    bool LogDebug = false;
    int firebaseRemoteExpireHour = 5;
    int firebaseRemoteExpireMinute = 0;
    std::string appBundleIdAndroid;  // the game's own package id (setting promo.appBundleId)
    std::string appBundleIdIOS;
    // Carried images (setting promo.carriedImages: {"adId": "file.png"} under assets/promo).
    std::vector<IdTexturePair> hardCachedAds;

    static inline std::string appBundleId;
    static inline bool AServicesInitialized = false;

    // Link and id of the ad last chosen by GetCrossObject.
    std::string mainCrossLink;
    std::string mainCrossAdId;

    std::string_view typeName() const override { return "CrossPromoManager"; }
    void awake() override;
    void start() override;
    void fixedUpdate() override;

    static bool IsInitialized() { return AServicesInitialized; }
    // The service knows that nothing will be shown in this run (AServicesHandler::HasNothingToShow):
    // no source, a failed fetch, or a list that came to nothing.
    bool HasNothingToShow() const;

    std::optional<CrossObject> GetMainCrossObject() { return GetCrossObject("main"); }
    std::optional<CrossObject> GetInterstitialCrossObject() { return GetCrossObject("interstitial"); }
    // The first image ad for the location that its display limits allow, or nothing.
    std::optional<CrossObject> GetCrossObject(std::string_view location);
    // Every image ad for "exit", in list order; limits are not consulted, nothing is counted.
    std::vector<CrossObject> GetExitCrossObjects() const;
    // The last ready ad for "icon", of any type, or nothing.
    std::optional<CrossObject> GetIconCrossObject() const;

    const std::string& GetMainCrossLink() const { return mainCrossLink; }
    // Opens mainCrossLink and reports "cross_clicked".
    void MainCrossClicked();
    // The main dialog's press: MainCrossClicked(), or the Dravik store page when no link is set.
    void MainCrossDialogPressed();
    // The exit dialog's two tiles: tile 0 shows the first exit ad when there is one and opens its
    // link, else the Hulma store page; tile 1 shows the second exit ad only when there are exactly
    // two, and opens the second ad's link when there are at least two, else the Skelt store page.
    std::array<PromoTile, 2> GetExitTiles() const;
    void ExitTilePressed(int tile);

    bool CanShowMainCross(const std::string& adId, int maxDisplayCount, bool repeat) const;
    static int GetDisplayCount(const std::string& adId);
    static void ResetDisplayCount(const std::string& adId);
    static void IncreaseDisplayCount(const std::string& adId);
    static WallTime GetStartOfANewDay(const std::string& adId);
    static void SetStartOfANewDay(const std::string& adId, WallTime t);
    static WallTime GetTimeForNextCross(const std::string& adId);
    // Sets the next display time to now + minutes.
    static void IncreaseTimeForNextCross(const std::string& adId, int minutes);

    // The remote value as text; nothing when empty or unreadable.
    std::optional<std::string> GetRemoteValue(std::string_view key) const;
    // The remote value as a boolean ("true", "1", "yes", "on", ... in any case); false otherwise.
    bool GetRemoteValueBool(std::string_view key) const;
    static bool CheckAppInstalled(const std::string& packageId);

    // Store pages of the sibling games (settings store.<game>).
    static void OpenGameNimbo();
    static void OpenGameCorvel();
    static void OpenGameLumo();
    static void OpenGameDravik();
    static void OpenGameTarvo();
    static void OpenGameHulma();
    static void OpenGameSkelt();
    // Opens an https address in the browser or store; anything else is refused with a log line.
    static bool OpenLink(const std::string& url);

  private:
    engine::Routine reportInitialised();
    void loadCarriedImages();
    std::shared_ptr<engine::Texture> textureFor(const std::string& adId,
                                                const std::shared_ptr<engine::Texture>& own) const;
    template <class... Args>
    void Log(fmt::format_string<Args...> f, Args&&... args) const;
};

}  // namespace game
