// Rewrites and reads the header of arbitrary bytes taken as a profile file.
#include "profile_manager/core/profile_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const ostavel::TextCodec codec = ostavel::TextCodec::Latin1();
    {
        ostavel::MemoryByteSource source(bytes);
        ostavel::StringByteSink sink;
        auto outcome = ostavel::RewriteProfileText(source, sink, "Software\\V\\P\\A", "Software\\V\\P\\Longer", codec);
        volatile std::size_t sum = outcome.lines;
        for (char c : sink.text) sum = sum + static_cast<unsigned char>(c);
    }
    {
        ostavel::MemoryByteSource source(bytes);
        ostavel::StringByteSink sink;
        auto outcome = ostavel::RewriteProfileText(source, sink, "Software\\V\\P\\A", "S\\N", codec,
                                                   ostavel::KeySelection::OldKeyOnly);
        volatile std::size_t sum = outcome.dropped_lines + sink.text.size();
        (void)sum;
    }
    {
        ostavel::MemoryByteSource source(bytes);
        auto header = ostavel::ReadProfileHeaderText(source, "Software\\V\\P", codec);
        volatile std::size_t sum = header.name.size() + header.description.size();
        (void)sum;
    }
    return 0;
}
