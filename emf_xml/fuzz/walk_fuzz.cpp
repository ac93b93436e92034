// Any bytes as a metafile through the whole conversion: no crash, no leak, and
// a document of bounded size whose every byte is read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "emf_xml/core/emf_conversion.h"

namespace {
// Every byte read ends up here; a volatile store is a side effect the compiler
// must keep, so the reads before it cannot be dropped as unused.
volatile unsigned g_read_sum;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    std::string log;
    tessik::ConversionOptions options;
    options.record_log_file = [&log](std::string_view text) {
        log.assign(text);
        return true;
    };
    tessik::XmlDocument document = tessik::ConvertMetafile({data, size}, "fuzz.emf", options);
    // The largest growth is a poly-draw record: two lines of text for every five bytes.
    if (document.length > 64 * size + 4096) std::abort();
    if (document.walk_result == tessik::kWalkNoHeader && document.text) std::abort();
    unsigned sum = 0;
    for (std::size_t i = 0; i <= document.length && document.text; ++i) sum += static_cast<unsigned char>(document.text[i]);
    if (document.text && document.text[document.length] != '\0') std::abort();
    for (char c : log) sum += static_cast<unsigned char>(c);
    std::free(document.text);
    g_read_sum = g_read_sum + sum;
    return 0;
}
