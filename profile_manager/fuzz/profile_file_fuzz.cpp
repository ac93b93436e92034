// Rewrites arbitrary bytes taken as a profile file and reads its header and
// its keys, in a single-byte code page and in one of two-byte characters;
// and reads the same bytes as a backup's file name.
#include "profile_manager/core/backup_names.h"
#include "profile_manager/core/profile_file.h"
#include "profile_manager/core/profile_file_contents.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Exercise(std::string_view bytes, const ostavel::TextCodec& codec) {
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
        volatile std::size_t sum = outcome.dropped_lines;
        for (char c : sink.text) sum = sum + static_cast<unsigned char>(c);
    }
    {
        ostavel::MemoryByteSource source(bytes);
        auto header = ostavel::ReadProfileHeaderText(source, "Software\\V\\P", codec);
        volatile std::size_t sum = 0;
        for (char c : header.name + header.description) sum = sum + static_cast<unsigned char>(c);
    }
    {
        ostavel::MemoryByteSource source(bytes);
        ostavel::ProfileFileContents contents = ostavel::ReadProfileFileContents(source, codec);
        volatile std::size_t sum = contents.ends_inside_text;
        for (const ostavel::ProfileFileKey& key : contents.keys) {
            for (char16_t c : key.path) sum = sum + c;
            for (const std::u16string& name : key.value_names)
                for (char16_t c : name) sum = sum + c;
        }
    }
    // The bytes as a file name in the backups folder.
    if (std::optional<ostavel::BackupFileNameParts> parts = ostavel::ParseBackupFileName(bytes)) {
        volatile std::int64_t sum = parts->time.Seconds();
        for (char c : parts->profile_name) sum = sum + static_cast<unsigned char>(c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const ostavel::TextCodec latin1 = ostavel::TextCodec::Latin1();
    // Lead bytes as in the Japanese code page; a trail byte may be 0x5C.
    static const ostavel::TextCodec two_byte = [] {
        ostavel::TextCodec codec = ostavel::TextCodec::Latin1();
        codec.is_lead_byte = [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
        return codec;
    }();
    Exercise(bytes, latin1);
    Exercise(bytes, two_byte);
    return 0;
}
