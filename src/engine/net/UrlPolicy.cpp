/*
 * Splits an address into scheme and host by hand and decides from those two parts whether it may
 * be fetched or opened. checkFetchUrl() and isOpenableLink() both judge the output of parseUrl(),
 * so text that it rejects is refused by both. Nothing here keeps state or touches the network.
 */
#include "engine/net/UrlPolicy.h"

#include <algorithm>
#include <cctype>

namespace engine::net {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool parseUrl(std::string_view url, ParsedUrl& out) {
    if (url.empty() || url.size() > 4096) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view scheme = url.substr(0, colon);
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    std::string_view rest = url.substr(colon + 3);
    // Without a '/', '?' or '#' find_first_of gives npos and substr keeps all of rest.
    // "Host:8443/a?b" is cut to "Host:8443" here, and the host ends as "host".
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Credentials before the host ("user@host") would let an address pretend to be another.
    if (rest.find('@') != std::string_view::npos) return false;
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = rest.substr(1, close - 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    if (host.empty()) return false;
    // out is written only after the last check, so a failed parse leaves it as it was.
    out.scheme = lower(scheme);
    out.host = lower(host);
    return true;
}

std::string checkFetchUrl(std::string_view url, bool allowLoopbackHttp) {
    // Tested before the full parse, so that a foreign scheme is named in the reason even when the
    // rest would not parse.
    if (const auto colon = url.find("://"); colon != std::string_view::npos) {
        const std::string scheme = lower(url.substr(0, colon));
        if (scheme != "http" && scheme != "https") return "scheme '" + scheme + "' is not allowed";
    }
    ParsedUrl p;
    if (!parseUrl(url, p)) return "not a valid address";
    if (p.scheme == "https") return {};
    if (p.scheme == "http") {
        if (!allowLoopbackHttp) return "plain http is not allowed";
        if (p.host != "127.0.0.1") return "plain http is allowed to 127.0.0.1 only";
        return {};
    }
    return "scheme '" + p.scheme + "' is not allowed";
}

bool isOpenableLink(std::string_view url) {
    ParsedUrl p;
    return parseUrl(url, p) && p.scheme == "https";
}

}  // namespace engine::net
