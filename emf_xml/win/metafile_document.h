// A source file opened for conversion: its kind, its pages, and each page's
// enhanced metafile, produced on first request and kept. Sources are enhanced
// and Windows metafiles (placeable or not, plain or gzip-compressed), raster
// images, plain and rich text laid out into pages, and bundles that list
// several of these as pages. While the document is open, fonts in a "Fonts"
// folder beside the source are installed for the process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emf_xml/core/source_kind.h"

namespace tessik {

// How a document tells its user what went wrong.
class SourceMessages {
public:
    virtual ~SourceMessages() = default;
    virtual void Show(const std::string& caption, const std::string& text, bool information_icon) = 0;
};

// Modal message boxes with an OK button and no owner.
class MessageBoxMessages final : public SourceMessages {
public:
    void Show(const std::string& caption, const std::string& text, bool information_icon) override;
};

// The caption of the boxes whose caption the system leaves to the application.
inline constexpr char kApplicationCaption[] = "Tessik";

struct MetafilePage {
    std::uint32_t kind = 0;  // a source kind code, state bits included
    std::string path;        // or the generated name of a text page
    std::string url, credit, comment;
    bool loaded = false;                        // a load has been tried
    std::optional<std::vector<std::uint8_t>> metafile;  // the enhanced metafile's bytes
};

class TextPageSource;
class DocumentFonts;

class MetafileDocument {
public:
    explicit MetafileDocument(SourceMessages& messages);
    ~MetafileDocument();
    MetafileDocument(const MetafileDocument&) = delete;
    MetafileDocument& operator=(const MetafileDocument&) = delete;

    // Classifies `path` and builds its pages; the kind code, whose low bits are
    // 0 when the source was not recognised (no pages then).
    std::uint32_t Open(const std::string& path);
    // The kind of a file by content, then extension; 3 for a bundle; 0x2000
    // when it cannot be opened (reported when `messages` is set).
    std::uint32_t Detect(const std::string& path, bool messages);

    // The enhanced metafile of a page, or null (out of range, or it cannot be made).
    const std::vector<std::uint8_t>* PageMetafile(std::size_t index);
    // The number of pages; text sources are laid out to their end for it.
    std::size_t PageCount();
    const MetafilePage* Page(std::size_t index) const { return index < pages_.size() ? &pages_[index] : nullptr; }
    const std::string& name() const { return name_; }

private:
    void Clear();
    std::uint32_t OpenBundle(const std::string& path);
    bool OpenText(const std::string& path, bool rich);
    bool LayOutTextPage();
    std::optional<std::vector<std::uint8_t>> Load(MetafilePage& page);

    SourceMessages& messages_;
    std::string name_;
    std::vector<MetafilePage> pages_;
    std::unique_ptr<TextPageSource> text_;  // pages still to lay out
    std::string text_name_;                 // the text source, for its pages' names
    std::unique_ptr<DocumentFonts> fonts_;
};

}  // namespace tessik
