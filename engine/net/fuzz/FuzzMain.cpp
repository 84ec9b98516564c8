// libFuzzer's entry point for one target, chosen at build time by CUMBRE_FUZZ_TARGET.
#include "engine/net/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return engine::net::fuzz::CUMBRE_FUZZ_TARGET(data, size);
}
