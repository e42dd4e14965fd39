#pragma once
// SaveFixture: each test gets the process's preference store opened on a fresh folder, the
// released settings from assets/settings.json and newly made storage units; restart() plays a
// quit and a new launch on the same folder.

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "game/save/qnStorage.h"
#include "support/TempDir.h"

namespace nmtest {

class SaveFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::instance().clear();
        ASSERT_TRUE(engine::Settings::instance().mergeFile(NM_SOURCE_ASSET_DIR "/settings.json"));
        game::qnStorage::Reset();
        ASSERT_TRUE(store().open(dir_.path()));
    }
    void TearDown() override {
        store().close();
        game::qnStorage::Reset();
        engine::Settings::instance().clear();
    }

    static engine::PrefStore& store() { return engine::PrefStore::instance(); }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

    // Quit (the store writes what is pending) and launch again on the same data.
    void restart() {
        store().close();
        game::qnStorage::Reset();
        ASSERT_TRUE(store().open(dir_.path()));
    }

  private:
    TempDir dir_{"save"};
};

}  // namespace nmtest
