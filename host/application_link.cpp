#include "host/application_link.h"

#include "host/drawing_database.h"
#include "host/plugin_dialogs.h"
#include "host_interface/sds.h"

namespace host {
namespace {

thread_local Application* t_application = nullptr;
Application* g_last_loaded = nullptr;

// How long the host waits for an application's reply before it takes the
// link as broken; a plug-in waiting for a dialog nobody closes must not hang
// a test run.
constexpr DWORD kReplyTimeoutMs = 120000;
constexpr DWORD kExitTimeoutMs = 10000;
// How often the host looks at the application's dialogs while it waits.
constexpr DWORD kDialogPollMs = 25;

using EntryPoint = void(__cdecl*)();

// Waits for one of the handles while delivering the messages sent to this
// thread's windows: a plug-in's dialog disables its owner window on the
// host's thread, and the host may resize a window made on the plug-in's
// thread; a plain wait on either side would deadlock on such a message.
DWORD wait_pumping(DWORD count, const HANDLE* handles, DWORD timeout_ms) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        DWORD left = timeout_ms == INFINITE ? INFINITE : (elapsed >= timeout_ms ? 0 : timeout_ms - elapsed);
        DWORD outcome = MsgWaitForMultipleObjects(count, handles, FALSE, left, QS_SENDMESSAGE);
        if (outcome != WAIT_OBJECT_0 + count) return outcome;
        MSG message;
        // Only sent messages are wanted here; PeekMessage delivers them.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

std::unique_ptr<Application> Application::load(const std::string& path, std::string& error) {
    std::unique_ptr<Application> application(new Application());
    application->path_ = path;
    application->module_.reset(LoadLibraryA(path.c_str()));
    if (!application->module_) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    g_last_loaded = application.get();
    if (!application->find("SDS_EntryPoint")) return application;

    application->to_application_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    application->to_host_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!application->to_application_ || !application->to_host_) {
        error = "cannot create the link events";
        return nullptr;
    }
    application->thread_.reset(
        CreateThread(nullptr, 0, &Application::thread_main, application.get(), 0, &application->thread_id_));
    if (!application->thread_) {
        error = "cannot start the application thread";
        return nullptr;
    }
    // The application's first sds_link says it is ready for requests.
    HANDLE waits[] = {application->to_host_.get(), application->thread_.get()};
    if (wait_pumping(2, waits, kReplyTimeoutMs) != WAIT_OBJECT_0) {
        error = "the application did not open its link";
        return application;  // its thread ended or hangs; keep the module for inspection
    }
    application->linked_ = true;
    int reply = 0;
    if (application->send(SDS_RQXLOAD, reply)) application->load_reply_ = reply;
    return application;
}

DWORD WINAPI Application::thread_main(void* self) {
    auto* application = static_cast<Application*>(self);
    t_application = application;
    auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(application->find("SDS_EntryPoint")));
    entry();
    return 0;
}

Application::~Application() {
    end_link();
    if (g_last_loaded == this) g_last_loaded = nullptr;
}

void Application::end_link() {
    if (!thread_) return;
    if (linked_) {
        int reply = 0;
        send(SDS_RQXUNLD, reply);
    }
    broken_ = true;
    request_ = -1;
    SetEvent(to_application_.get());
    HANDLE thread = thread_.get();
    if (wait_pumping(1, &thread, kExitTimeoutMs) != WAIT_OBJECT_0) {
        // A thread that will not end cannot have its code unloaded under it.
        TerminateThread(thread_.get(), 1);
        module_.release();
    }
    linked_ = false;
}

bool Application::send(int request, int& reply) {
    if (!linked_ || broken_) return false;
    request_ = request;
    SetEvent(to_application_.get());
    HANDLE waits[] = {to_host_.get(), thread_.get()};
    // The scripted user answers the dialogs the application shows meanwhile.
    const DWORD start = GetTickCount();
    DWORD outcome = WAIT_TIMEOUT;
    while ((outcome = wait_pumping(2, waits, kDialogPollMs)) == WAIT_TIMEOUT && GetTickCount() - start < kReplyTimeoutMs)
        answer_dialogs(thread_id_);
    if (outcome == WAIT_OBJECT_0) {
        reply = reply_;
        return true;
    }
    linked_ = false;
    if (outcome == WAIT_TIMEOUT) broken_ = true;
    return false;
}

int Application::invoke(const std::string& function, const GroupList& arguments) {
    if (!linked_) return RTERROR;
    for (const Function& entry : functions_) {
        if (upper_case(entry.name) != upper_case(function)) continue;
        function_code_ = entry.index;
        arguments_ = arguments;
        result_given_ = false;
        failed_ = false;
        int reply = 0;
        if (!send(SDS_RQSUBR, reply)) return RTERROR;
        return reply;
    }
    return RTERROR;
}

std::vector<std::string> Application::functions() const {
    std::vector<std::string> names;
    for (const Function& entry : functions_) names.push_back(entry.name);
    return names;
}

Application* Application::current() { return t_application ? t_application : g_last_loaded; }

bool Application::on_own_thread() const { return t_application == this; }

int Application::link(int reply) {
    if (!on_own_thread() || broken_) return -1;
    reply_ = reply;
    SetEvent(to_host_.get());
    HANDLE request = to_application_.get();
    wait_pumping(1, &request, INFINITE);
    return broken_ ? -1 : request_;
}

void Application::exit(int status) {
    linked_ = false;
    ExitThread(static_cast<DWORD>(status));
}

bool Application::define(const std::string& name, short index) {
    if (name.empty() || index < 0) return false;
    for (Function& entry : functions_) {
        if (upper_case(entry.name) == upper_case(name)) {
            entry.index = index;
            return true;
        }
    }
    functions_.push_back({name, index});
    return true;
}

bool Application::undefine(const std::string& name) {
    for (auto it = functions_.begin(); it != functions_.end(); ++it) {
        if (upper_case(it->name) == upper_case(name)) {
            functions_.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace host
