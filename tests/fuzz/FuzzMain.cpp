// The libFuzzer entry of one target, chosen when scripts/fuzz.sh builds it
// (-DHALVREN_FUZZ_TARGET=Xml, Images, KeyboardBlocks or Files).
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return halvren::fuzz::HALVREN_FUZZ_TARGET(data, size);
}
