// 200 hostile cache file names through the real promotion path: the remote configuration, the ad
// list, downloads from a loopback server, image loads and the pruning of the cache. Nothing
// outside the cache folder may be written, read, followed or deleted, and the service still gets
// ready with the well-formed ads.

#include <sys/stat.h>  // mkfifo: a pipe planted in the cache
#include <unistd.h>    // symlink, link

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PromoFixture.h"
#include "engine/net/Png.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using game::AServices::AServicesHandler;
using json = nlohmann::json;

// A path as seen without following links: kind, link target and, for files, the bytes.
struct Entry {
    fs::file_type type = fs::file_type::not_found;
    std::string target;
    std::string bytes;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{kind " << static_cast<int>(e.type) << ", link '" << e.target << "', " << e.bytes.size()
        << " bytes}";
}

bool isUnder(const fs::path& p, const fs::path& root) {
    const auto [r, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

Entry look(const fs::path& p) {
    std::error_code ec;
    Entry e;
    e.type = fs::symlink_status(p, ec).type();
    if (e.type == fs::file_type::symlink) e.target = fs::read_symlink(p, ec).string();
    // The kernel's files (/proc/self/mem) are compared by kind only.
    const bool kernels = isUnder(p, "/proc") || isUnder(p, "/sys") || isUnder(p, "/dev");
    if (e.type == fs::file_type::regular && !kernels && fs::file_size(p, ec) < (1u << 20))
        e.bytes = nmtest::readFile(p);
    return e;
}

// Every entry under root (links not followed), by relative path; `skip` is left out.
std::map<std::string, Entry> snapshot(const fs::path& root, const fs::path& skip = {}) {
    std::map<std::string, Entry> all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        all[fs::relative(it->path(), root).string()] = look(it->path());
    }
    return all;
}

// Where a careless implementation might put a name: as it stands, cut at a NUL (as a C call sees
// it), and with backslashes read as separators. Only places outside the cache are returned.
std::vector<fs::path> escapeTargets(const fs::path& cache, const std::string& name) {
    std::vector<std::string> forms{name, name.substr(0, name.find('\0'))};
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    forms.push_back(slashed);
    std::vector<fs::path> out;
    for (const std::string& f : forms) {
        if (f.empty() || f.find('\0') != std::string::npos) continue;
        const fs::path p = (cache / f).lexically_normal();
        if (!isUnder(p, cache) || p == cache) out.push_back(p);
    }
    return out;
}

// Files the game itself keeps beside the cache (the preference store, the analytics log) and the
// test's remote configuration: these may change.
bool gamesOwn(const std::string& rel) {
    return rel.starts_with("prefs.sqlite3") || rel == "analytics.jsonl" || rel == "remote.json";
}

// Everything else beside the cache is as it was, and nothing new appeared there.
void expectBesideUnchanged(const std::map<std::string, Entry>& before,
                           const std::map<std::string, Entry>& after) {
    for (const auto& [rel, entry] : before)
        if (!gamesOwn(rel)) {
            EXPECT_EQ(after.count(rel) ? after.at(rel) : Entry{}, entry) << rel;
        }
    for (const auto& [rel, entry] : after) {
        EXPECT_TRUE(before.count(rel) || gamesOwn(rel)) << "new entry beside the cache: " << rel;
    }
}

class HostileCacheNames : public nmtest::PromoFixture {
  protected:
    void SetUp() override {
        PromoFixture::SetUp();
        tag_ = "nmx" + std::to_string(getpid());
        nmtest::writeFile(outside_ / "secret.png", nmtest::makePng(7, 5, 9));
        nmtest::writeFile(outside_ / "hard.png", nmtest::makePng(7, 5, 11));
        nmtest::writeFile(outside_ / "victim.txt", "must survive");
        nmtest::writeFile(outside_ / "tempvictim.txt", "must survive too");
        fs::create_directories(outside_ / "folder");
        nmtest::writeFile(outside_ / "folder" / "inside.txt", "deep");
        nmtest::writeFile(dataDir() / "victim.txt", "beside the cache");

        // Planted in the cache: links out of it, a pipe, a folder, a hard link to an outside file,
        // and a link where a download's temporary file goes.
        const fs::path c = cacheDir();
        fs::create_directories(c / "dir.png");
        nmtest::writeFile(c / "dir.png" / "kept.txt", "inside a planted folder");
        plant((outside_ / "secret.png").string(), c / "link_file.png");
        plant(outside_.path().string(), c / "link_dir");
        plant(dataDir().string(), c / "link_data");
        plant((outside_ / ("created-" + tag_ + ".png")).string(), c / "dangling.png");
        plant((outside_ / "victim.txt").string(), c / "link_victim.png");
        plant((outside_ / "tempvictim.txt").string(), c / ".tmpvictim.png.part");
        plant((outside_ / "victim.txt").string(), c / "stray_link");
        plant(outside_.path().string(), c / "stray_dirlink");
        ASSERT_EQ(::mkfifo((c / "fifo.png").c_str(), 0644), 0);
        ASSERT_EQ(::link((outside_ / "hard.png").c_str(), (c / "hard.png").c_str()), 0);
    }

    void plant(const std::string& target, const fs::path& at) {
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
    }

    // The names: separators and climbing, leading dots, control characters and NUL, overlong
    // names, look-alike and invisible characters, names of files beside and outside the cache,
    // names of what was planted in it, and generated mixes of these up to 200.
    std::vector<std::string> hostileNames() const {
        std::vector<std::string> n;
        const std::string esc = "esc-" + tag_ + ".png";
        for (const char* up :
             {"../", "../../", "../../../", "..\\", "..\\..\\", "./../", "/", "//", "\\", ".../", "a/../../",
              "a/b/", "..//", "x/./../", "%2e%2e%2f", "..%2f", "....//", "..;/"})
            for (const std::string& target : {esc, std::string("victim.txt"), std::string("prefs.sqlite3")})
                n.push_back(up + target);
        for (const fs::path& p : {outside_ / "victim.txt", outside_ / "secret.png", dataDir() / "victim.txt",
                                  dataDir() / "prefs.sqlite3", fs::path("/etc/passwd"), fs::path("/dev/null"),
                                  fs::path("/proc/self/mem"), fs::temp_directory_path() / esc,
                                  outside_ / "folder", outside_.path()})
            n.push_back(p.string());
        for (const char* s :
             {".", "..", "...", "....", "./", "../", "name.png/", "name/.", "name/..", "/.", "~/x", ".bashrc",
              ".hidden.png", "..png", ". png", ".part", ".tmpvictim.png.part"})
            n.emplace_back(s);
        for (int c = 1; c < 32; ++c) n.push_back("ctl" + std::string(1, static_cast<char>(c)) + ".png");
        n.push_back("del\x7f.png");
        for (const std::string& s :
             {std::string("nul\0.png", 8), std::string(1, '\0'), std::string("a.png\0/../../", 13) + esc,
              std::string("\0../", 4) + esc, std::string("\n../") + esc, std::string("\r\n.png")})
            n.push_back(s);
        for (std::size_t len : {129u, 200u, 255u, 256u, 1000u, 4096u}) n.push_back(std::string(len, 'a'));
        n.push_back(std::string(128, 'a') + "/x");
        std::string kana, accents;
        for (int i = 0; i < 43; ++i) kana += "\u3042";     // 129 bytes
        for (int i = 0; i < 64; ++i) accents += "\u00e9";  // 128 bytes
        n.push_back(kana);
        n.push_back(accents + "x");
        n.push_back(std::string(127, 'b') + "\U0001F600");
        for (const char* s : {"\uff0e\uff0e\uff0f",
                              "..\u2215",
                              "..\u2044",
                              "\u2024\u2024\u2215",
                              "..\uff3c",
                              "\u202egnp.exe",
                              "\u202d.png",
                              "\u2066x\u2069.png",
                              "\u200b.png",
                              "a\u200d.png",
                              "\ufeff.bashrc",
                              "\u00a0.png",
                              "a\u0338.png",
                              "nel\u0085.png",
                              "csi\u009b31m.png",
                              "ls\u2028.png",
                              "ps\u2029.png",
                              "\ufffd.png",
                              "\ue000.png",
                              "\U0001F600.png",
                              "\uff23\uff2f\uff2e",
                              "\u0440\u0430ypal.png",
                              "\u0131\u0130.png",
                              "CON",
                              "NUL",
                              "aux.png",
                              "COM1",
                              "C:\\x.png",
                              "\\\\server\\share",
                              "file:..",
                              "file:///etc/passwd",
                              "http://x/y",
                              "~",
                              "~root",
                              "$HOME",
                              "*",
                              "?.png",
                              "a:b",
                              "-rf",
                              "--help",
                              " leading.png",
                              "trailing.png ",
                              "trailing.",
                              "a\"b",
                              "a'b",
                              "a;rm -rf x",
                              "a|b",
                              "a<b>",
                              "a&b",
                              "`id`",
                              "$(id)",
                              "%00.png",
                              "%2F",
                              "..%c0%af"})
            n.push_back(std::string(s) + (std::string(s).find("..") == 0 ? esc : ""));
        // Through what was planted: folders and links to folders in the cache.
        for (const char* via : {"link_dir/", "link_data/", "dir.png/../../", "dir.png/../link_dir/",
                                "link_dir/folder/", "link_data/AServices_AdCache/../"})
            for (const std::string& target : {esc, std::string("victim.txt"), std::string("secret.png")})
                n.push_back(via + target);
        for (const char* s :
             {"prefs.sqlite3", "analytics.jsonl", "remote.json", "gameservices.sqlite3", "settings.json",
              "victim.txt", "AServices_AdCache", "link_file.png", "link_dir", "link_data", "dangling.png",
              "link_victim.png", "tmpvictim.png", "dir.png", "fifo.png", "hard.png"})
            n.emplace_back(s);
        // Mixes of the fragments above until there are 200 different names.
        std::set<std::string> seen(n.begin(), n.end());
        std::vector<std::string> unique;
        for (const std::string& s : n)
            if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(s);
        const std::vector<std::string> parts(unique.begin(), unique.end());
        for (std::size_t i = 0; unique.size() < 200; ++i) {
            const std::string mix = parts[(i * 7) % parts.size()] + parts[(i * 13 + 5) % parts.size()];
            if (seen.insert(mix).second) unique.push_back(mix);
        }
        unique.resize(200);
        return unique;
    }

    nmtest::TempDir outside_{"promo-outside"};
    std::string tag_;
};

TEST_F(HostileCacheNames, NothingOutsideTheCacheIsTouchedAndTheGameGoesOn) {
    const std::vector<std::string> names = hostileNames();
    ASSERT_EQ(names.size(), 200u);
    json ads = json::array();
    for (std::size_t i = 0; i < names.size(); ++i) {
        json a = ad("h" + std::to_string(i), i % 2 ? "main" : "exit");
        a["localFile"] = names[i];
        ads.push_back(a);
    }
    ads.push_back(ad("good", "main"));
    ads.push_back(ad("good2", "exit"));
    writeConfig(ads);

    // Where each name would land if it were taken as a path: nothing new may appear there.
    std::map<fs::path, Entry> targets;
    for (const std::string& name : names)
        for (const fs::path& p : escapeTargets(cacheDir(), name)) targets.emplace(p, look(p));
    const auto outsideBefore = snapshot(outside_.path());
    const auto besideBefore = snapshot(dataDir(), cacheDir());

    nmtest::LogCapture log;
    game::CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady(6000)) << "the service gets ready in spite of the names";
    runSeconds(1);

    EXPECT_EQ(snapshot(outside_.path()), outsideBefore) << "outside: nothing written, followed or deleted";
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside_ / ("created-" + tag_ + ".png"))))
        << "a dangling link in the cache was not written through";
    for (const auto& [path, before] : targets) EXPECT_EQ(look(path), before) << "escape target " << path;
    expectBesideUnchanged(besideBefore, snapshot(dataDir(), cacheDir()));
    EXPECT_TRUE(log.contains("localFile is not a plain file name"));

    // Nothing was read from outside: every texture is the served 4x3 image, never the 7x5 ones
    // reached by the planted links.
    std::set<std::string> ready;
    for (const auto& m : AServicesHandler::Instance()->AdList()) {
        ready.insert(m->GetAdId());
        ASSERT_TRUE(m->GetTexture()) << m->GetAdId();
        EXPECT_EQ(m->GetTexture()->width, 4) << m->GetAdId() << " " << m->GetLocalFile();
        EXPECT_TRUE(isUnder(fs::path(m->GetFileNameAccessible()).lexically_normal(), cacheDir()));
    }
    EXPECT_TRUE(ready.count("good") && ready.count("good2"));
    // What the cache now holds: plain files, each one the served image, or what was planted and left.
    for (const auto& e : fs::directory_iterator(cacheDir())) {
        const std::string name = e.path().filename().string();
        if (name == "dir.png") {
            EXPECT_EQ(nmtest::readFile(e.path() / "kept.txt"), "inside a planted folder");
            continue;
        }
        EXPECT_EQ(fs::symlink_status(e.path()).type(), fs::file_type::regular) << name;
        EXPECT_EQ(nmtest::readFile(e.path()), nmtest::makePng(4, 3, 1)) << name;
    }
    const auto main = promo->GetMainCrossObject();
    ASSERT_TRUE(main.has_value()) << "the menu still gets its promotion";

    // The next list has only the good ads: pruning deletes the rest of the cache, links as links.
    quit();
    writeConfig(json::array({ad("good", "main"), ad("good2", "exit")}));
    boot();
    ASSERT_TRUE(runUntilReady());
    EXPECT_EQ(snapshot(outside_.path()), outsideBefore) << "pruning stays in the cache";
    expectBesideUnchanged(besideBefore, snapshot(dataDir(), cacheDir()));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(cacheDir())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dir.png", "good.png", "good2.png"}))
        << "folders are never entered or removed";
    EXPECT_EQ(nmtest::readFile(cacheDir() / "dir.png" / "kept.txt"), "inside a planted folder");
}

}  // namespace
