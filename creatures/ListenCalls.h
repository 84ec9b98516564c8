#pragma once
// Registering a creature's remote calls in one table: each call's name, the member that handles
// it and who may send it.
#include <initializer_list>
#include <type_traits>

#include "engine/core/Registry.h"
#include "engine/net/NetworkView.h"

namespace cumbre {

template <class T>
struct RemoteCall {
  const char* name;
  void (T::*handler)(const engine::net::RpcCall& call);
  engine::RemoteSenders senders;
};

// Registers each of `calls` on `view`, handled by `self` for as long as it lives.
template <class T>
void ListenCalls(engine::net::NetworkView& view, T& self,
                 std::initializer_list<RemoteCall<std::type_identity_t<T>>> calls) {
  for (const RemoteCall<T>& c : calls) {
    auto handler = c.handler;
    view.OnRpc(
        c.name, [&self, handler](const engine::net::RpcCall& call) { (self.*handler)(call); },
        &self, c.senders);
  }
}

}  // namespace cumbre
