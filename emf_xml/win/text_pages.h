// Plain and rich text laid out into page-sized enhanced metafiles. The page is
// the default printer's (PHYSICALWIDTH x PHYSICALHEIGHT), else 794 x 1123 pixels
// (210 x 297 mm at 96 dots per inch) scaled to the screen's resolution; the text
// stands inside margins of 1417 twips, and each line is recorded as text
// records in the page's font. Pages are laid out as they are asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emf_xml/core/text_document.h"

namespace tessik {

class TextPageSource {
public:
    // Reads the file as rich or plain text; none when it cannot be read.
    static std::unique_ptr<TextPageSource> Open(const std::string& path, bool rich);
    ~TextPageSource();
    TextPageSource(const TextPageSource&) = delete;
    TextPageSource& operator=(const TextPageSource&) = delete;

    // True when the text has no character, so that it gives no page.
    bool empty() const;
    // The next page's metafile; none when the text is used up.
    std::optional<std::vector<std::uint8_t>> NextPage();

private:
    struct Device;
    explicit TextPageSource(TextDocument document);

    TextDocument document_;
    std::unique_ptr<Device> device_;
};

// Margin of the layout rectangle on each side.
inline constexpr std::int32_t kPageMarginTwips = 1417;

}  // namespace tessik
