// The room service guards the game's replicated keys: room properties are written by the
// creator at creation and by the master client after that, a player's only by that player.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "frame/PropertyKeys.h"
#include "tests/server/Harness.h"

namespace cumbre {
namespace {

using cumbre::test::Harness;
using cumbre::test::TestClient;

struct KeyCase {
  std::string_view key;
  bool room;
};

class GameKeys : public ::testing::TestWithParam<KeyCase> {
 protected:
  GameKeys() {
    engine::net::RoomOptions options;
    options.properties = {{std::string(keys::kGameStarted), 0},
                          {std::string(keys::kRandomVariant), 1},
                          {std::string(keys::kCreatedByName), 1}};
    master_ = &h_.Seat("Ana123", "r", options);
    other_ = &h_.Seat("Bruno456", "r");
    h_.Run(100);
  }
  std::string Key() const { return std::string(GetParam().key); }
  // The value every client sees under the key: the room's, or the master's player table.
  std::vector<engine::Value> Seen() const {
    std::vector<engine::Value> seen;
    for (const TestClient* c : {master_, other_}) {
      const engine::PropertyTable& table =
          GetParam().room ? c->room.Room().properties : c->room.GetPlayer(1)->properties;
      auto it = table.find(Key());
      seen.push_back(it == table.end() ? engine::Value() : it->second);
    }
    return seen;
  }
  // The other player writes the key: into the room, or into the master's own table.
  void ForeignWrite() {
    if (GetParam().room) {
      other_->room.SetRoomProperties({{Key(), 7}});
    } else {
      other_->room.SetPlayerProperties(master_->room.LocalActor(), {{Key(), 7}});
    }
    h_.Run(200);
  }
  void OwnWrite() {
    if (GetParam().room) {
      master_->room.SetRoomProperties({{Key(), 9}});
    } else {
      master_->room.SetLocalPlayerProperties({{Key(), 9}});
    }
    h_.Run(200);
  }

  Harness h_;
  TestClient* master_ = nullptr;
  TestClient* other_ = nullptr;
};

TEST_P(GameKeys, AreRefusedFromTheWrongWriter) {
  const std::vector<engine::Value> before = Seen();
  engine::log::Capture log;
  ForeignWrite();
  EXPECT_EQ(Seen(), before);
  EXPECT_TRUE(log.Contains(GetParam().room ? "only the master client writes room properties"
                                           : "a player writes only its own properties"));
}

TEST_P(GameKeys, AreTakenFromTheRightWriter) {
  OwnWrite();
  EXPECT_EQ(Seen(), (std::vector<engine::Value>{9, 9}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GameKeys,
    ::testing::Values(KeyCase{keys::kGameStarted, true}, KeyCase{keys::kRandomVariant, true},
                      KeyCase{keys::kCreatedByName, true}, KeyCase{keys::kWeapon, false},
                      KeyCase{keys::kStatus, false}, KeyCase{keys::kTime, false}),
    [](const auto& info) { return std::string(info.param.key); });

TEST(GameKeysAtCreation, TheCreatorSetsTheRoomsValues) {
  Harness h;
  engine::net::RoomOptions options;
  options.properties = {{"G", 0}, {"R", 1}, {"TG", 1}};
  TestClient& creator = h.Seat("Ana123", "r", options);
  TestClient& joiner = h.Seat("Bruno456", "r", {});
  h.Run(100);
  for (TestClient* c : {&creator, &joiner}) {
    EXPECT_EQ(c->room.Room().properties.at("G"), engine::Value(0));
    EXPECT_EQ(c->room.Room().properties.at("R"), engine::Value(1));
    EXPECT_EQ(c->room.Room().properties.at("TG"), engine::Value(1));
  }
}

}  // namespace
}  // namespace cumbre
