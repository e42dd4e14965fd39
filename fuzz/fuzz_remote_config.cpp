// Remote configuration from a hostile server: the text parses into values or is refused with a
// reason, and the promotion list it may carry parses into ads or is refused; nothing crashes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/promo/Ad.h"
#include "game/services/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    game::LocalRemoteConfig::Values values;
    std::string error;
    if (!game::LocalRemoteConfig::parseValues(text, values, error) && error.empty()) __builtin_trap();
    // The promotion list, as the remote value "ads" delivers it and as the whole text.
    for (const auto& [key, value] : values) {
        game::AServices::Ads ads;
        if (key == "ads") (void)game::AServices::parseAds(value, ads);
    }
    game::AServices::Ads ads;
    if (game::AServices::parseAds(text, ads) && ads.ads.size() > game::AServices::MAX_ADS) __builtin_trap();
    return 0;
}
