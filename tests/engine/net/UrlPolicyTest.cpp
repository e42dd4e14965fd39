// Which addresses may be fetched and opened: the rule every request and every redirect meets.

#include <gtest/gtest.h>

#include "engine/net/UrlPolicy.h"

namespace {

using engine::net::checkFetchUrl;
using engine::net::isOpenableLink;

struct FetchCase {
    const char* url;
    bool allowLoopback;
    bool allowed;
};

TEST(UrlPolicy, FetchRuleTable) {
    const FetchCase cases[] = {
        {"https://cdn.example.com/a.png", false, true},
        {"HTTPS://cdn.example.com:8443/a.png?x=1", false, true},
        {"http://127.0.0.1:8080/a.png", true, true},
        {"http://127.0.0.1:8080/a.png", false, false},  // loopback http needs the setting
        {"http://localhost:8080/a.png", true, false},   // only the literal loopback address
        {"http://127.0.0.2/a.png", true, false},
        {"http://cdn.example.com/a.png", true, false},
        {"http://127.0.0.1@evil.example/a.png", true, false},  // credentials hiding the real host
        {"https://user@cdn.example.com/a.png", false, false},
        {"file:///etc/passwd", true, false},
        {"ftp://cdn.example.com/a.png", true, false},
        {"gopher://127.0.0.1/", true, false},
        {"//cdn.example.com/a.png", false, false},
        {"https:///nohost", false, false},
        {"https://cdn.example.com/a b.png", false, false},
        {"https://cdn.example.com/\r\nHost: x", false, false},
        {"", false, false},
        {"not an address", false, false},
    };
    // The address and switch are printed with the reason, since one address may appear in two rows
    // with opposite results.
    for (const FetchCase& c : cases)
        EXPECT_EQ(checkFetchUrl(c.url, c.allowLoopback).empty(), c.allowed)
            << c.url << " loopback=" << c.allowLoopback << ": " << checkFetchUrl(c.url, c.allowLoopback);
}

// There is no loopback switch here, so plain http is refused outright, as are other schemes and
// text with no scheme.
TEST(UrlPolicy, OnlyHttpsLinksAreOpened) {
    EXPECT_TRUE(isOpenableLink("https://store.example.com/app?id=com.example.game"));
    EXPECT_FALSE(isOpenableLink("http://store.example.com/app"));
    EXPECT_FALSE(isOpenableLink("file:///home/user/.bashrc"));
    EXPECT_FALSE(isOpenableLink("javascript:alert(1)"));
    EXPECT_FALSE(isOpenableLink("--help"));
    EXPECT_FALSE(isOpenableLink(""));
}

}  // namespace
