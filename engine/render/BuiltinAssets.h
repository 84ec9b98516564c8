#pragma once
// The assets every client has before any scene loads: the primitive meshes a renderer may name
// ("box" 1 m, "sphere" 1 m across, "capsule" and "cylinder" 1 m across and 2 m tall, "plane"
// 10 m square facing up) and plain materials by colour name ("White", "Grey", "Black", "Red",
// "Green", "Blue", "Yellow", "Orange"), each with kMainColor set.
namespace engine {

class Context;

inline constexpr const char* kMainColor = "_Color";
inline constexpr const char* kMainTexture = "_MainTex";

void RegisterBuiltinRenderAssets(Context& context);

}  // namespace engine
