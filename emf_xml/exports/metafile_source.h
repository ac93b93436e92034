// A source file opened for conversion: what kind it is and the bytes of its
// first page's enhanced metafile. Enhanced-metafile files are converted from
// their own bytes; other kinds are recognised but not loaded yet, and count as
// unsupported.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "emf_xml/core/source_kind.h"

namespace tessik {

class MetafileSource {
public:
    // Classifies the file by content, then by extension, and loads what it can.
    // A file that cannot be opened is reported to the user and gives
    // kSourceOpenFailed; a kind that cannot be loaded gives kSourceNone.
    std::uint32_t Open(const std::string& path);
    // The enhanced metafile of page 1; empty when it could not be produced.
    std::span<const std::uint8_t> FirstPageBytes() const { return first_page_; }

private:
    std::vector<std::uint8_t> first_page_;
};

// "Unable to load %s (unsupported file type)\n"
void ReportUnsupportedSource(const std::string& path);

}  // namespace tessik
