// A battle whose cannon and shield pictures are far taller than the window
// (a replaced or damaged picture): the body sweep must take them for what
// they are, not for bodies that flew off the top of the screen.
#include <filesystem>

#include "tests/engine/engine_test_util.h"
#include "tests/scenarios/battle_scenario.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

namespace fs = std::filesystem;

class BattleDamagedPictures : public BattleScenario {
 protected:
  // A resource root that is the game's own, except for the two pictures,
  // which come first on the search path.
  void SetUp() override {
    BattleScenario::SetUp();
    const fs::path res = fs::path(tempDir()) / "res";
    fs::create_directories(res);
    for (const char* dir : {"ipad", "fonts", "audio", "icons"})
      fs::create_directory_symlink(fs::path(FLAK_RESOURCES_DIR) / dir, res / dir);
    const engine::Color4B grey{120, 120, 120, 255};
    ASSERT_FALSE(writePicture(res.string(), "tall/cannondown.png", 40, 3000, grey).empty());
    ASSERT_FALSE(writePicture(res.string(), "tall/cannonshield.png", 60, 3000, grey).empty());
    root_ = std::make_unique<ScopedResourceRoot>(res.string());
    engine::FileUtils::getInstance()->setSearchPaths({"tall", "ipad"});
  }
  void TearDown() override {
    BattleScenario::TearDown();
    root_.reset();
  }
  std::unique_ptr<ScopedResourceRoot> root_;
};

TEST_F(BattleDamagedPictures, ACannonAndShieldTallerThanTwoWindowsAreNeverSwept) {
  toWave(1);
  ASSERT_NE(start(), nullptr);
  ASSERT_GT(layer->snapshot().cannonBase.y, 2 * 640.0f) << "the fixture's picture is not tall enough";
  layer->shieldProtect();
  ASSERT_EQ(bodies(tagShield).size(), 1u);
  runSeconds(2.0f);
  // Still on the layer, still in the world, and the battle still reads them.
  EXPECT_EQ(count(tagCannon), 1);
  EXPECT_EQ(bodies(tagCannon).size(), 1u);
  EXPECT_EQ(count(tagShield), 1);
  EXPECT_EQ(bodies(tagShield).size(), 1u);
  EXPECT_EQ(BattleAccess::cannonBase(*layer)->getParent(), layer);
  layer->flash();
  runSeconds(4.0f);
  // The shield's own end still takes its body (and only its body).
  EXPECT_TRUE(bodies(tagShield).empty());
  EXPECT_EQ(count(tagShield), 1);
  EXPECT_EQ(bodies(tagCannon).size(), 1u);
}

}  // namespace
}  // namespace flaktest
