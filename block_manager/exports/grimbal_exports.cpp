// The plug-in's entry: the host calls SDS_EntryPoint once on the plug-in's
// own thread, and it answers the host's requests until the link ends.
#include <windows.h>

#include <cstring>

#include "block_manager/command/insblk_command.h"
#include "host_interface/sds.h"

namespace {

constexpr char kCommandName[] = "c:InsBlk";
constexpr std::size_t kNameBufferSize = 512;

int call_function() {
    if (sds_getfuncode() != 0) {
        sds_fail("Received nonexistent function code.");
        return RTERROR;
    }
    sds_resbuf* arguments = sds_getargs();  // the command takes none
    // The host's main window owns the dialogs; asked for each run, as the host may have made it anew.
    HWND main_window = nullptr;
    SDS_GetGlobals(nullptr, &main_window, nullptr);
    if (!IsWindow(main_window)) main_window = nullptr;
    int result = RTERROR;
    try {
        result = grimbal::run_insert_block(main_window);
    } catch (...) {
        // Out of memory inside the command: it fails, the host goes on.
        result = RTERROR;
    }
    if (arguments) sds_relrb(arguments);
    return result;
}

}  // namespace

extern "C" void __cdecl SDS_EntryPoint() {
    char host_text[SDS_MAX_TEXT] = {};
    HWND main_window = nullptr;
    HINSTANCE host_instance = nullptr;
    SDS_GetGlobals(host_text, &main_window, &host_instance);
    char application_name[kNameBufferSize] = {};
    std::strncpy(application_name, host_text, kNameBufferSize - 1);
    char* arguments[1] = {application_name};
    sds_init(1, arguments);

    int reply = SDS_RSRSLT;
    for (;;) {
        const int request = sds_link(reply);
        if (request < 0) {
            sds_printf("Templt: bad status from sds_link() = %d\n", request);
            sds_exit(-1);
            return;
        }
        int outcome = RTNORM;
        if (request == SDS_RQXLOAD) outcome = sds_defun(kCommandName, 0) == RTNORM ? RTNORM : RTERROR;
        else if (request == SDS_RQSUBR) outcome = call_function();
        else {
            reply = SDS_RSRSLT;
            continue;
        }
        reply = outcome == RTNORM ? SDS_RSRSLT : SDS_RSERR;
    }
}
