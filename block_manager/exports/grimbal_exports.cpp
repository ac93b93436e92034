// The plug-in's entry: the host calls SDS_EntryPoint once on the plug-in's
// own thread, and it answers the host's requests until the link ends.
#include <windows.h>

#include <cstring>

#include "block_manager/command/insblk_command.h"
#include "host_interface/sds.h"
#include "support/core/guarded_call.h"

namespace {

constexpr char kCommandName[] = "c:InsBlk";
constexpr std::size_t kNameBufferSize = 512;

// The argument list of a call, released on every way out.
class Arguments {
public:
    Arguments() : list_(sds_getargs()) {}
    ~Arguments() {
        if (list_) sds_relrb(list_);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

private:
    sds_resbuf* list_;
};

int call_function() {
    if (sds_getfuncode() != 0) {
        sds_fail("Received nonexistent function code.");
        return RTERROR;
    }
    Arguments arguments;  // the command takes none
    // The host's main window owns the dialogs; asked for each run, as the host
    // may have made it anew. The name is written whether wanted or not.
    char application[SDS_MAX_TEXT] = {};
    HWND main_window = nullptr;
    SDS_GetGlobals(application, &main_window, nullptr);
    if (!IsWindow(main_window)) main_window = nullptr;
    return grimbal::run_insert_block(main_window);
}

void answer_host() {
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
        if (request == SDS_RQXLOAD) {
            outcome = sds_defun(kCommandName, 0) == RTNORM ? RTNORM : RTERROR;
        } else if (request == SDS_RQSUBR) {
            // A failure inside the command (out of memory) is the command's
            // error; its owners have put the host back as they found it.
            outcome = support::GuardedCall(RTERROR, call_function);
        } else {
            reply = SDS_RSRSLT;
            continue;
        }
        reply = outcome == RTNORM ? SDS_RSRSLT : SDS_RSERR;
    }
}

}  // namespace

extern "C" void __cdecl SDS_EntryPoint() { support::GuardedRun(answer_host); }
