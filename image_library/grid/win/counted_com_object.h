// IUnknown for the grid's COM objects. Each is made with new (std::nothrow)
// holding one reference and deletes itself when the last one goes, so an object
// a reader or the drag-and-drop loop still holds outlives the window it came from.
#pragma once

#include <windows.h>

#include <type_traits>

#include "support/win/guarded_entry.h"

namespace zandor::grid::win {

// `Interface` is the one interface the object implements; QueryInterface
// answers for it, for IUnknown and for the interfaces named in `AnsweredBases`
// (those `Interface` derives from), all with the same pointer.
template <typename Interface, typename... AnsweredBases>
class CountedComObject : public Interface {
    static_assert((std::is_base_of_v<AnsweredBases, Interface> && ...),
                  "an object answers only for the interfaces it derives from");

public:
    CountedComObject(const CountedComObject&) = delete;
    CountedComObject& operator=(const CountedComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return support::GuardedComMethod([&]() -> HRESULT {
            if (!AnswersFor(iid)) return E_NOINTERFACE;
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        });
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    CountedComObject() = default;
    virtual ~CountedComObject() = default;

private:
    static bool AnswersFor(REFIID iid) {
        return iid == IID_IUnknown || iid == __uuidof(Interface) || ((iid == __uuidof(AnsweredBases)) || ...);
    }

    LONG references_ = 1;
};

}  // namespace zandor::grid::win
