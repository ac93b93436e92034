// Any bytes as a PNG image decoded at a page's size: no crash, no read or
// write out of bounds, a result of exactly the fitted size, every byte read,
// the same from memory as from a file.
// Built for fuzzing, the reader passes over check values, so that changed
// inputs reach the decoding.
#include "emf_xml/core/png_reduction.h"
#include "emf_xml/fuzz/reduction_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tessik::fuzzing::ReduceInput(data, size, ".png", tessik::ReadPngReduced);
}
