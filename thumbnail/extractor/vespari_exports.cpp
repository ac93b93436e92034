// The server's entry points, as COM and regsvr32 call them. Each runs through
// the guard: nothing may leave the server through the caller's frames.
#include <windows.h>

#include "support/win/guarded_entry.h"
#include "thumbnail/extractor/class_factory.h"
#include "thumbnail/extractor/module.h"
#include "thumbnail/extractor/registration.h"
#include "thumbnail/extractor/vespari_extractor.h"

namespace {
// The table that get_class_object searches by class id; its one entry pairs the extractor's class
// with VespariExtractor::create.
const vespari::ServedClass kServedClasses[] = {
    {&vespari::kVespariExtractorClsid, &vespari::VespariExtractor::create},
};
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return support::GuardedCall(FALSE, [&]() -> BOOL {
        if (reason == DLL_PROCESS_ATTACH) {
            // The instance is stored on attach, before any class object or registration call can
            // ask for the module's handle or path.
            vespari::set_module_instance(instance);
            // Thread attach and detach notifications are turned off, since nothing here acts on
            // them.
            DisableThreadLibraryCalls(instance);
        }
        return TRUE;
    });
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return support::GuardedComMethod([&] { return vespari::get_class_object(kServedClasses, clsid, iid, object); });
}

STDAPI DllCanUnloadNow() {
    // S_FALSE keeps the DLL loaded while any module lock is still counted.
    return support::GuardedComMethod([] { return vespari::module_lock_count() == 0 ? S_OK : S_FALSE; });
}

STDAPI DllRegisterServer() {
    // The path of this module is the server path that the registration rows' "%MODULE%" entries
    // stand for.
    return support::GuardedComMethod([] { return vespari::register_server(vespari::module_path()); });
}

STDAPI DllUnregisterServer() {
    return support::GuardedComMethod([] { return vespari::unregister_server(); });
}
