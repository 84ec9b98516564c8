#pragma once
// A trigger volume about a non-player character that greets the players who come near: the
// local player's character entering it claims the character (its owner, for every client),
// which then talks to that player for `talkTime` s, gives them an object for `giveTime` s, and
// rests. Each client faces the claiming player's character; the client that decides for the
// character moves it from one state to the next. A character that is busy (owned, talking,
// giving or scared) is not claimed.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

class AIController;
class Give;
class StateController;
class Talk;

class NpcMeeting : public engine::Component {
 public:
  engine::Ref<AIController> controller;
  engine::Ref<Talk> talk;
  engine::Ref<Give> give;
  // The states in which the character cannot be claimed, besides talking and giving.
  std::vector<engine::Ref<StateController>> busy;
  std::string tagPlayer = "Player";
  float talkTime = 2;
  float giveTime = 2;

  void OnTriggerEnter(engine::Collider& other) override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<NpcMeeting>& t);

 private:
  bool Busy() const;
  void Claimed(const std::string& player);
  // On the deciding client: the next state once the current one has lasted its time.
  void Proceed();

  std::string seenOwner_;
  const StateController* seenState_ = nullptr;
  float since_ = 0;
};

}  // namespace cumbre
