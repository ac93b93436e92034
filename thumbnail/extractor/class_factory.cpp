/*
 * A COM class factory that makes objects through one creation function, and the lookup that gives
 * out a factory for a class id found in a table. Each factory holds a share of the module lock
 * count while it lives and starts with one reference, which get_class_object drops after querying
 * the wanted interface.
 */
#include "thumbnail/extractor/class_factory.h"

#include <new>

#include "support/win/guarded_entry.h"

namespace vespari {

ClassFactory::ClassFactory(CreateInstanceFunction create) : create_(create) { InitializeCriticalSection(&guard_); }
ClassFactory::~ClassFactory() { DeleteCriticalSection(&guard_); }

// Every method is entered from COM's frames and runs through the guard.

IFACEMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** object) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    });
}

IFACEMETHODIMP_(ULONG) ClassFactory::AddRef() {
    return support::GuardedCall(ULONG{0}, [&] {
        EnterCriticalSection(&guard_);
        const ULONG count = ++references_;
        LeaveCriticalSection(&guard_);
        return count;
    });
}

IFACEMETHODIMP_(ULONG) ClassFactory::Release() {
    return support::GuardedCall(ULONG{0}, [&] {
        EnterCriticalSection(&guard_);
        const ULONG count = --references_;
        LeaveCriticalSection(&guard_);
        // The deletion depends only on the local count, which was read before the lock was left.
        if (count == 0) delete this;
        return count;
    });
}

IFACEMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    return support::GuardedComMethod([&]() -> HRESULT {
        if (!object) return E_POINTER;
        *object = nullptr;
        // An outer object means aggregation, which this factory refuses.
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(iid, object);
    });
}

IFACEMETHODIMP ClassFactory::LockServer(BOOL lock) {
    // Server locks share the module's count with the live objects.
    return support::GuardedComMethod([&] {
        if (lock)
            lock_module();
        else
            unlock_module();
        return S_OK;
    });
}

HRESULT get_class_object(std::span<const ServedClass> classes, REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ServedClass& served : classes) {
        if (!IsEqualCLSID(clsid, *served.clsid)) continue;
        auto* factory = new (std::nothrow) ClassFactory(served.create);
        if (!factory) return E_OUTOFMEMORY;
        // Example: a successful query takes the count from one to two, and Release leaves one for
        // the caller; a failed query leaves one, which Release drops to zero, deleting the
        // factory.
        const HRESULT result = factory->QueryInterface(iid, object);
        factory->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace vespari
