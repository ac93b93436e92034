// Every shipped binary exports exactly the names its callers look up, undecorated.
// The export directory is read from the file itself, so plug-ins whose imports
// only bind inside the host are checked too.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/core/byte_reader.h"
#include "support/testing/dll_caller.h"

namespace {

// What read_pe gathers from one binary. valid is set once the headers are found, before the
// exports are read, so a file without an export directory is still valid with an empty set.
struct PeImage {
    bool valid = false;
    bool is_dll = false;
    std::uint16_t machine = 0;  // 0x14C for 32-bit x86, 0x8664 for x64
    std::set<std::string> exports;
};

constexpr std::uint16_t kMachineI386 = 0x14C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;

// Maps a relative virtual address to a file offset through the section table.
bool rva_to_offset(const std::vector<std::uint8_t>& file, std::size_t sections, unsigned count, std::uint32_t rva,
                   std::size_t& offset) {
    // Section headers are 40 bytes each: +8 holds the virtual size, +12 the RVA, +16 the raw size
    // and +20 the file offset of the raw data.
    for (unsigned i = 0; i < count; ++i) {
        std::size_t s = sections + i * 40u;
        auto va = support::ByteReader::peek_le<std::uint32_t>(file.data(), file.size(), s + 12);
        auto raw_size = support::ByteReader::peek_le<std::uint32_t>(file.data(), file.size(), s + 16);
        auto raw = support::ByteReader::peek_le<std::uint32_t>(file.data(), file.size(), s + 20);
        auto virtual_size = support::ByteReader::peek_le<std::uint32_t>(file.data(), file.size(), s + 8);
        // A section covers the larger of its two sizes. Example: a section at RVA 0x2000 with its
        // data at file offset 0x800 maps RVA 0x2010 to offset 0x810.
        std::uint32_t span = std::max(raw_size, virtual_size);
        if (rva >= va && rva < va + span) {
            offset = raw + (rva - va);
            // An offset past the end of the file counts as unmapped.
            return offset < file.size();
        }
    }
    return false;
}

PeImage read_pe(const std::string& path) {
    PeImage image;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto peek32 = [&](std::size_t at) { return support::ByteReader::peek_le<std::uint32_t>(file.data(), file.size(), at); };
    auto peek16 = [&](std::size_t at) { return support::ByteReader::peek_le<std::uint16_t>(file.data(), file.size(), at); };
    // A file shorter than the DOS header, or one that does not start with MZ, is returned as not
    // valid; a missing file reads as empty and ends up here too.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return image;
    // The dword at 0x3C gives the offset of the PE signature, and the COFF header follows that
    // signature.
    std::size_t pe = peek32(0x3C);
    if (peek32(pe) != 0x00004550) return image;
    std::size_t coff = pe + 4;
    unsigned sections_count = peek16(coff + 2);
    std::size_t optional = coff + 20;
    // The section table starts right after the optional header, whose size sits at COFF offset 16;
    // offset 18 holds the characteristics, where bit 0x2000 marks a DLL.
    std::size_t sections = optional + peek16(coff + 16);
    image.is_dll = (peek16(coff + 18) & 0x2000) != 0;
    image.machine = peek16(coff);
    // The data directories follow the optional header's fixed fields, which are
    // 16 bytes longer in the 64-bit format (PE32+, magic 0x20B) than in PE32 (0x10B).
    const std::uint16_t magic = peek16(optional);
    if (magic != 0x10B && magic != 0x20B) return image;
    image.valid = true;
    std::uint32_t export_rva = peek32(optional + (magic == 0x20B ? 112 : 96));  // data directory 0
    if (export_rva == 0) return image;
    std::size_t dir;
    if (!rva_to_offset(file, sections, sections_count, export_rva, dir)) return image;
    // In the export directory, offset 24 holds the number of names and offset 32 holds the RVA of
    // the table of name RVAs.
    std::uint32_t names = peek32(dir + 24);
    std::size_t name_table;
    if (!rva_to_offset(file, sections, sections_count, peek32(dir + 32), name_table)) return image;
    for (std::uint32_t i = 0; i < names; ++i) {
        std::size_t name_at;
        // A name whose RVA does not map is skipped instead of failing the whole read.
        if (!rva_to_offset(file, sections, sections_count, peek32(name_table + 4 * i), name_at)) continue;
        std::string name;
        while (name_at < file.size() && file[name_at]) name += static_cast<char>(file[name_at++]);
        image.exports.insert(name);
    }
    return image;
}

struct Deliverable {
    const char* file;
    bool is_dll;
    std::set<std::string> exports;
    // Defaults to 32-bit x86; only the entries in kDeliverables64 set it.
    std::uint16_t machine = kMachineI386;
};

// Each set lists the exact exports; an empty set means the binary must export nothing.
const Deliverable kDeliverables[] = {
    {"Ostavel.exe", false, {}},
    {"KaltremRes.dll", true, {}},
    {"Zandor.dll", true,
     {"ATI_Driver_Entry", "NVidia_Driver_Entry", "LabD3_Driver_Entry", "S3_Driver_Entry", "Intel_Driver_Entry",
      "General_Driver_Entry", "GDI_Direct_Screen", "InitDevice"}},
    {"Tessik.dll", true, {"SCEmfHandle2XML", "SCEmfFile2XML"}},
    {"Palumen.dll", true,
     {"RasterNew", "RasterAlloc", "RasterFree", "RasterFreeAllImages", "RasterGetImageInfo", "RasterDraw",
      "RasterDrawtoFrame", "RasterEntgetModified"}},
    {"Grimbal.dll", true, {"SDS_EntryPoint"}},
    {"Vespari.dll", true, {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}},
};

// The 64-bit build of the thumbnail server, from the 64-bit tree beside this one.
const Deliverable kDeliverables64[] = {
    {"Vespari64.dll", true, {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"},
     kMachineAmd64},
    {"VltCommon64.dll", true, {"_ZN12GlobalSearch4FindEPvPKcPci"}, kMachineAmd64},
};

}  // namespace

TEST(DeliverableExports, EachBinaryExportsExactlyItsNames) {
    for (const Deliverable& d : kDeliverables) {
        SCOPED_TRACE(d.file);
        PeImage image = read_pe(support::testing::dist_path(d.file));
        // ASSERT returns from the test, so a missing or unreadable binary stops the checks for
        // every later entry.
        ASSERT_TRUE(image.valid);
        EXPECT_EQ(image.is_dll, d.is_dll);
        EXPECT_EQ(image.machine, d.machine);
        // Comparing the sets fails on a missing export and on an extra one alike.
        EXPECT_EQ(image.exports, d.exports);
    }
}

TEST(DeliverableExports, The64BitThumbnailServerExportsItsNamesUndecorated) {
    for (const Deliverable& d : kDeliverables64) {
        SCOPED_TRACE(d.file);
        // The 64-bit binaries are read from the directory named by the COMPANIONS_DIST64 macro,
        // not through dist_path.
        PeImage image = read_pe(std::string(COMPANIONS_DIST64) + "/" + d.file);
        ASSERT_TRUE(image.valid) << "not built: the 64-bit tree is built with ./scripts/build.sh windows64";
        EXPECT_EQ(image.is_dll, d.is_dll);
        EXPECT_EQ(image.machine, d.machine);
        EXPECT_EQ(image.exports, d.exports);
    }
}

TEST(DeliverableExports, SelfContainedLibrariesLoadAndResolveByName) {
    // Plug-ins bind to the host executable and are loaded inside it by their own tests.
    for (const char* file : {"Zandor.dll", "Tessik.dll", "Vespari.dll"}) {
        SCOPED_TRACE(file);
        // The library must load into the test process; when it does not, the value of GetLastError
        // is reported.
        support::testing::LoadedDll dll(support::testing::dist_path(file));
        ASSERT_TRUE(dll.loaded()) << "error " << GetLastError();
        // The expected names come from the matching kDeliverables entry, and each one must resolve
        // to a non-null address through find.
        for (const Deliverable& d : kDeliverables)
            if (std::strcmp(d.file, file) == 0)
                for (const std::string& name : d.exports) EXPECT_NE(dll.find(name.c_str()), nullptr) << name;
    }
}
