/*
 * Turns the run's saved customization choices into a list of option numbers and switches on the
 * matching outfit pieces. ApplyCustomize gathers the numbers, Custom sends them to the other
 * clients and feeds the same list to RpcCust, so the local character and its remote copies go
 * through one handler. That handler checks the type and length of what it receives before it
 * touches the scene.
 */
#include "player/Customize.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/net/NetworkView.h"
#include "frame/SaveLoad.h"
#include "player/Jugador.h"

namespace cumbre {

void CustomObjs::Describe(engine::StructBuilder<CustomObjs>& s) {
  s.Field("name", &CustomObjs::name)
      .Field("objsCustom", &CustomObjs::objsCustom)
      .Field("idObj", &CustomObjs::idObj);
}

void Customize::OnCreate() {
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
}

bool Customize::Online() const {
  return SaveLoad::multijugador.get();
}

void Customize::ApplyCustomize() {
  // Another player's copy waits for its owner's RpcCust instead of reading this client's save.
  if (Online() && pv && !pv->isMine()) return;
  // Cleared first, so a repeated call does not list the numbers twice.
  objToApply.clear();
  const SaveLoad* save = SaveLoad::Save.get().get();
  if (save) {
    for (const CustomizeObjs& choice : save->customizeObj) {
      if (std::find(HashtableKeys.begin(), HashtableKeys.end(), choice.HashtableName) !=
          HashtableKeys.end()) {
        objToApply.emplace_back(int32_t{choice.extraId});
      }
    }
  }
  Custom();
}

void Customize::Custom() {
  if (objToApply.empty()) return;
  // OthersBuffered leaves out the sender, hence the direct call below that dresses the local
  // character.
  if (Online() && pv) pv->Rpc(kRpcCust, engine::net::RpcTarget::OthersBuffered, objToApply);
  RpcCust(engine::Value(objToApply));
}

void Customize::RpcCust(const engine::Value& values) {
  if (!values.Is<engine::ValueList>()) {
    engine::log::Warn("'{}': \"{}\" from {} carries no list of option numbers; dropped",
                      object().name(), kRpcCust, CallSender());
    return;
  }
  const engine::ValueList& list = values.AsList();
  if (list.size() > kMaxOptions) {
    engine::log::Warn("'{}': \"{}\" from {} lists {} options, more than {}; dropped",
                      object().name(), kRpcCust, CallSender(), list.size(), kMaxOptions);
    return;
  }
  for (const engine::Value& v : list) {
    if (!v.Is<int32_t>()) continue;
    auto piece = std::find_if(customObjs.begin(), customObjs.end(),
                              [&](const CustomObjs& c) { return c.idObj == v.AsInt(); });
    // Pieces are switched on and not off, so a second list adds to the first. If two pieces share
    // an idObj, the first one wins.
    if (piece != customObjs.end()) SetObjectsActive(piece->objsCustom, true);
  }
}

std::string Customize::CallSender() const {
  const engine::net::RpcCall* call = pv ? pv->currentCall() : nullptr;
  if (!call) return "this client";
  return fmt::format("actor {} ('{}')", call->sender.actor, engine::LogText(call->sender.nickname));
}

void Customize::Describe(engine::TypeBuilder<Customize>& t) {
  t.Field("customObjs", &Customize::customObjs)
      .Field("pv", &Customize::pv)
      .Field("HashtableKeys", &Customize::HashtableKeys);
  t.RemoteMethod(kRpcCust, &Customize::RpcCust);
}

}  // namespace cumbre
