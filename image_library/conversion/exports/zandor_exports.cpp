// The display-driver-style entry points. Each converting entry point hands its
// converter two empty paths, so all a caller sees is the converter's open error.
//
// The host that loads the library owns the process: nothing may escape an entry
// point. Each runs its work through the guard; the entries have no result to
// report a failure with (InitDevice answers 0 whatever happens), so a caught
// failure is silence, as every other failure of the converters is.
#include <cstdint>
#include <string>

#include "image_library/conversion/core/image_converters.h"
#include "support/core/guarded_call.h"

namespace {
using Converter = void (*)(const char*, const char*);

void RunWithEmptyPaths(Converter convert) {
    support::GuardedRun([convert] {
        const std::string source, destination;
        convert(source.c_str(), destination.c_str());
    });
}
}  // namespace

extern "C" {

void __cdecl ATI_Driver_Entry() { RunWithEmptyPaths(zandor::ConvertBmpToJpeg); }
void __cdecl NVidia_Driver_Entry() { RunWithEmptyPaths(zandor::ConvertBmpToJpegExpanded); }
void __cdecl Intel_Driver_Entry() { RunWithEmptyPaths(zandor::ConvertJpegToBmp); }
void __cdecl General_Driver_Entry() { RunWithEmptyPaths(zandor::ConvertJpegToBmp); }
void __cdecl GDI_Direct_Screen() { RunWithEmptyPaths(zandor::ConvertJpegToBmp); }
// Also exported as LabD3_Driver_Entry (an alias in Zandor.def): it returns at once.
void __cdecl S3_Driver_Entry() {}

std::int32_t __cdecl InitDevice(std::uint32_t selector) {
    static void(__cdecl* const kEntries[])() = {
        ATI_Driver_Entry, NVidia_Driver_Entry, S3_Driver_Entry /* LabD3 */, Intel_Driver_Entry, General_Driver_Entry,
        GDI_Direct_Screen,
    };
    support::GuardedRun([selector] {
        if (selector < sizeof kEntries / sizeof kEntries[0]) kEntries[selector]();
    });
    return 0;
}

}  // extern "C"
