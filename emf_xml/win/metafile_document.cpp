/*
 * Opens a source as a list of pages, each an enhanced metafile. Detect decides the kind: a bundle
 * profile first, then the file's content, then its extension. Open sends bundles to OpenBundle and
 * text to OpenText; any other kind becomes a single page. Text pages are laid out on demand by
 * LayOutTextPage, and other pages are read on first use by PageMetafile through Load. Clear
 * empties the pages, the text source, the name and the installed fonts before a new source takes
 * their place, and the fonts of the "Fonts" folder beside the name are installed for each opened
 * metafile or bundle.
 */
#include "emf_xml/win/metafile_document.h"

#include <algorithm>
#include <new>

#include "emf_xml/core/bundle_file.h"
#include "emf_xml/core/gzip_source.h"
#include "emf_xml/core/page_metafile.h"
#include "emf_xml/win/document_fonts.h"
#include "emf_xml/win/quiet_error_mode.h"
#include "emf_xml/win/source_loaders.h"
#include "emf_xml/win/text_pages.h"
#include "support/win/unique_handle.h"

namespace tessik {
namespace {

// An enhanced metafile read whole; a 32-bit process has no room for more.
constexpr std::size_t kLargestMetafileFile = std::size_t{1} << 30;

class FileReader final : public SourceReader {
public:
    explicit FileReader(HANDLE file) : file_(file) {}
    // Keeps calling ReadFile until `count` bytes arrive. A failure or a zero-byte read ends the
    // loop, so a short result means end of file or an error.
    std::size_t Read(std::uint8_t* out, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            DWORD got = 0;
            if (!ReadFile(file_, out + done, static_cast<DWORD>(count - done), &got, nullptr) || got == 0) break;
            done += got;
        }
        return done;
    }

private:
    HANDLE file_;
};

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The owner frees the buffer that FormatMessage allocated, even when copying it into the
    // string throws. A failed lookup leaves `text` null and gives an empty string.
    support::unique_hlocal owner(text);
    return text ? std::string(text) : std::string();
}

// A relative path is made absolute against the current folder.
std::string AbsolutePath(const std::string& path) {
    char full[MAX_PATH * 2] = "";
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // A zero length means the call failed, and a length at least the buffer size is the size that
    // would be needed. In both cases the path is returned as given.
    return length == 0 || length >= sizeof full ? path : std::string(full, length);
}

std::optional<IniText> ReadIni(const std::string& path) {
    QuietErrorMode quiet;
    support::unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    // Only the first kBundleReadLimit bytes are read, in a single call, and the text is cut to
    // what arrived.
    std::string text(kBundleReadLimit, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) return std::nullopt;
    text.resize(got);
    return IniText(text);
}

// "name_ext_p1.emf" labels of text pages: the last "." of the file name becomes "_".
std::string TextPageName(const std::string& path, std::size_t number) {
    // For example, "notes.txt" and number 2 give "notes_txt_p2.emf". A name without a dot only
    // gets the suffix.
    std::string name(FileNameOf(path));
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name[dot] = '_';
    return name + "_p" + std::to_string(number) + ".emf";
}

}  // namespace

void MessageBoxMessages::Show(const std::string& caption, const std::string& text, bool information_icon) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | (information_icon ? MB_ICONINFORMATION : 0));
}

MetafileDocument::MetafileDocument(SourceMessages& messages)
    : messages_(messages), fonts_(std::make_unique<DocumentFonts>()) {}

MetafileDocument::~MetafileDocument() {
    Clear();  // never throws: removing fonts needs no memory
    RetryPendingDeletions(true);
}

void MetafileDocument::Clear() {
    fonts_->Remove();
    pages_.clear();
    text_.reset();
    name_.clear();
}

std::uint32_t MetafileDocument::Detect(const std::string& path, bool messages) {
    // A readable profile that IsBundle accepts wins before the file is opened for content
    // detection.
    if (const auto ini = ReadIni(path); ini && IsBundle(*ini)) return kSourceBundle;
    std::uint32_t kind = kSourceNone;
    {
        QuietErrorMode quiet;
        support::unique_file file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            // The message is shown only when asked for. Bundle pages detected at open time pass
            // false and report failures later, in Load.
            if (messages) messages_.Show("Caldrix", "Unable to open " + path + "\n" + SystemErrorText(error), true);
            return kSourceOpenFailed;
        }
        FileReader reader(file.get());
        kind = DetectSourceContent(reader, [&path](std::size_t count) { return ReadGzipHead(path, count); });
    }
    // When the content gives no kind, the extension decides.
    return kind != kSourceNone ? kind : SourceKindByExtension(path);
}

std::uint32_t MetafileDocument::Open(const std::string& path) {
    const std::uint32_t code = Detect(path, true);
    const std::uint32_t kind = code & kSourceKindMask;
    // A kind of none, or a kind of 8 or more, is returned as detected without opening anything.
    if (kind == kSourceNone || kind >= 8) return code;
    if (kind == kSourceBundle) return OpenBundle(path);
    // OpenText failing gives 0, not the detected code.
    if (kind == kSourceText) return OpenText(path, (code & kSourceVariantMask) == (kRichTextVariant & kSourceVariantMask)) ? code : 0;
    Clear();
    MetafilePage page;
    page.kind = code;
    page.path = path;
    pages_.push_back(std::move(page));
    // Only the folder of this name matters to Install, which looks for "Fonts" beside the source.
    name_ = ReplaceExtension(path, ".bgp");
    fonts_->Install(name_);
    return code;
}

