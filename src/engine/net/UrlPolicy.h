#pragma once
// Which addresses the game may fetch. https to any host; plain http only to 127.0.0.1 and only
// when the caller allows it (the setting net.allowLoopbackHttp, for tests). Every redirect target
// is held to the same rule.

#include <string>
#include <string_view>

namespace engine::net {

struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets or port
};

// Splits scheme and host. False for text that is not an absolute address with a host, or that
// holds spaces or control characters.
bool parseUrl(std::string_view url, ParsedUrl& out);

// Empty when the address may be fetched; otherwise the reason it may not.
std::string checkFetchUrl(std::string_view url, bool allowLoopbackHttp);

// True for an address that may be handed to the browser or store: https only.
bool isOpenableLink(std::string_view url);

}  // namespace engine::net
