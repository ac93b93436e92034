// Any bytes as a photograph decoded at a page's size, from memory and from a
// file alike: no crash, no read or write out of bounds, a result of exactly
// the fitted size, every byte read.
#include <cstdint>

#include "emf_xml/core/jpeg_reduction.h"
#include "emf_xml/fuzz/reduction_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tessik::fuzzing::ReduceInput(data, size, ".jpg", tessik::ReadJpegReduced);
}
