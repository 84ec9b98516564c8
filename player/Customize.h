#pragma once
// The outfit of a character in a map scene: the pieces it can show (hidden in its template),
// each answering to an option number. At the controller's first tick the character of this
// client collects, from the customization choices of the run, the numbers of the choices it
// answers to (HashtableKeys), switches their pieces on and, online, tells every copy of it,
// those created later included, to do the same ("RpcCust", buffered).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/core/fwd.h"

namespace engine::net {
class NetworkView;
}

namespace cumbre {

// One piece of the outfit: the objects switched on when the option `idObj` is chosen.
struct CustomObjs {
  std::string name;
  std::vector<engine::Ref<engine::Transform>> objsCustom;
  int idObj = 0;

  static void Describe(engine::StructBuilder<CustomObjs>& s);
};

class Customize : public engine::Component {
 public:
  // The remote call that shows the owner's choices on a copy: one list of option numbers.
  static constexpr const char* kRpcCust = "RpcCust";
  // A character answers to a handful of options; a longer list is no outfit and is dropped.
  static constexpr size_t kMaxOptions = 64;

  std::vector<CustomObjs> customObjs;
  engine::Ref<engine::net::NetworkView> pv;
  std::vector<std::string> HashtableKeys;
  // The option numbers this character applies, set by ApplyCustomize.
  engine::ValueList objToApply;

  // Called by the character's controller at its first tick. Nothing on another player's
  // character; otherwise applies the run's choices this character answers to and, online,
  // sends them to the copies.
  void ApplyCustomize();
  // Switches on the pieces of every option number listed. Entries that are not ints or match
  // no piece are skipped; a list longer than kMaxOptions is dropped.
  void RpcCust(const engine::Value& values);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Customize>& t);

 private:
  bool Online() const;
  void Custom();
  // The sender of the call being handled, for log lines; "this client" outside a call.
  std::string CallSender() const;
};

}  // namespace cumbre
