// Runs the conversion on test metafiles and picks out one record's block.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "emf_xml/core/emf_conversion.h"
#include "emf_xml/tests/metafile_builder.h"

namespace tessik::testing {

constexpr std::string_view kHeaderBlock =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<document>\n"
    "<bounds left=\"0\" top=\"0\" right=\"100\" bottom=\"50\" />\n<!-- HEADER -->\n\n";
constexpr std::string_view kEofBlock = "</document>\n<!-- EOF -->\n\n";

struct Converted {
    std::int32_t result = -1;
    std::string text;
    bool returned_null = false;
    bool zero_terminated = false;
    std::string log;       // what reached the log file
    bool log_written = false;
    bool out_of_memory = false;
};

inline Converted Convert(const std::vector<std::uint8_t>& bytes,
                         std::size_t output_limit = static_cast<std::size_t>(-1)) {
    Converted out;
    ConversionOptions options;
    options.output_limit = output_limit;
    options.record_log_file = [&out](std::string_view log) {
        out.log.assign(log);
        out.log_written = true;
        return true;
    };
    XmlDocument document = ConvertMetafile(bytes, "test.emf", options);
    out.result = document.walk_result;
    out.returned_null = document.text == nullptr;
    out.out_of_memory = document.out_of_memory;
    if (document.text) {
        out.text.assign(document.text, document.length);
        out.zero_terminated = document.text[document.length] == '\0';
    }
    std::free(document.text);
    return out;
}

// The block the record writes between the header and end-of-file blocks,
// without the empty line that follows every block; "<not framed>" otherwise.
inline std::string BlockOf(const std::vector<std::uint8_t>& record) {
    const Converted converted = Convert(Metafile({record}));
    const std::string& text = converted.text;
    if (text == std::string(kHeaderBlock) + std::string(kEofBlock)) return "";
    if (text.size() < kHeaderBlock.size() + kEofBlock.size() + 1 || !text.starts_with(kHeaderBlock) ||
        !text.ends_with(kEofBlock))
        return "<not framed>";
    std::string block = text.substr(kHeaderBlock.size(), text.size() - kHeaderBlock.size() - kEofBlock.size());
    if (block.empty() || block.back() != '\n') return "<not framed>";
    block.pop_back();
    return block;
}

}  // namespace tessik::testing
