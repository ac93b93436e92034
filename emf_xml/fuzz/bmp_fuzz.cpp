// Any bytes as a BMP image, and as a packed bitmap, decoded at a page's size:
// no crash, no read or write out of bounds, a result of exactly the fitted
// size, every byte read, the same from memory as from a file.
#include "emf_xml/core/bmp_reduction.h"
#include "emf_xml/fuzz/reduction_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessik::fuzzing::ReduceInput(data, size, ".bmp", tessik::ReadBmpReduced);
    return tessik::fuzzing::ReduceInput(data, size, ".dib", tessik::ReadPackedDibReduced);
}
