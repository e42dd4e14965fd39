// Screenshots: the F9 key's naming rule, and PNG files that hold the frame the right way up.

#include <unistd.h>  // symlink

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/net/Png.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TakeScreenshot.h"

namespace {

namespace fs = std::filesystem;

struct ScratchDir {
    fs::path path, previous;
    ScratchDir() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("nearmiss-shot-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
        previous = fs::current_path();
        fs::current_path(path);  // screenshots go to the working folder
    }
    ~ScratchDir() {
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void touchFile(const fs::path& p) {
    std::ofstream(p) << "x";
}

TEST(Screenshot, NamesSkipFilesThatExist) {
    ScratchDir dir;
    touchFile(dir.path / "screenshot1.png");
    touchFile(dir.path / "screenshot3.png");
    int count = 0;
    EXPECT_EQ(engine::Screenshot::nextFreeName(count, dir.path).filename(), "screenshot2.png");
    EXPECT_EQ(count, 2);
    // The count never goes back: a name freed later is not reused by this process.
    fs::remove(dir.path / "screenshot1.png");
    EXPECT_EQ(engine::Screenshot::nextFreeName(count, dir.path).filename(), "screenshot4.png");
}

TEST(Screenshot, F9ThreeTimesWithTheFirstNameTakenAsksForTwoThreeAndFour) {
    ScratchDir dir;
    touchFile("screenshot1.png");
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("shots", [](engine::Scene& s) {
        s.createObject("TakeScreenshot")->addComponent<engine::TakeScreenshot>();
    });
    eng.loadSceneNow("shots");
    engine::Input::reset();
    engine::Screenshot::take();
    std::vector<std::string> asked;
    for (int press = 0; press < 3; ++press) {
        engine::Input::queueKey(engine::Key::F9, true);
        eng.frame(1.0 / 60);
        if (auto p = engine::Screenshot::take()) {
            asked.push_back(p->string());
            touchFile(*p);  // as the renderer would write it
        }
        engine::Input::queueKey(engine::Key::F9, false);
        eng.frame(1.0 / 60);
        EXPECT_FALSE(engine::Screenshot::pending()) << "a held key takes one screenshot";
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"screenshot2.png", "screenshot3.png", "screenshot4.png"}));
    engine::Input::reset();
}

TEST(Screenshot, PngHoldsTheFrameTopRowFirst) {
    ScratchDir dir;
    // GL hands rows bottom first: row 0 (bottom) red, row 1 (top) blue, 3 pixels wide.
    std::vector<unsigned char> px;
    for (int i = 0; i < 3; ++i) px.insert(px.end(), {255, 0, 0, 255});
    for (int i = 0; i < 3; ++i) px.insert(px.end(), {0, 0, 255, 255});
    ASSERT_TRUE(engine::Screenshot::writePng(dir.path / "f.png", 3, 2, px.data()));
    engine::Texture t;
    std::string error;
    ASSERT_TRUE(engine::loadPngFile(dir.path / "f.png", {}, t, error)) << error;
    ASSERT_EQ(t.width, 3);
    ASSERT_EQ(t.height, 2);
    EXPECT_EQ(t.rgba[2], 255) << "top row blue";
    EXPECT_EQ(t.rgba[0], 0);
    EXPECT_EQ(t.rgba[3 * 4 * 1 + 0], 255) << "bottom row red";
}

TEST(Screenshot, AnUnwritablePathFailsWithoutThrowing) {
    const unsigned char px[4] = {1, 2, 3, 255};
    EXPECT_FALSE(engine::Screenshot::writePng("/nonexistent-dir/x/shot.png", 1, 1, px));
    EXPECT_FALSE(engine::Screenshot::writePng("unused.png", 0, 0, px));
}

// A link planted in the data folder under a screenshot's name is neither followed nor counted as
// free: F9 writes no file outside the folder.
TEST(Screenshot, ALinkUnderTheNameIsTakenAndNeverWrittenThrough) {
    ScratchDir dir;
    const fs::path outside = dir.path / "outside.png";
    ASSERT_EQ(::symlink(outside.c_str(), (dir.path / "screenshot1.png").c_str()), 0);
    int count = 0;
    EXPECT_EQ(engine::Screenshot::nextFreeName(count, dir.path).filename(), "screenshot2.png");
    const unsigned char px[4] = {1, 2, 3, 255};
    EXPECT_FALSE(engine::Screenshot::writePng(dir.path / "screenshot1.png", 1, 1, px));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(engine::Screenshot::writePng(dir.path / "screenshot2.png", 1, 1, px));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path / "screenshot2.png")));
}

}  // namespace
