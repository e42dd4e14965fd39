/*
 * Turns the remote ad list from JSON text into Ad records and decides which names may become files
 * in the cache folder. parseAds caps the text size, parses it and hands each list element to
 * readAd, which calls one readField overload per key and stops at the first failure. A bad
 * document rejects the whole list, while a bad record costs only itself. The caller's list changes
 * only on success.
 */
#include "game/promo/Ad.h"

#include <cstdint>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace game::AServices {

namespace {

constexpr int MAX_NESTING = 16;

// Reads one field into target when present. False (with the reason) for a wrong type or a value
// out of range; a missing field leaves target as it was.
bool readField(const nlohmann::json& obj, const char* key, bool& target, std::string& why) {
    auto it = obj.find(key);
    // An explicit null counts as missing, so the default stays and the record is still accepted.
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_boolean()) {
        why = std::string(key) + " is not a boolean";
        return false;
    }
    target = it->get<bool>();
    return true;
}

bool readField(const nlohmann::json& obj, const char* key, int& target, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    // The library reports unsigned numbers as integers too, so this test must come first: 5 is
    // taken here, -1 reaches the next branch, and 1.5 falls through to the last message.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        // Compared in 64 bits before narrowing: 2147483648 is refused here, while the cast would
        // turn it into a negative int.
        if (v > std::uint64_t(INT32_MAX)) {
            why = std::string(key) + " is out of range";
            return false;
        }
        target = static_cast<int>(v);
        return true;
    }
    if (it->is_number_integer()) {  // signed: only negatives get here
        why = std::string(key) + " is negative";
        return false;
    }
    why = std::string(key) + " is not a whole number";
    return false;
}

bool readField(const nlohmann::json& obj, const char* key, std::string& target, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) {
        why = std::string(key) + " is not a text";
        return false;
    }
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > MAX_FIELD_CHARS) {
        why = std::string(key) + " is longer than " + std::to_string(MAX_FIELD_CHARS) + " characters";
        return false;
    }
    target = s;
    return true;
}

// The type of each member picks the overload. On failure ad may be half filled, so the caller must
// drop it; why then names the first bad field.
bool readAd(const nlohmann::json& obj, Ad& ad, std::string& why) {
    return readField(obj, "enabledAndroid", ad.enabledAndroid, why) &&
           readField(obj, "enabledIOS", ad.enabledIOS, why) && readField(obj, "location", ad.location, why) &&
           readField(obj, "sourceMediaAndroid", ad.sourceMediaAndroid, why) &&
           readField(obj, "sourceMediaIOS", ad.sourceMediaIOS, why) &&
           readField(obj, "localFile", ad.localFile, why) &&
           readField(obj, "linkAndroid", ad.linkAndroid, why) && readField(obj, "linkIOS", ad.linkIOS, why) &&
           readField(obj, "adDelay", ad.adDelay, why) &&
           readField(obj, "adDisplayCount", ad.adDisplayCount, why) &&
           readField(obj, "adRepeatEachDay", ad.adRepeatEachDay, why) &&
           readField(obj, "adId", ad.adId, why) && readField(obj, "adType", ad.adType, why) &&
           readField(obj, "appName", ad.appName, why) &&
           readField(obj, "appBundleIdAndroid", ad.appBundleIdAndroid, why) &&
           readField(obj, "appBundleIdIOS", ad.appBundleIdIOS, why);
}

}  // namespace

bool parseAds(std::string_view text, Ads& out) {
    if (text.size() > MAX_ADS_TEXT_BYTES) {
        spdlog::warn("promo: the ad list has {} bytes, over the cap of {}; ignored", text.size(),
                     MAX_ADS_TEXT_BYTES);
        return false;
    }
    std::string why;
    const nlohmann::json doc = engine::parseOutsideJson(text, why, MAX_NESTING);
    // A plain syntax error falls through to the next check and its general message; other reasons
    // are logged as given. The comparison depends on the parser's exact wording, but a mismatch
    // changes only the log line.
    if (doc.is_discarded() && !why.empty() && why != "is not valid JSON") {
        spdlog::warn("promo: the ad list {}; ignored", why);
        return false;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        spdlog::warn("promo: the ad list is not a JSON object; ignored");
        return false;
    }
    auto list = doc.find("ads");
    if (list == doc.end() || !list->is_array()) {
        spdlog::warn("promo: the ad list has no \"ads\" list; ignored");
        return false;
    }
    Ads parsed;
    std::size_t index = 0;
    for (const auto& element : *list) {
        // Accepted records alone count towards the cap, while index counts skipped ones too, so
        // the number in a log line is the zero-based place in the remote list.
        if (parsed.ads.size() == MAX_ADS) {
            spdlog::warn("promo: more than {} ads; the rest are ignored", MAX_ADS);
            break;
        }
        Ad ad;
        std::string why = "it is not an object";
        if (element.is_object() && readAd(element, ad, why))
            parsed.ads.push_back(std::move(ad));
        else
            spdlog::warn("promo: ad #{} skipped: {}", index, why);
        ++index;
    }
    out = std::move(parsed);
    return true;
}

bool isPlainCacheFileName(std::string_view name) {
    if (name.empty() || name.size() > MAX_CACHE_NAME_CHARS || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    // In UTF-8: C1 controls are C2 80..C2 9F; the bidirectional controls E2 80 AA..AE and E2 81 A6..A9.
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        // Bytes 80 to 9F also occur inside ordinary letters, so they count only after their lead
        // byte: C2 85 is refused, but C3 89 (a capital E with acute) passes.
        const auto b0 = static_cast<unsigned char>(name[i]);
        const auto b1 = static_cast<unsigned char>(name[i + 1]);
        if (b0 == 0xc2 && b1 >= 0x80 && b1 <= 0x9f) return false;
        // The third byte is read only if there is one. E2 80 AE is refused, E2 80 93 (an en dash)
        // passes.
        if (b0 != 0xe2 || i + 2 >= name.size()) continue;
        const auto b2 = static_cast<unsigned char>(name[i + 2]);
        if ((b1 == 0x80 && b2 >= 0xaa && b2 <= 0xae) || (b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9))
            return false;
    }
    return true;
}

}  // namespace game::AServices
