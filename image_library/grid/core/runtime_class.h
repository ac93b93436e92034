// Run-time class records: each grid class names itself, its base and, when it
// can be made by name, a create function. A program that links the grid can
// create a grid, a cell or a default cell from a class name, and the grid
// checks that a cell class it is given derives from the cell base.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace zandor::grid {

class GridObject;

struct RuntimeClass {
    const char* name;
    std::size_t object_size;
    const RuntimeClass* base;           // null for the root
    GridObject* (*create)();            // null for abstract classes

    bool IsDerivedFrom(const RuntimeClass* ancestor) const;
    // A new object of this class, or null when the class is abstract or memory ran out.
    std::unique_ptr<GridObject> CreateObject() const;
};

// Root of the grid's class tree.
class GridObject {
public:
    static const RuntimeClass kRuntimeClass;
    virtual ~GridObject() = default;
    virtual const RuntimeClass* GetRuntimeClass() const { return &kRuntimeClass; }
    bool IsKindOf(const RuntimeClass* ancestor) const { return GetRuntimeClass()->IsDerivedFrom(ancestor); }
};

// Records registered for creation by name. Registration happens during static
// initialisation (one ClassRegistration object per class, beside its record).
const RuntimeClass* FindRuntimeClass(std::string_view name);
std::unique_ptr<GridObject> CreateObjectByName(std::string_view name);

struct ClassRegistration {
    explicit ClassRegistration(const RuntimeClass& record);
};

// The create function of a record: a new T, or null when memory runs out.
template <typename T>
GridObject* CreateInstance() {
    try {
        return new T();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace zandor::grid
