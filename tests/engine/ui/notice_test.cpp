// Notices: one at a time, the newest replacing the one on screen, gone after a few seconds of
// real time (also over a paused game), with a long detail cut to fit; and the board that draws it.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Notice.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::Notice;

// Builds the board by hand as UI root, board, panel and two labels, and wires the labels into it.
// The notice itself is static state shared by the whole process, so it is cleared both before and
// after each test.
class NoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>(platform_);
        Notice::clear();
        engine::Scene& s = engine_->activeScene();
        engine::GameObject* root = s.createObject("UI Root");
        root->addComponent<engine::UIRoot>();
        engine::GameObject* boardObj = s.createObject("NoticeBoard", root);
        board_ = boardObj->addComponent<engine::NoticeBoard>();
        board_->panel = s.createObject("Panel_Notice", boardObj);
        board_->panel->addComponent<engine::UIPanel>();
        board_->textLabel = s.createObject("Label_Notice", board_->panel)->addComponent<engine::UILabel>();
        board_->detailLabel =
            s.createObject("Label_Notice_Detail", board_->panel)->addComponent<engine::UILabel>();
        // Runs the board once with no notice set; the first test relies on the panel being hidden
        // after this frame.
        frames(1);
    }
    void TearDown() override { Notice::clear(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->frame(1.0 / 60.0);
    }
    // Adding 0.5 rounds to the nearest frame. Plain truncation would lose a frame whenever the
    // product falls just below a whole number.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    bool boardShown() const { return board_->panel->activeInHierarchy(); }
    float boardAlpha() const { return board_->panel->getComponent<engine::UIPanel>()->alpha(); }

    engine::HeadlessPlatform platform_{1280, 720};
    std::unique_ptr<engine::Engine> engine_;
    engine::NoticeBoard* board_ = nullptr;
};

TEST_F(NoticeTest, TheNewestNoticeReplacesTheOneOnScreenAndLastsItsOwnTime) {
    EXPECT_FALSE(boardShown());
    Notice::show("Signed in as Player");
    frames(1);
    ASSERT_TRUE(boardShown());
    EXPECT_EQ(board_->textLabel->text, "Signed in as Player");
    EXPECT_FALSE(board_->detailLabel->gameObject()->activeSelf()) << "no detail, no second line";

    // The second notice comes while the first is still up, so the checks that follow also show
    // that its timer does not carry on from the first one's.
    seconds(3.0);
    Notice::show("No browser could be opened. The address is copied:", "https://example.org/terms");
    frames(1);
    EXPECT_EQ(Notice::text(), "No browser could be opened. The address is copied:");
    EXPECT_EQ(board_->textLabel->text, Notice::text()) << "the board shows only the newest";
    EXPECT_EQ(board_->detailLabel->text, "https://example.org/terms");
    EXPECT_TRUE(board_->detailLabel->gameObject()->activeSelf());

    // The first notice's time is up, the second's is not: it counts from its own start.
    seconds(1.5);
    EXPECT_TRUE(Notice::showing());
    EXPECT_FLOAT_EQ(boardAlpha(), 1.0f);
    // Leaves half the fade to go, so the opacity should be near 0.5. The bounds of 0.2 and 0.8
    // leave room for frame rounding and the extra frame run above.
    seconds(Notice::SECONDS - 1.5 - Notice::FADE_SECONDS / 2);
    EXPECT_TRUE(boardShown());
    EXPECT_GT(boardAlpha(), 0.2f);
    EXPECT_LT(boardAlpha(), 0.8f) << "fading over its last moments";
    // A whole fade from its middle ends half a fade past the notice's life, clear of rounding at
    // the boundary.
    seconds(Notice::FADE_SECONDS);
    EXPECT_FALSE(Notice::showing());
    EXPECT_FALSE(boardShown());
    // An expired notice is dropped, not just hidden: its text is gone as well.
    EXPECT_TRUE(Notice::text().empty());

    // The same text again is a new notice: shown again, for its full time.
    Notice::show("Signed out");
    frames(1);
    seconds(Notice::SECONDS - 1.0);
    Notice::show("Signed out");
    // Now SECONDS + 1 after the first showing but only 2 s after the second. Had the repeat been
    // ignored as a duplicate, the board would be empty.
    seconds(2.0);
    EXPECT_TRUE(boardShown());
}

TEST_F(NoticeTest, APausedGameDoesNotHoldANoticeOnScreen) {
    engine::Time::setTimeScale(1e-8f);
    Notice::show("Progress cannot be saved", "The disk is full");
    seconds(Notice::SECONDS + 0.1);
    // Put back here because the scale is static and this fixture's TearDown does not touch it.
    engine::Time::setTimeScale(1.0f);
    EXPECT_FALSE(Notice::showing());
    EXPECT_FALSE(boardShown());
}

TEST_F(NoticeTest, ALongDetailIsCutInTheMiddleOnCharacterBoundaries) {
    struct Case {
        std::string detail;
        bool cut;
    };
    // 224 characters with a distinct head and end, so the checks below can tell which parts
    // survived.
    const std::string longAscii = "https://example.org/" + std::string(200, 'a') + "/end";
    std::string longCyrillic;
    for (int i = 0; i < 100; ++i) longCyrillic += "\u0436";  // two bytes each
    // The second case sits exactly at the limit and must come through whole. The Cyrillic one has
    // 100 characters in 200 bytes, so counting bytes instead of characters would give the wrong
    // length.
    for (const Case& c :
         {Case{"https://example.org/privacy", false}, Case{std::string(Notice::MAX_DETAIL_CHARS, 'x'), false},
          Case{longAscii, true}, Case{longCyrillic, true}}) {
        Notice::show("text", c.detail);
        const std::string& d = Notice::detail();
        if (!c.cut) {
            EXPECT_EQ(d, c.detail);
            continue;
        }
        std::size_t chars = 0;
        // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx.
        for (unsigned char ch : d) chars += (ch & 0xC0) != 0x80;
        // The limit includes the ellipsis, which counts as one character.
        EXPECT_EQ(chars, Notice::MAX_DETAIL_CHARS) << d;
        const auto dots = d.find("\u2026");
        // Must stop the test: the position is used below as a length and as an offset, and npos
        // plus the ellipsis size would wrap round to a small number.
        ASSERT_NE(dots, std::string::npos) << d;
        EXPECT_EQ(c.detail.compare(0, dots, d, 0, dots), 0) << "keeps the head: " << d;
        // The ellipsis is one character but three bytes in UTF-8, so the tail starts after its
        // size, not one past its position.
        const std::string tail = d.substr(dots + std::string("\u2026").size());
        EXPECT_TRUE(c.detail.ends_with(tail)) << "keeps the tail: " << d;
    }
}

}  // namespace
