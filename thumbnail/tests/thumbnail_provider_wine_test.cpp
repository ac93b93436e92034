// The 64-bit server as a thumbnail provider, through COM as a 64-bit shell
// uses it: the drawing handed over as a stream, a square thumbnail asked for.
// Each corpus drawing gives what the 32-bit Extract gave (kept by the 32-bit
// tests); damaged drawings give the substitute; a failing stream an error.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "drawing_preview/tests/drawing_fixtures.h"
#include "support/win/unique_handle.h"
#include "thumbnail/extractor/thumbnail_picture.h"
#include "thumbnail/extractor/vespari_extractor.h"
#include "thumbnail/tests/reference_pixels.h"
#include "thumbnail/tests/wine_helpers.h"

namespace vespari {
namespace {

using testing::Bytes;
using testing::Pixels;

// result starts as E_FAIL, so a provider that could not be created or queried reads as a failure.
// The bitmap handle is owned by unique_hbitmap.
struct Thumbnail {
    HRESULT result = E_FAIL;
    support::unique_hbitmap bitmap;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
};

class ProviderTest : public ::testing::Test {
protected:
    // Registers the 64-bit server once, before any test of the suite runs, and stops the suite if
    // regsvr32 does not exit with 0.
    static void SetUpTestSuite() {
        ASSERT_EQ(testing::run_and_wait("regsvr32.exe /s \"" + testing::dist_file("Vespari64.dll") + "\""), 0);
    }
    // Each test gets a single-threaded apartment, released again in TearDown. S_FALSE, for an
    // apartment that already exists, also passes SUCCEEDED.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }

    // EXPECT rather than ASSERT: on failure the pointer stays null, and callers check it before
    // using it.
    static support::com_ptr<IInitializeWithStream> create_provider() {
        support::com_ptr<IInitializeWithStream> provider;
        EXPECT_EQ(CoCreateInstance(kVespariExtractorClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IInitializeWithStream),
                                   provider.put_void()),
                  S_OK);
        return provider;
    }

    // Initialize with the stream, then GetThumbnail: the shell's road to a thumbnail.
    static Thumbnail thumbnail_of(IStream* stream, UINT side) {
        // A new provider is made on each call, because a second Initialize on the same object is
        // refused (see CallsOutOfOrderAreRefused).
        Thumbnail thumbnail;
        auto provider = create_provider();
        if (!provider) return thumbnail;
        EXPECT_EQ(provider->Initialize(stream, STGM_READ), S_OK);
        support::com_ptr<IThumbnailProvider> thumbnails;
        EXPECT_EQ(provider->QueryInterface(__uuidof(IThumbnailProvider), thumbnails.put_void()), S_OK);
        if (!thumbnails) return thumbnail;
        // GetThumbnail fills the struct's bitmap and alpha directly, and its HRESULT becomes the
        // result checked by the tests.
        thumbnail.result = thumbnails->GetThumbnail(side, thumbnail.bitmap.put(), &thumbnail.alpha);
        return thumbnail;
    }

    // Load, GetLocation, Extract: what a shell does that asks the older interface.
    static support::unique_hbitmap extracted(const std::wstring& path, int side) {
        // Loads the drawing by path through IPersistFile, not from a stream, and then takes the
        // IExtractImage road.
        support::unique_hbitmap bitmap;
        support::com_ptr<IPersistFile> file;
        EXPECT_EQ(provider_as<IPersistFile>(file), S_OK);
        if (!file) return bitmap;
        EXPECT_EQ(file->Load(path.c_str(), STGM_READ), S_OK);
        support::com_ptr<IExtractImage> extractor;
        EXPECT_EQ(file->QueryInterface(IID_IExtractImage, extractor.put_void()), S_OK);
        if (!extractor) return bitmap;
        SIZE size{side, side};
        DWORD priority = 0, flags = 0;
        wchar_t location[MAX_PATH] = {};
        // The size is passed to the object only through GetLocation, with a colour depth of 32, so
        // GetLocation must come before Extract.
        EXPECT_EQ(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags), S_OK);
        EXPECT_EQ(extractor->Extract(bitmap.put()), S_OK);
        return bitmap;
    }

