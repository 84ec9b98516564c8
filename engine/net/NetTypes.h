#pragma once
// Registers the network component types with their scene fields (idempotent).
namespace engine::net {
void RegisterNetTypes();
}
