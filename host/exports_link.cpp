// The application protocol: start-up, the request/reply link, registered
// functions, results, and messages.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/group_list.h"
#include "host/host_state.h"
#include "host/plugin_dialogs.h"

using namespace host;

extern "C" {

int __cdecl SDS_GetGlobals(char* app_name, HWND__** main_window, HINSTANCE__** instance) {
    Application* application = Application::current();
    if (app_name) {
        std::string name = application ? application->path() : std::string();
        // The path is cut to SDS_MAX_TEXT - 1 bytes so the terminator still fits. With no current
        // application the caller gets an empty string.
        std::size_t length = std::min<std::size_t>(name.size(), SDS_MAX_TEXT - 1);
        std::memcpy(app_name, name.data(), length);
        app_name[length] = '\0';
    }
    if (main_window) *main_window = state().view.window();
    if (instance) *instance = GetModuleHandleA(nullptr);
    return RTNORM;
}

int __cdecl sds_init(int argc, char* argv[]) {
    // Only the shape of the arguments is checked: a negative count, or a positive count with no
    // array, is refused. Nothing is stored.
    if (argc < 0 || (argc > 0 && !argv)) return RTERROR;
    return RTNORM;
}

int __cdecl sds_link(int reply) {
    Application* application = Application::current();
    // With no current application the reply is -1, not RTERROR.
    if (!application) return -1;
    return application->link(reply);
}

int __cdecl sds_defun(const char* name, short index) {
    Application* application = Application::current();
    // While function_definitions_refused() holds, definitions are refused before they reach the
    // application.
    if (!application || !name || function_definitions_refused()) return RTERROR;
    return application->define(name, index) ? RTNORM : RTERROR;
}

// The index argument is ignored: a function is removed by name alone.
int __cdecl sds_undef(const char* name, short) {
    Application* application = Application::current();
    if (!application || !name) return RTERROR;
    return application->undefine(name) ? RTNORM : RTERROR;
}

int __cdecl sds_getfuncode(void) {
    Application* application = Application::current();
    return application ? application->function_code() : RTERROR;
}

sds_resbuf* __cdecl sds_getargs(void) {
    Application* application = Application::current();
    if (!application) return nullptr;
    // Each call builds a new list in host memory from the stored arguments, which the caller
    // releases with sds_relrb. An empty argument list gives null.
    return make_list(application->arguments());
}

int __cdecl sds_retvoid(void) {
    if (Application* application = Application::current()) application->set_result_void();
    return RTNORM;
}

int __cdecl sds_fail(const char* message) {
    if (Application* application = Application::current()) application->set_failed();
    // The message goes to the transcript as an error entry, or as an empty text when it is null.
    // This happens even when no application is current.
    state().input.record(TranscriptEntry::Kind::error, message ? message : "");
    return RTNORM;
}

int __cdecl sds_exit(int status) {
    Application* application = Application::current();
    if (application && application->on_own_thread()) application->exit(status);
    // Called outside an application's own thread there is no link to end.
    return RTERROR;
}

int __cdecl sds_printf(const char* format, ...) {
    if (!format) return RTERROR;
    va_list args;
    va_start(args, format);
    va_list measure;
    // vsnprintf consumes a va_list, so the length is measured on a copy and the original is kept
    // for the real write.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return RTERROR;
    }
    // The buffer is one byte longer than the measured length, to hold the terminator: a format
    // giving "42" measures 2 and gets a 3-byte buffer.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    record_message(text.data());
    return RTNORM;
}

}  // extern "C"
