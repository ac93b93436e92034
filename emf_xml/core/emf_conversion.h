// One metafile's bytes to its XML document: the conversion every entry point
// (the library's exports, the command-line converter, the fuzzer) runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "emf_xml/core/emf_xml_writer.h"

namespace tessik {

struct ConversionOptions {
    EmfXmlWriter::RecordLogFile record_log_file;  // none: the log is not kept
    WideTextEncoder encoder = EncodeCodePage1252;
    // The document stops here as when memory runs out (the text so far is kept).
    std::size_t output_limit = static_cast<std::size_t>(-1);
};

// The document in C-runtime memory (release with std::free), followed by one
// zero byte that `length` does not count; null when nothing was written.
struct XmlDocument {
    std::int32_t walk_result = kWalkNoHeader;
    char* text = nullptr;
    std::size_t length = 0;
    // The walk stopped (kWalkStopped) because memory ran out, not at a damaged record.
    bool out_of_memory = false;
};

XmlDocument ConvertMetafile(std::span<const std::uint8_t> metafile, std::string source_name,
                            const ConversionOptions& options);

}  // namespace tessik
