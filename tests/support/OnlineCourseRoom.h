#pragma once
// Clients of the room "course" in a course scene built around the character templates of
// assets/templates: each a phone with scripted input and the characters' animator controller.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/ClipAssets.h"
#include "engine/core/Assets.h"
#include "engine/core/DataAsset.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderTypes.h"
#include "frame/DataBaseInventory.h"
#include "tests/fixtures/player/Course.h"
#include "tests/frame/MapScene.h"
#include "tests/support/OnlineRoom.h"

namespace cumbre::test {

// A test fixture of course clients of type `Client` (an OnlineClient).
template <class Client>
class OnlineCourseRoom : public ::testing::Test, public OnlineRoom<Client> {
 public:
  using OnlineRoom<Client>::Run;  // not the test's own
  // `scene`: the course's scene file, from the source folder.
  OnlineCourseRoom(uint64_t seed, std::string scene)
      : OnlineRoom<Client>(seed), scene_(std::move(scene)) {}

  // A client seated in the room "course"; `ready(client)` readies its context first.
  template <class Ready>
  Client& Join(const std::string& nickname, Ready ready) {
    Client& c = this->Connect(nickname, [&](Client& client) {
      ready(client);
      ReadyForCourse(*client.ctx);
    });
    this->Seat(c, "course");
    return c;
  }
  Client& Join(const std::string& nickname) {
    return Join(nickname, [](Client&) {});
  }

  // The master client loads the course; runs until every client holds every character, then
  // until the characters settle on the floor.
  void LoadCourse(Client& master) {
    master.room->LoadLevel(0);
    ASSERT_TRUE(this->RunUntil([&] { return this->EveryoneSeesEveryone(); }));
    this->Run(300);
  }

 private:
  void ReadyForCourse(engine::Context& ctx) const {
    RegisterTypes();
    engine::Input::Of(ctx).UseScripted().SetPlatform({.isPhone = true, .isTouchScreen = true});
    engine::Platform::Of(ctx).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
    LoadCharacterAssets(ctx);
    engine::SceneManager::Of(ctx).AddToBuildList("Course", scene_);
  }

  std::string scene_;
};

}  // namespace cumbre::test
