// The name tags of the course online: two players in the room each see a tag with the other's
// display name above the other's character, none for themselves, and the tag goes when its
// player leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "camera/PointerManage.h"
#include "camera/PointerName.h"
#include "engine/core/JournalFields.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {
namespace {

struct TagClient : OnlineClient {
  ~TagClient() { ctx.reset(); }

  std::vector<nlohmann::json> records;

  PointerManage* tags() const {
    ManageGame* g = game();
    return g ? g->pointerM.get() : nullptr;
  }
  std::vector<std::string> Owners() const {
    std::vector<std::string> out;
    for (const auto& tag : tags()->pointers) out.push_back(tag ? tag->owner : "");
    return out;
  }
};

class NameTagOnlineTest : public OnlineCourseRoom<TagClient> {
 protected:
  NameTagOnlineTest() : OnlineCourseRoom(31, "scenes/course.json") {}

  TagClient& Connect(const std::string& nickname) {
    return Join(nickname, [](TagClient& c) {
      app::RegisterBotTypes();
      c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
    });
  }
};

TEST_F(NameTagOnlineTest, EachPlayerSeesTheOthersNameAndTheTagGoesWithThePlayer) {
  TagClient& a = Connect("Ana123");
  TagClient& b = Connect("Bruno456");
  LoadCourse(a);
  {
    engine::ContextScope scope(*a.ctx);
    ASSERT_NE(a.tags(), nullptr);
    EXPECT_EQ(a.Owners(), std::vector<std::string>{"Bruno456"});
    EXPECT_EQ(a.tags()->pointers[0]->name(), "<color=#00ffffff>Bruno</color>");
  }
  {
    engine::ContextScope scope(*b.ctx);
    EXPECT_EQ(b.Owners(), std::vector<std::string>{"Ana123"});
  }
  std::vector<std::string> shown;
  for (const auto& r : a.records) {
    if (r.value("kind", "") == "name tag") shown.push_back(r.value("player", ""));
  }
  EXPECT_EQ(shown, std::vector<std::string>{"Bruno"});
  {
    engine::ContextScope scope(*b.ctx);
    ASSERT_TRUE(b.room->LeaveRoom());
  }
  Run(300);
  engine::ContextScope scope(*a.ctx);
  EXPECT_TRUE(a.Owners().empty());
}

}  // namespace
}  // namespace cumbre::test
