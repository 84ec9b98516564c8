// The monster in single-player, on the arena's real navmesh and physics with the male character:
// its patrol ring and rests, detection, the chase and its strikes, losing the player, the train
// chase, the damage it takes, and the waypoint choice.
#include <gtest/gtest.h>

#include "camera/cam.h"
#include "engine/core/Log.h"
#include "player/controlador.h"
#include "tests/creatures/MonsterScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using Actions = std::vector<std::string>;

class VorraxTest : public MonsterArena {};

TEST_F(VorraxTest, PatrolsTheRingAndRestsAtEachWaypoint) {
  Load();
  // The scene's starting state runs no entry: with no destination yet it rests first.
  ASSERT_TRUE(RunUntil([&] { return watch.Count("patrol") == 3; }, 30));
  EXPECT_EQ(watch.Patrols(), (Actions{"Waypoint1", "Waypoint2", "Waypoint1"}));
  EXPECT_EQ(watch.Actions(), (Actions{"rest", "patrol", "rest", "patrol", "rest", "patrol"}));
  // Each rest began at the waypoint it walked to.
  EXPECT_LT(Distance({-8, 0, 10}), 1.5f) << "it left before resting at Waypoint2";
  EXPECT_TRUE(watch.strikes.empty());
}

}  // namespace
}  // namespace cumbre::test