    // Creates a fresh server object asked directly for the given interface.
    template <class Interface>
    static HRESULT provider_as(support::com_ptr<Interface>& object) {
        return CoCreateInstance(kVespariExtractorClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface),
                                object.put_void());
    }

    // SHCreateMemStream copies the bytes, so the stream does not depend on the vector outliving
    // it.
    static support::com_ptr<IStream> memory_stream(const Bytes& bytes) {
        return support::com_ptr<IStream>(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    }

    // The picture expected for a damaged drawing, built at the requested square size and turned
    // into pixels for comparison.
    static Pixels substitute(int side) {
        support::unique_hbitmap bitmap(make_substitute_picture(side, side));
        return testing::pixels_of(bitmap.get());
    }
};

// The bitmap the interface expects: 32 bits a pixel, the size asked for,
// every pixel opaque, and said to carry no alpha of its own.
void expect_provider_bitmap(const Thumbnail& thumbnail, int side) {
    // The HRESULT is checked first, because a failed call leaves no bitmap to inspect.
    ASSERT_EQ(thumbnail.result, S_OK);
    EXPECT_EQ(thumbnail.alpha, WTSAT_RGB);
    DIBSECTION section{};
    ASSERT_EQ(GetObject(thumbnail.bitmap.get(), sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBm.bmWidth, side);
    EXPECT_EQ(section.dsBm.bmHeight, side);
    const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
    ASSERT_NE(bits, nullptr);
    // Byte 3 of each 4-byte pixel is its alpha. Every 97th pixel is sampled and must be fully
    // opaque.
    for (int i = 0; i < side * side; i += 97) ASSERT_EQ(bits[4 * i + 3], 0xFF) << i;
}

// All five interfaces are answered by the same object, so the shell can reach either road from one
// instance.
TEST_F(ProviderTest, vespari64_AnswersTheProviderAndTheExtractorInterfaces) {
    auto provider = create_provider();
    ASSERT_TRUE(provider);
    for (const IID* iid : {&__uuidof(IThumbnailProvider), &__uuidof(IInitializeWithStream), &IID_IPersistFile,
                           &IID_IExtractImage, &IID_IExtractImage2}) {
        support::com_ptr<IUnknown> other;
        EXPECT_EQ(provider->QueryInterface(*iid, other.put_void()), S_OK);
    }
}

// For each drawing in the corpus and each of two sizes, the stream road and the file road must
// both reproduce the pixels that the 32-bit run saved.
TEST_F(ProviderTest, vespari64_EveryCorpusDrawingGivesWhatThe32BitExtractGives) {
    int drawings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(COMPANIONS_CORPUS) + "/dwg")) {
        if (entry.path().extension() != ".dwg") continue;
        const std::string name = entry.path().filename().string();
        ++drawings;
        for (int side : {96, 256}) {
            SCOPED_TRACE(name + " at " + std::to_string(side));
            const Pixels reference = testing::load_pixels(testing::reference_file(name, side));
            // load_pixels gives an empty picture of width 0 when the reference file is missing, so
            // this catches a missing 32-bit run.
            ASSERT_EQ(reference.width, side) << "no picture of the 32-bit Extract: run the 32-bit tests first";
            support::com_ptr<IStream> stream;
            // The stream is opened with deny-none sharing, so the file road below can open the
            // same file while this stream still holds it.
            ASSERT_EQ(SHCreateStreamOnFileEx(entry.path().wstring().c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                             FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, stream.put()),
                      S_OK);
            const Thumbnail thumbnail = thumbnail_of(stream.get(), static_cast<UINT>(side));
            expect_provider_bitmap(thumbnail, side);
            EXPECT_TRUE(testing::pixels_of(thumbnail.bitmap.get()).rgb == reference.rgb);
            // The older road through the 64-bit server gives the same.
            EXPECT_TRUE(testing::pixels_of(extracted(entry.path().wstring(), side).get()).rgb == reference.rgb);
        }
    }
    // Guards against a corpus directory that is empty or wrong, where the loop would pass without
    // checking anything.
    EXPECT_GT(drawings, 20);
}

