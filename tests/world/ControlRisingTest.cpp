// Start and respawn points: looking places up by id and by owner, and handing out ids.
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "frame/ControlRising.h"
#include "frame/RisingPoint.h"

namespace cumbre {
namespace {

// Runs on a context of its own, without a scene or a room. ctx_ has to stay declared before
// scope_, which is built from it and must go first.
class RespawnPoints : public ::testing::Test {
 protected:
  RespawnPoints() : scope_(ctx_) {
    control_ = ctx_.world().CreateObject("Points")->AddComponent<ControlRising>();
    // Ids 1 and 2 start out taken and id 3 free, so a test can tell a freed entry from one that
    // was free already.
    control_->points = {{1, false, "Ana123"}, {2, false, "Bruno456"}, {3, true, ""}};
    // Two packs share the name "rising" and id 3 is only in the second, so a lookup that stopped
    // at the first match by name would miss it. The null entry sits before id 1, so searches have
    // to step over it.
    control_->packPoints = {{"start", {Place(1), Place(2), Place(3)}},
                            {"rising", {Place(2), nullptr, Place(1)}},
                            {"rising", {Place(3)}}};
  }
  // Each call makes a new object, so equal ids in different packs are still different components.
  RisingPoint* Place(int id) {
    auto* p = ctx_.world().CreateObject("P" + std::to_string(id))->AddComponent<RisingPoint>();
    p->idPoint = id;
    return p;
  }
  engine::Context ctx_;
  engine::ContextScope scope_;
  ControlRising* control_;
};

TEST_F(RespawnPoints, ById) {
  EXPECT_EQ(control_->GetPointByID("start", 2)->idPoint, 2);
  // Compares pointers, because "start" has a point with id 1 too and the id alone would not show
  // which pack answered.
  EXPECT_EQ(control_->GetPointByID("rising", 1), control_->packPoints[1].points[2].get());
  // The first pack of that name that has the id.
  EXPECT_EQ(control_->GetPointByID("rising", 3), control_->packPoints[2].points[0].get());
  EXPECT_EQ(control_->GetPointByID("start", 4), nullptr);
  EXPECT_EQ(control_->GetPointByID("nowhere", 1), nullptr);
}

TEST_F(RespawnPoints, ByOwnerFallsBackToIdOne) {
  EXPECT_EQ(control_->GetPointByOwner("rising", "Bruno456")->idPoint, 2);
  // "Stranger" owns no id, so the point with id 1 of that pack name is returned.
  EXPECT_EQ(control_->GetPointByOwner("rising", "Stranger")->idPoint, 1);
  EXPECT_EQ(control_->GetPointByOwner("nowhere", "Ana123"), nullptr);
}

TEST_F(RespawnPoints, FirstPointSkipsEmptyEntries) {
  // Entry 1 is null already; with entry 0 emptied as well, the first one left is entry 2, whose id
  // is 1.
  control_->packPoints[1].points[0].reset();
  EXPECT_EQ(control_->FirstPoint("rising")->idPoint, 1);
  EXPECT_EQ(control_->FirstPoint("nowhere"), nullptr);
}

TEST_F(RespawnPoints, OutsideARoomUpdateDataFreesEveryId) {
  control_->UpdateData();
  for (const Points& p : control_->points) {
    EXPECT_TRUE(p.disponible);
    EXPECT_EQ(p.owner, "");
  }
}

TEST_F(RespawnPoints, ARevivalPlaceFiresItsEvent) {
  int fired = 0;
  RisingPoint* place = control_->GetPointByID("start", 1);
  place->Resucitar.AddListener([&] { ++fired; });
  place->Evento();
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace cumbre
