#pragma once
// A client with a listener at the origin, a sound player whose templates the test lays out, the
// game manager that hands the player out, and the run's journal at hand. The clock is stepped by
// hand, one 60th of a second a frame.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "frame/ManageGame.h"

namespace cumbre::test {

inline constexpr float kDt = 1.0f / 60;

class AudioScene : public ::testing::Test {
 protected:
  explicit AudioScene(uint64_t seed = 7) : ctx("client", seed), scope(ctx) {
    engine::RegisterAudioTypes();
    ctx.journal().SetSink([this](const nlohmann::json& r) { journal.push_back(r); });
    listener = world().CreateObject("Listener")->AddComponent<engine::AudioListener>();
    game = world().CreateObject("Game")->AddComponent<ManageGame>();
  }
  ~AudioScene() override { ctx.journal().SetSink({}); }

  engine::World& world() { return ctx.world(); }

  // A template source named `name` under the player's first child; call before Player().
  engine::AudioSource* Template(const std::string& name) {
    if (!templates) templates = world().CreateObject("Templates", playerObject);
    auto* source = world().CreateObject(name, templates)->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    return source;
  }
  // Creates the sound player over the templates laid out so far.
  SoundManager* Player() {
    player = playerObject->AddComponent<SoundManager>();
    game->sm = player;
    return player;
  }

  SoundManager::Clip Clip(const std::string& name, float length = 0.5f) {
    return {name, std::make_shared<engine::AudioClip>(engine::AudioClip{name, length})};
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Step(kDt);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

  std::vector<nlohmann::json> Records(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : journal) {
      if (r["kind"] == kind) out.push_back(r);
    }
    return out;
  }
  size_t ObjectCount() { return ctx.world().objects().size(); }

  engine::Context ctx;
  engine::ContextScope scope;
  std::vector<nlohmann::json> journal;
  engine::AudioListener* listener = nullptr;
  ManageGame* game = nullptr;
  engine::Object* playerObject = ctx.world().CreateObject("Sounds");
  engine::Object* templates = nullptr;
  SoundManager* player = nullptr;
};

}  // namespace cumbre::test
