// A loaded plug-in application. One that exports SDS_EntryPoint runs it on
// a thread of its own and talks to the host through sds_link: the host
// hands it a request (100 loaded, 102 function called), the plug-in's
// thread works while the host's waits, and the plug-in's next sds_link
// gives the reply back. A plug-in without SDS_EntryPoint is driven by calling
// its exports directly (find()).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/group_list.h"
#include "support/win/unique_handle.h"

namespace host {

class Application {
public:
    // Loads the library; with SDS_EntryPoint, starts its thread and sends the
    // load request. Null on failure, with the reason in `error`.
    static std::unique_ptr<Application> load(const std::string& path, std::string& error);
    ~Application();  // ends the link and unloads
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const std::string& path() const { return path_; }
    // The application's own thread, on which it shows its dialogs.
    DWORD thread_id() const { return thread_id_; }
    bool linked() const { return linked_; }
    int load_reply() const { return load_reply_; }
    FARPROC find(const char* export_name) const { return GetProcAddress(module_.get(), export_name); }

    // Calls a function the application registered with sds_defun; returns the
    // application's reply (1 result, 3 error) or RTERROR when there is no
    // such function or no link.
    int invoke(const std::string& function, const GroupList& arguments = {});
    std::vector<std::string> functions() const;

    // --- called by the SDS exports, on the application's thread ---
    static Application* current();  // of the calling thread, else the last loaded
    int link(int reply);             // sds_link
    [[noreturn]] void exit(int status);  // sds_exit on the application's thread
    bool on_own_thread() const;
    bool define(const std::string& name, short index);
    bool undefine(const std::string& name);
    int function_code() const { return function_code_; }
    const GroupList& arguments() const { return arguments_; }
    void set_result_void() { result_given_ = true; }
    // Whether the last invoked function reported its result (sds_retvoid ...).
    bool result_given() const { return result_given_; }
    void set_failed() { failed_ = true; }

private:
    Application() = default;
    static DWORD WINAPI thread_main(void* self);
    // Hands a request to the application and waits for its reply; false when
    // its thread ended or did not answer in time.
    bool send(int request, int& reply);
    void end_link();

    std::string path_;
    support::unique_hmodule module_;
    support::unique_handle_t thread_;
    DWORD thread_id_ = 0;
    support::unique_handle_t to_application_;
    support::unique_handle_t to_host_;
    int request_ = 0;
    int reply_ = 0;
    bool linked_ = false;
    bool broken_ = false;
    int load_reply_ = 0;
    struct Function {
        std::string name;
        short index;
    };
    std::vector<Function> functions_;
    int function_code_ = -1;
    GroupList arguments_;
    bool result_given_ = false;
    bool failed_ = false;
};

}  // namespace host
