/*
 * Keeps a process-wide list of registered class records and looks them up by name, ignoring ASCII
 * letter case and returning the first match in registration order. Creation by name goes through
 * the found record's create function. Ancestry checks walk a record's base chain up to the root.
 */
#include "image_library/grid/core/runtime_class.h"

#include <vector>

namespace zandor::grid {
namespace {

std::vector<const RuntimeClass*>& Registry() {
    // A function-local static is built on first use, so registrations that run during other files'
    // static initialisation always find the vector constructed.
    static std::vector<const RuntimeClass*> records;
    return records;
}

// Only ASCII a to z are folded, so "gridcell" matches "GridCell" while any other byte must match
// exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const RuntimeClass GridObject::kRuntimeClass{"GridObject", sizeof(GridObject), nullptr, nullptr};

bool RuntimeClass::IsDerivedFrom(const RuntimeClass* ancestor) const {
    for (const RuntimeClass* record = this; record; record = record->base)
        if (record == ancestor) return true;
    return false;
}

std::unique_ptr<GridObject> RuntimeClass::CreateObject() const {
    return std::unique_ptr<GridObject>(create ? create() : nullptr);
}

ClassRegistration::ClassRegistration(const RuntimeClass& record) { Registry().push_back(&record); }

const RuntimeClass* FindRuntimeClass(std::string_view name) {
    for (const RuntimeClass* record : Registry())
        if (SameNameIgnoringCase(record->name, name)) return record;
    return nullptr;
}

std::unique_ptr<GridObject> CreateObjectByName(std::string_view name) {
    const RuntimeClass* record = FindRuntimeClass(name);
    return record ? record->CreateObject() : nullptr;
}

}  // namespace zandor::grid
