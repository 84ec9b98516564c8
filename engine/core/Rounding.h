#pragma once
// Rounding as the game expects it: its plain "round" sends halves to the even neighbour.
#include <cstdint>
#include <optional>

namespace engine {

// The integer part of `v` (toward zero) when `v` is finite and that part fits an int32;
// nullopt otherwise, where a plain cast would be undefined. For numbers that come from outside
// (files, peers): the caller chooses what an unusable number means.
std::optional<int32_t> TruncateToInt32(double v);

// 2.5 -> 3, -2.5 -> -3.
float RoundHalfAwayFromZero(float v);
// 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
float RoundHalfToEven(float v);
// The int forms saturate at the int range; NaN gives 0.
int RoundToIntHalfToEven(float v);
int FloorToInt(float v);
int CeilToInt(float v);

}  // namespace engine