std::uint32_t MetafileDocument::OpenBundle(const std::string& path) {
    Clear();
    // The profile strings of a relative path would be looked for in the Windows folder.
    const std::string bundle = AbsolutePath(path);
    const std::optional<IniText> ini = ReadIni(bundle);
    name_ = bundle;
    if (ini) {
        for (BundlePage& entry : ReadBundlePages(*ini, FolderOf(bundle))) {
            MetafilePage page;
            page.path = std::move(entry.path);
            page.url = std::move(entry.url);
            page.credit = std::move(entry.credit);
            page.comment = std::move(entry.comment);
            page.kind = kSourceDeferred;
            if (pages_.empty()) {
                // The first page's kind is known at once; later pages at first use.
                const std::uint32_t kind = Detect(page.path, false);
                const std::uint32_t low = kind & kSourceKindMask;
                // Only a kind that Load can turn into a metafile replaces the deferred state. A
                // missing or unusable first page stays deferred, so its message comes at first
                // use.
                if (low != kSourceNone && low < 8 && low != kSourceBundle) page.kind = kind;
            }
            pages_.push_back(std::move(page));
        }
    }
    fonts_->Install(name_);
    // An unreadable profile still yields a bundle, with no pages.
    return kSourceBundle;
}

bool MetafileDocument::OpenText(const std::string& path, bool rich) {
    std::unique_ptr<TextPageSource> text = TextPageSource::Open(path, rich);
    // Clear comes only after the text source has opened and has content, so a failed text open
    // keeps the document that was open before.
    if (!text || text->empty()) return false;
    Clear();
    text_ = std::move(text);
    text_name_ = path;
    // The first page now; the others when someone asks for them.
    if (!LayOutTextPage()) {
        // A text whose first page cannot be laid out leaves nothing open.
        Clear();
        return false;
    }
    return true;
}

bool MetafileDocument::LayOutTextPage() {
    if (!text_) return false;
    std::optional<std::vector<std::uint8_t>> metafile = text_->NextPage();
    if (!metafile) {
        // Once NextPage runs out, the source is dropped so that later calls stop at once.
        text_.reset();
        return false;
    }
    MetafilePage page;
    page.kind = kSourceEnhancedMetafile;
    // Numbers start at 1: the third page laid out gets "_p3".
    page.path = TextPageName(text_name_, pages_.size() + 1);
    // Marked loaded because the metafile is already in hand, so Load is never asked for it.
    page.loaded = true;
    page.metafile = std::move(metafile);
    pages_.push_back(std::move(page));
    return true;
}

std::size_t MetafileDocument::PageCount() {
    // Lays out every remaining text page, so the count is final but may take a while for a long
    // text.
    while (LayOutTextPage()) {
    }
    return pages_.size();
}

const std::vector<std::uint8_t>* MetafileDocument::PageMetafile(std::size_t index) {
    // Text pages are laid out only up to the asked index. The loop ends early when the text runs
    // out.
    while (index >= pages_.size() && LayOutTextPage()) {
    }
    if (index >= pages_.size()) return nullptr;
    MetafilePage& page = pages_[index];
    if (!page.loaded) {
        // Set before Load so that a page that fails to load is not tried again. Its empty result
        // gives null from then on.
        page.loaded = true;
        page.metafile = Load(page);
    }
    return page.metafile ? &*page.metafile : nullptr;
}

std::optional<std::vector<std::uint8_t>> MetafileDocument::Load(MetafilePage& page) {
    const std::uint32_t state = page.kind & kSourceStateMask;
    // A deferred page is detected now, with messages. An open failure becomes a load failure so
    // the page is not detected again.
    if (state == kSourceDeferred) {
        page.kind = Detect(page.path, true);
        if ((page.kind & kSourceStateMask) == kSourceOpenFailed) {
            page.kind = (page.kind & ~kSourceStateMask) | kSourceLoadFailed;
            return std::nullopt;
        }
        if ((page.kind & kSourceKindMask) == kSourceNone) {
            messages_.Show(kApplicationCaption, "File type not supported:\n" + page.path, false);
            page.kind |= kSourceLoadFailed;
            return std::nullopt;
        }
    } else if (state != 0) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> metafile;
    switch (page.kind & kSourceKindMask) {
        case kSourceEnhancedMetafile:
            metafile = ReadWholeFile(page.path, kLargestMetafileFile);
            // The variant bits are replaced by what EmfPlusVariant finds in the bytes.
            if (metafile) page.kind = (page.kind & ~kSourceVariantMask) | EmfPlusVariant(*metafile);
            break;
        case kSourceWindowsMetafile:
            if (const auto bytes = ReadWholeFile(page.path, kLargestMetafileFile)) metafile = ConvertWindowsMetafile(*bytes);
            break;
        case kSourceRasterImage:
            metafile = RecordImage(page.path);
            break;
        case kSourceGzipEnhancedMetafile:
        case kSourceGzipWindowsMetafile: {
            std::vector<std::uint8_t> content;
            const GzipStatus status = ReadGzipFile(page.path, content);
            // Running out of memory propagates as std::bad_alloc instead of being folded into a
            // load failure.
            if (status == GzipStatus::kOutOfMemory) throw std::bad_alloc();
            if (status != GzipStatus::kComplete) break;
            if ((page.kind & kSourceKindMask) == kSourceGzipEnhancedMetafile)
                metafile = std::move(content);
            else
                metafile = ConvertWindowsMetafile(content);
            break;
        }
        default:
            break;  // text and bundles inside a bundle give no metafile
    }
    // Every path without a metafile marks the page failed, replacing its state bits.
    if (!metafile) page.kind = (page.kind & ~kSourceStateMask) | kSourceLoadFailed;
    return metafile;
}

}  // namespace tessik
