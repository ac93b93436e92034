// One generic class factory serves a table of classes: each row names a class
// id and the function that makes an object of it.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <span>

#include "thumbnail/extractor/module.h"

namespace vespari {

// Makes a new object and answers it as `iid`.
using CreateInstanceFunction = HRESULT (*)(REFIID iid, void** object);

struct ServedClass {
    const CLSID* clsid;
    CreateInstanceFunction create;
};

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(CreateInstanceFunction create);
    ~ClassFactory();

    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override;
    IFACEMETHODIMP_(ULONG) AddRef() override;
    IFACEMETHODIMP_(ULONG) Release() override;
    IFACEMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    IFACEMETHODIMP LockServer(BOOL lock) override;

private:
    ModuleReference module_;
    CreateInstanceFunction create_;
    CRITICAL_SECTION guard_;  // the factory's own count
    ULONG references_ = 1;
};

// Finds the class in the table and answers its factory as `iid`.
HRESULT get_class_object(std::span<const ServedClass> classes, REFCLSID clsid, REFIID iid, void** object);

}  // namespace vespari