TEST_F(ProviderTest, vespari64_DamagedDrawingsGiveTheSubstitute) {
    // Each preview pixel's colour follows from its coordinates, so a single pixel shows where it
    // was taken from.
    const Bytes preview = testing::make_dib24(96, 96, testing::coordinate_colour);
    const Bytes good = testing::make_drawing({{1, Bytes(80, 0)}, {2, preview}});
    Bytes wrong_size = good;
    wrong_size[testing::kFixtureSizeOffset + 3] = 0x7F;  // a section larger than the file
    Bytes cut = good;
    // Keeping half of the good drawing cuts it inside its preview section.
    cut.resize(good.size() / 2);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a drawing", Bytes(4000, 'x')},
        {"section larger than the file", wrong_size},
        {"cut in the preview", cut},
        {"no preview section", testing::make_drawing({})},
    };
    // The substitute is computed once for each size and compared against every damaged case at
    // that size.
    for (int side : {96, 256}) {
        const Pixels expected = substitute(side);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(side));
            auto stream = memory_stream(c.bytes);
            const Thumbnail thumbnail = thumbnail_of(stream.get(), static_cast<UINT>(side));
            expect_provider_bitmap(thumbnail, side);
            EXPECT_TRUE(testing::pixels_of(thumbnail.bitmap.get()).rgb == expected.rgb);
        }
    }
    // The whole drawing shows its preview: the top left pixel of 96 x 96 is the preview's own.
    auto stream = memory_stream(good);
    const Thumbnail thumbnail = thumbnail_of(stream.get(), 96);
    expect_provider_bitmap(thumbnail, 96);
    // The pixel at (10, 20) carries that coordinate's own colour, so the preview was drawn
    // unscaled at 96.
    EXPECT_EQ(testing::pixels_of(thumbnail.bitmap.get()).at(10, 20), testing::coordinate_colour(10, 20));
}

// A stream over bytes in memory that refuses to be read past a point, or to tell its size.
class FailingStream final : public IStream {
public:
    // Wraps a memory copy of the bytes, lets reads through only up to readable bytes in total, and
    // can hide the stream's size.
    FailingStream(const Bytes& bytes, ULONG readable, bool can_tell_size)
        : inner_(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()))),
          readable_(readable),
          can_tell_size_(can_tell_size) {}

    // Only the three stream interfaces are answered. Each is the same object, cast to IStream.
    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    // The object deletes itself when the last reference goes. Its destructor is private, so
    // Release is the only way it is destroyed.
    IFACEMETHODIMP_(ULONG) Release() override {
        const LONG count = InterlockedDecrement(&references_);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }
    // A read that would pass readable_ fails whole, with nothing copied and *done set to 0. For
    // example, with readable_ 20 and 16 bytes already read, an 8-byte read fails because 24 > 20.
    // read_ counts delivered bytes only, and seeking back does not lower it.
    IFACEMETHODIMP Read(void* buffer, ULONG size, ULONG* done) override {
        ULONG got = 0;
        if (done) *done = 0;
        if (read_ + size > readable_) return STG_E_ACCESSDENIED;  // the network share went away
        const HRESULT result = inner_->Read(buffer, size, &got);
        read_ += got;
        if (done) *done = got;
        return result;
    }
    IFACEMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    // With the size hidden, seeking from the end fails as well as Stat, so neither way of learning
    // the length works.
    IFACEMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        if (!can_tell_size_ && origin == STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        return inner_->Seek(move, origin, position);
    }
    IFACEMETHODIMP SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    IFACEMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    IFACEMETHODIMP Commit(DWORD) override { return S_OK; }
    IFACEMETHODIMP Revert() override { return S_OK; }
    IFACEMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    IFACEMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    IFACEMETHODIMP Stat(STATSTG* status, DWORD flags) override {
        if (!can_tell_size_) return STG_E_INVALIDFUNCTION;
        return inner_->Stat(status, flags);
    }
    IFACEMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    ~FailingStream() = default;
    support::com_ptr<IStream> inner_;
    ULONG readable_;
    bool can_tell_size_;
    ULONG read_ = 0;
    // The reference count is the LONG that the Interlocked functions need, and it starts at 1 for
    // the creator's reference.
    volatile LONG references_ = 1;
};

