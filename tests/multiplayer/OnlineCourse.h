#pragma once
// Clients of one room on the in-process service in the course fixture of
// tests/fixtures/multiplayer/course.json (the player course with a pool of usable objects and a
// platform), each its own context recording its journal, stepped frame by frame with the
// network pumped in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/JournalFields.h"
#include "multiplayer/DataMultiplayer.h"
#include "multiplayer/SmoothSyncMovement.h"
#include "tests/support/OnlineCourseRoom.h"
#include "world/ManageObjects.h"
#include "world/ObjetoUsable.h"

namespace cumbre::test {

struct CourseClient : OnlineClient {
  // The context records while it goes: it goes before the records.
  ~CourseClient() { ctx.reset(); }

  // The client's journal records.
  std::vector<nlohmann::json> records;

  engine::Object* own() const {
    ManageGame* g = game();
    return g ? g->jugador.get() : nullptr;
  }
  DataMultiplayer* mine() const { return own() ? own()->GetComponent<DataMultiplayer>() : nullptr; }
  // This client's copy of the character owned by `owner`.
  engine::Object* copyOf(const CourseClient& owner) const {
    controlador* copy = OnlineClient::copyOf(owner);
    return copy ? &copy->object() : nullptr;
  }
  // The usable object with that view id in pool 1.
  ObjetoUsable* usable(int idView) const {
    ManageGame* g = game();
    PickupObj* obj = g && g->mobj ? g->mobj->GetObject(1, idView) : nullptr;
    return dynamic_cast<ObjetoUsable*>(obj);
  }
  // The values of `field` in the records of `kind` whose "what" is `what` (any when empty).
  std::vector<std::string> Journaled(const std::string& kind, const std::string& what,
                                     const std::string& field = "what") const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") != kind) continue;
      if (!what.empty() && r.value("what", "") != what) continue;
      out.push_back(r.value(field, ""));
    }
    return out;
  }
};

class OnlineCourse : public OnlineCourseRoom<CourseClient> {
 protected:
  OnlineCourse() : OnlineCourseRoom(17, "tests/fixtures/multiplayer/course.json") {}

  CourseClient& Connect(const std::string& nickname) {
    return Join(nickname, [](CourseClient& c) {
      c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
    });
  }
};

}  // namespace cumbre::test
