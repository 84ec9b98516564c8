// A redirect is outside input to the room client: one it cannot follow fails the join the game
// asked for, once, and the client stays connected where it is.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

// A directory in which every room of another name lives at one address.
class FixedDirectory : public server::RoomDirectory {
 public:
  explicit FixedDirectory(std::string address) : address_(std::move(address)) {}
  bool Claim(const std::string&, const std::string&) override { return true; }
  void Release(const std::string&, const std::string&) override {}
  std::optional<std::string> Locate(const std::string&, const std::string&) override {
    return address_;
  }
  const std::vector<server::RemoteRoom>& RoomsElsewhere(const std::string&) const override {
    return rooms_;
  }
  server::ServiceCounts Elsewhere() const override { return {}; }

 private:
  std::string address_;
  std::vector<server::RemoteRoom> rooms_;
};

TEST(Redirect, OneTheClientCannotFollowFailsTheJoin) {
  const char* addresses[] = {"evil host:5055", "127.0.0.1:0", "127.0.0.1", "127.0.0.1:5055"};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    Harness h;
    FixedDirectory directory(address);
    h.service.server().rooms().SetDirectory(&directory);
    TestClient& a = h.Add("ana");
    ASSERT_TRUE(h.RunUntil([&] { return a.room.IsConnected(); }));
    log::Capture capture;
    a.room.JoinRoom("far");
    h.Run(200);
    // The in-process network has no other server: a well-formed address fails to connect.
    bool wellFormed = std::string(address) == "127.0.0.1:5055";
    if (wellFormed) {
      EXPECT_TRUE(a.recorder.Has("disconnected ExceptionOnConnect"));
      continue;
    }
    EXPECT_TRUE(capture.Contains("that is not followed")) << address;
    EXPECT_TRUE(a.recorder.Has("join failed 1 the room's server could not be reached"));
    EXPECT_TRUE(a.room.IsConnected());
    EXPECT_FALSE(a.recorder.Has("disconnected ExceptionOnConnect"));
  }
}

}  // namespace
}  // namespace cumbre::test