TEST_F(ProviderTest, vespari64_AStreamThatFailsGivesAnErrorNotAPicture) {
    const Bytes drawing =
        testing::make_drawing({{1, Bytes(80, 0)}, {2, testing::make_dib24(96, 96, testing::coordinate_colour)}});
    struct Case {
        const char* what;
        ULONG readable;
        bool can_tell_size;
    };
    // The failure comes at the first read (0 bytes readable), inside the header (20 bytes),
    // halfway through, where the preview lies, or, with every byte readable, only when the size is
    // asked for.
    const Case cases[] = {
        {"at the first read", 0, true},
        {"in the header", 20, true},
        {"in the preview", static_cast<ULONG>(drawing.size() / 2), true},
        {"telling its size", static_cast<ULONG>(drawing.size()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::com_ptr<IStream> stream(new FailingStream(drawing, c.readable, c.can_tell_size));
        const Thumbnail thumbnail = thumbnail_of(stream.get(), 96);
        // The HRESULT is printed in hex so a failure shows a recognisable code.
        EXPECT_TRUE(FAILED(thumbnail.result)) << std::hex << thumbnail.result;
        EXPECT_FALSE(thumbnail.bitmap);
    }
    // The same stream, readable to its end, gives the picture.
    support::com_ptr<IStream> stream(new FailingStream(drawing, static_cast<ULONG>(drawing.size()), true));
    // The control case: the same drawing with no limits succeeds, so the failures above come from
    // the stream's limits alone.
    EXPECT_EQ(thumbnail_of(stream.get(), 96).result, S_OK);
}

// Calls out of order or with bad arguments are refused, and the object stays usable: GetThumbnail
// before Initialize, a null stream, a second Initialize, a side of 0 and a null bitmap pointer are
// all refused.
TEST_F(ProviderTest, vespari64_CallsOutOfOrderAreRefused) {
    auto provider = create_provider();
    ASSERT_TRUE(provider);
    support::com_ptr<IThumbnailProvider> thumbnails;
    ASSERT_EQ(provider->QueryInterface(__uuidof(IThumbnailProvider), thumbnails.put_void()), S_OK);
    support::unique_hbitmap bitmap;
    // alpha starts as WTSAT_ARGB, so the final check shows that the call really writes WTSAT_RGB.
    WTS_ALPHATYPE alpha = WTSAT_ARGB;
    EXPECT_EQ(thumbnails->GetThumbnail(96, bitmap.put(), &alpha), E_UNEXPECTED) << "no stream yet";
    EXPECT_FALSE(bitmap);
    // The refused null stream does not count as initialisation, because the next Initialize still
    // succeeds.
    EXPECT_EQ(provider->Initialize(nullptr, STGM_READ), E_INVALIDARG);
    auto stream = memory_stream(Bytes(100, 0));
    ASSERT_EQ(provider->Initialize(stream.get(), STGM_READ), S_OK);
    EXPECT_EQ(provider->Initialize(stream.get(), STGM_READ), HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
    EXPECT_EQ(thumbnails->GetThumbnail(0, bitmap.put(), &alpha), E_INVALIDARG);
    EXPECT_EQ(thumbnails->GetThumbnail(96, nullptr, &alpha), E_POINTER);
    // 100 zero bytes are not a drawing, yet the call succeeds, as the damaged drawings do with the
    // substitute.
    EXPECT_EQ(thumbnails->GetThumbnail(96, bitmap.put(), &alpha), S_OK);
    EXPECT_EQ(alpha, WTSAT_RGB);
}

}  // namespace
}  // namespace vespari
