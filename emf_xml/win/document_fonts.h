// TrueType fonts that travel with a source in a "Fonts" folder beside it,
// installed for the process while the document is open. Sources on drives that
// are not fixed get their fonts copied to the temporary "Caldrix" folder as
// ".eft" files first, so that the medium can go. Files that cannot be deleted
// stay pending for the rest of the process and are tried again by later
// installations and documents.
#pragma once

#include <string>
#include <vector>

namespace tessik {

// Where installed fonts are read from: in place, or from temporary copies (for
// sources on drives that are not fixed, whose medium may go).
enum class FontPlacement { kInPlace, kTemporaryCopies };
FontPlacement PlacementFor(const std::string& document_name);

void RetryPendingDeletions(bool clear_read_only) noexcept;

class DocumentFonts {
public:
    DocumentFonts() = default;
    // What cannot be removed now is tried again at once, then when the library
    // is unloaded or the process ends.
    ~DocumentFonts() {
        Remove();
        RetryPendingDeletions(true);
    }
    DocumentFonts(const DocumentFonts&) = delete;
    DocumentFonts& operator=(const DocumentFonts&) = delete;

    // Installs the fonts of the "Fonts" folder beside `document_name`; nothing
    // when the name is empty.
    void Install(const std::string& document_name) { Install(document_name, PlacementFor(document_name)); }
    void Install(const std::string& document_name, FontPlacement placement);
    // Removes the installed fonts and deletes their resource files and copies.
    void Remove() noexcept;

    std::size_t installed() const { return installed_.size(); }

private:
    struct Installed {
        std::string resource;
        std::string copy;  // the temporary copy the resource points at, when one was made
    };
    std::vector<Installed> installed_;
};

// The temporary folder for copies: "Caldrix\" under the user's temporary folder.
std::string FontCopyFolder();

// Tries the pending deletions again (clearing read-only attributes first when
// asked); what still fails stays pending.
void RetryPendingDeletions(bool clear_read_only) noexcept;
// The files still pending, for tests and diagnostics.
std::vector<std::string> PendingDeletions();

}  // namespace tessik
