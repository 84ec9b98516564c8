#pragma once
// Rounding as the game expects it: its plain "round" sends halves to the even neighbour.
namespace engine {

// 2.5 -> 3, -2.5 -> -3.
float RoundHalfAwayFromZero(float v);
// 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
float RoundHalfToEven(float v);
// The int forms saturate at the int range; NaN gives 0.
int RoundToIntHalfToEven(float v);
int FloorToInt(float v);
int CeilToInt(float v);

}  // namespace engine
