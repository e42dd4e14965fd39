#pragma once
// The promotion list of the remote configuration: `Ads` holds one field "ads", a list of `Ad`
// records (field names are the JSON keys). `AdMedia` wraps one record with its run-time state.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Texture.h"

namespace game::AServices {

struct Ad {
    bool enabledAndroid = false;
    bool enabledIOS = false;
    std::string location;  // "main", "interstitial", "exit" or "icon"
    std::string sourceMediaAndroid;
    std::string sourceMediaIOS;
    std::string localFile;  // cache file name; used only when isPlainCacheFileName holds
    std::string linkAndroid;
    std::string linkIOS;
    int adDelay = 0;         // minutes between displays
    int adDisplayCount = 0;  // displays allowed, per day when adRepeatEachDay, else in total
    bool adRepeatEachDay = false;
    std::string adId;
    std::string adType;  // only "image" ads get a texture
    std::string appName;
    std::string appBundleIdAndroid;
    std::string appBundleIdIOS;
};

struct Ads {
    std::vector<Ad> ads;
};

// Caps on what the remote list may hold. Records past them are dropped with a log line.
inline constexpr std::size_t MAX_ADS_TEXT_BYTES = 1u << 20;
inline constexpr std::size_t MAX_ADS = 256;
inline constexpr std::size_t MAX_FIELD_CHARS = 2048;
inline constexpr std::size_t MAX_CACHE_NAME_CHARS = 128;

// Parses the text of the remote value "ads". False (logged) when it is not a JSON object with an
// "ads" list; then the service never becomes ready. Within the list, a record that is not an object,
// has a field of the wrong type, a text over MAX_FIELD_CHARS or a number outside 0..2^31-1 is
// skipped with a log line; missing fields keep their defaults.
bool parseAds(std::string_view text, Ads& out);

// A name that may be used as a file in the cache folder: not empty, at most MAX_CACHE_NAME_CHARS,
// no '/' or '\\', no leading dot (which also rules out "." and ".."), no "..", no control characters
// (C0, DEL and the C1 range U+0080..U+009F, which terminals may read as escapes) and no
// bidirectional overrides or isolates (U+202A..U+202E, U+2066..U+2069), which make a name read
// differently in a log than it is.
bool isPlainCacheFileName(std::string_view name);

class AdMedia {
  public:
    AdMedia() = default;
    explicit AdMedia(Ad ad) : mAd(std::move(ad)) {}

    // Empty text, 0 or false when there is no record.
    bool IsEnabled() const { return mAd && mAd->enabledAndroid; }
    std::string GetLocation() const { return mAd ? mAd->location : std::string(); }
    std::string GetSourceMedia() const { return mAd ? mAd->sourceMediaAndroid : std::string(); }
    std::string GetLocalFile() const { return mAd ? mAd->localFile : std::string(); }
    std::string GetLink() const { return mAd ? mAd->linkAndroid : std::string(); }
    int GetAdDelay() const { return mAd ? mAd->adDelay : 0; }
    int GetAdDisplayCount() const { return mAd ? mAd->adDisplayCount : 0; }
    bool GetAdRepeatEachDay() const { return mAd && mAd->adRepeatEachDay; }
    std::string GetAdId() const { return mAd ? mAd->adId : std::string(); }
    std::string GetAdType() const { return mAd ? mAd->adType : std::string(); }
    std::string GetAppName() const { return mAd ? mAd->appName : std::string(); }
    std::string GetAppBundleId() const { return mAd ? mAd->appBundleIdAndroid : std::string(); }
    const std::shared_ptr<engine::Texture>& GetTexture() const { return mTexture; }
    void SetTexture(std::shared_ptr<engine::Texture> texture) { mTexture = std::move(texture); }
    const std::string& GetFileNameAccessible() const { return mFileNameAccessible; }
    void SetFileNameAccessible(std::string path) { mFileNameAccessible = std::move(path); }

    std::optional<Ad> mAd;
    std::shared_ptr<engine::Texture> mTexture;
    std::string mFileNameAccessible;
};

}  // namespace game::AServices
