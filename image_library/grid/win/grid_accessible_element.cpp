/*
 * Implements the COM objects a screen reader holds for the grid. One class serves the table, a row
 * or a cell, told apart by the element it was made for, and a second class enumerates a selection
 * of several cells. Each object keeps a counted reference on the link it shares with the grid
 * window. Calls that read the grid first check through Connected that the link still names a grid
 * and a live window, then build a fresh view and hand the work to the view functions. Any result
 * naming another element is a new object made by CreateAccessibleElement, and its one reference
 * passes to the caller.
 */
#include "image_library/grid/win/grid_accessible_element.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "image_library/grid/win/counted_com_object.h"
#include "image_library/grid/win/grid_accessible.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "support/win/guarded_entry.h"
#include "support/win/text_encoding.h"

namespace zandor::grid::win {
namespace {

// A selection of a whole million-row grid is reported as its first cells only.
constexpr std::size_t kMostSelectedCellsReported = 4096;

// A reader (possibly in another process) may hold our objects after the
// window, and any program unloading the library, is gone; their code must
// stay mapped for as long as the process runs, so the first object pins the module.
void PinThisModule() {
    // The static's initializer runs once, even when the first calls are concurrent.
    // GET_MODULE_HANDLE_EX_FLAG_PIN keeps the module loaded until the process ends, whatever
    // FreeLibrary calls follow. FROM_ADDRESS picks the module that holds this function's code.
    static const bool pinned = [] {
        HMODULE module = nullptr;
        return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  reinterpret_cast<LPCSTR>(&PinThisModule), &module) != FALSE;
    }();
    (void)pinned;
}

// Empty text answers S_FALSE and leaves *out as the caller set it, which is null in every caller.
// Other text is widened and copied with its exact length. A failed allocation gives E_OUTOFMEMORY.
HRESULT TextResult(const std::string& text, BSTR* out) {
    if (text.empty()) return S_FALSE;
    const std::wstring wide = support::ansi_to_wide(text);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void SetEmpty(VARIANT* out) {
    VariantInit(out);
    out->vt = VT_EMPTY;
}

// Stores a new object for `element` as VT_DISPATCH. Its one reference passes to whoever owns the
// VARIANT, and VariantClear releases it. IAccessible derives from IDispatch, so the pointer goes
// in as it is.
HRESULT DispatchResult(AccessibleGridLink* link, const AccessibleElement& element, VARIANT* out) {
    IAccessible* object = CreateAccessibleElement(link, element);
    if (!object) return E_OUTOFMEMORY;
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

// self_ fixes whether an object stands for the table, a row or a cell, and the methods branch on
// it. Methods that take a VARIANT child go through Resolve, so a reader can ask a table or a row
// about one of its children by id without making an object for that child.
class GridAccessibleObject final : public CountedComObject<IAccessible, IDispatch> {
public:
    // Each object holds its own reference on the link and releases it in its destructor. The link
    // therefore lives until the last object and the window's GridAccessibility have both let it
    // go.
    GridAccessibleObject(AccessibleGridLink* link, const AccessibleElement& element) : link_(link), self_(element) {
        link_->AddRef();
    }

    // --- IDispatch: no type information; readers call the methods directly ---
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // A count of zero tells IDispatch clients that there is no type information to fetch.
        return support::GuardedComMethod([&]() -> HRESULT {
            if (!count) return E_POINTER;
            *count = 0;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        return Unsupported(E_NOTIMPL, [&] {
            if (info) *info = nullptr;
        });
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return Unsupported(E_NOTIMPL, [] {});
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return Unsupported(E_NOTIMPL, [] {});
    }

    // --- IAccessible: the tree ---
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            if (!ElementExists(view, self_)) return E_FAIL;
            // The table's parent lies outside the grid: it is the object the system builds for the
            // whole window. If that object cannot be made, the table answers S_FALSE (no parent)
            // rather than an error.
            if (self_.kind == AccessibleKind::kTable) {
                // Above the client area: the window's own object, as the system makes it.
                const HRESULT made = AccessibleObjectFromWindow(view.window, static_cast<DWORD>(OBJID_WINDOW),
                                                                IID_IDispatch, reinterpret_cast<void**>(parent));
                return SUCCEEDED(made) && *parent ? S_OK : S_FALSE;
            }
            // A cell's parent is its row and a row's parent is the table. This is the same tree
            // that ChildCount describes.
            const AccessibleElement up =
                self_.kind == AccessibleKind::kCell ? AccessibleElement::Row(self_.row) : AccessibleElement::Table();
            IAccessible* object = CreateAccessibleElement(link_, up);
            if (!object) return E_OUTOFMEMORY;
            *parent = object;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            if (!ElementExists(view, self_)) return E_FAIL;
            *count = ChildCount(view, self_);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            AccessibleElement target;
            // Resolve runs first, so an unknown id or a vanished element is reported before the
            // self check. VT_EMPTY and CHILDID_SELF resolve to this element and are then refused,
            // because get_accChild hands out only children, each as a full object.
            if (const HRESULT resolved = Resolve(view, child, target); FAILED(resolved)) return resolved;
            if (child.vt != VT_I4 || child.lVal == CHILDID_SELF) return E_INVALIDARG;
            IAccessible* object = CreateAccessibleElement(link_, target);
            if (!object) return E_OUTOFMEMORY;
            *out = object;
            return S_OK;
        });
    }

    // --- IAccessible: what an element is ---
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return TextProperty(child, name, [](const AccessibleGrid& view, const AccessibleElement& element) {
            return ElementName(view, element);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            AccessibleElement target;
            if (const HRESULT resolved = Resolve(view, child, target); FAILED(resolved)) return resolved;
            // Only cells have a value, and it is the same text as their name. Rows and the table
            // answer DISP_E_MEMBERNOTFOUND.
            if (target.kind != AccessibleKind::kCell) return DISP_E_MEMBERNOTFOUND;
            return TextResult(ElementName(view, target), value);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return TextProperty(child, description, [](const AccessibleGrid& view, const AccessibleElement& element) {
            return ElementDescription(view, element);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return NumberProperty(child, role, ElementRole);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return NumberProperty(child, state, ElementState);
    }
    // No help, shortcut or default action; names and values are not set by readers.
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        return Unsupported(DISP_E_MEMBERNOTFOUND, [&] {
            if (help) *help = nullptr;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        return Unsupported(DISP_E_MEMBERNOTFOUND, [&] {
            if (file) *file = nullptr;
            if (topic) *topic = 0;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        return Unsupported(DISP_E_MEMBERNOTFOUND, [&] {
            if (shortcut) *shortcut = nullptr;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override {
        return Unsupported(DISP_E_MEMBERNOTFOUND, [&] {
            if (action) *action = nullptr;
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
        return Unsupported(DISP_E_MEMBERNOTFOUND, [] {});
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return Unsupported(DISP_E_MEMBERNOTFOUND, [] {}); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return Unsupported(DISP_E_MEMBERNOTFOUND, [] {}); }

    // --- IAccessible: focus and selection ---
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        SetEmpty(out);
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            if (!ElementExists(view, self_)) return E_FAIL;
            // Focus is reported only while the grid window or one of its children holds the
            // keyboard focus; otherwise the answer is S_FALSE with an empty VARIANT. The table and
            // a row both return the focus cell as an object, even though that cell is the table's
            // grandchild. The table answers CHILDID_SELF when no valid cell has the focus. A cell
            // answers CHILDID_SELF only when it is the focus cell.
            if (!GridHasKeyboardFocus(view)) return S_FALSE;
            const CellId focus = view.grid.GetFocusCell();
            const bool focus_valid = view.grid.IsValid(focus);
            switch (self_.kind) {
            case AccessibleKind::kTable:
                if (focus_valid) return DispatchResult(link_, AccessibleElement::Cell(focus), out);
                out->vt = VT_I4;
                out->lVal = CHILDID_SELF;
                return S_OK;
            case AccessibleKind::kRow:
                if (focus_valid && focus.row == self_.row) return DispatchResult(link_, AccessibleElement::Cell(focus), out);
                return S_FALSE;
            case AccessibleKind::kCell:
                if (!(focus == CellId{self_.row, self_.column})) return S_FALSE;
                out->vt = VT_I4;
                out->lVal = CHILDID_SELF;
                return S_OK;
            }
            return S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;

    // --- IAccessible: where things are ---
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            AccessibleElement target;
            if (const HRESULT resolved = Resolve(view, child, target); FAILED(resolved)) return resolved;
            const RECT rect = ElementScreenRect(view, target);
            *left = rect.left;
            *top = rect.top;
            *width = rect.right - rect.left;
            *height = rect.bottom - rect.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        SetEmpty(end);
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            AccessibleElement from;
            if (const HRESULT resolved = Resolve(view, start, from); FAILED(resolved)) return resolved;
            // Only the eight directions from NAVDIR_UP to NAVDIR_LASTCHILD are accepted. A valid
            // direction that leads nowhere answers S_FALSE and leaves *end empty.
            if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) return E_INVALIDARG;
            AccessibleElement to;
            if (!NavigateFrom(view, from, direction, to)) return S_FALSE;
            // `start` may name a child of this element, so navigation can begin from a row or cell
            // other than this one. The element reached always comes back as a new object.
            return DispatchResult(link_, to, end);
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
        if (!out) return E_POINTER;
        SetEmpty(out);
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            if (!ElementExists(view, self_)) return E_FAIL;
            AccessibleElement hit;
            if (!HitTest(view, self_, POINT{x, y}, hit)) return S_FALSE;
            // HitTest goes at most one level down, so a hit of the same kind means the point is on
            // this element itself. That case answers CHILDID_SELF instead of making a new object.
            if (hit.kind == self_.kind) {
                out->vt = VT_I4;
                out->lVal = CHILDID_SELF;
                return S_OK;
            }
            return DispatchResult(link_, hit, out);
        });
    }

private:
    ~GridAccessibleObject() override { link_->Release(); }

    // A method this object does not offer: clears its outputs and says so.
    template <typename ClearOutputs>
    static HRESULT Unsupported(HRESULT answer, ClearOutputs&& clear) {
        return support::GuardedComMethod([&]() -> HRESULT {
            clear();
            return answer;
        });
    }

    // Runs a method's body against the grid, or answers that the grid is gone.
    template <typename Body>
    HRESULT Connected(Body&& body) {
        return support::GuardedComMethod([&]() -> HRESULT {
            // A cleared link and a handle that no longer names a window both count as gone and
            // answer CO_E_OBJNOTCONNECTED. The view is rebuilt on every call, so no grid state is
            // kept between a reader's calls.
            if (!link_->grid || !IsWindow(link_->window)) return CO_E_OBJNOTCONNECTED;
            const AccessibleGrid view{*link_->grid, link_->window};
            return body(view);
        });
    }

    // The element a method's child argument names: this one, or one of its children.
    HRESULT Resolve(const AccessibleGrid& view, const VARIANT& child, AccessibleElement& target) const {
        // The element must still exist, because a row or cell object outlives any shrinking of the
        // grid. A child must be a VT_I4 id that ChildById maps to an existing element; any other
        // VARIANT type is E_INVALIDARG. Under a table, ids past the rows name cells, so the ids
        // sent with events resolve here.
        if (!ElementExists(view, self_)) return E_FAIL;
        if (child.vt == VT_EMPTY || (child.vt == VT_I4 && child.lVal == CHILDID_SELF)) {
            target = self_;
            return S_OK;
        }
        if (child.vt != VT_I4 || !ChildById(view, self_, child.lVal, target) || !ElementExists(view, target))
            return E_INVALIDARG;
        return S_OK;
    }

    // Shared body of the text getters: it resolves the child, reads its text through `read`, and
    // returns a BSTR, or S_FALSE when the text is empty.
    template <typename Read>
    HRESULT TextProperty(const VARIANT& child, BSTR* out, Read&& read) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            AccessibleElement target;
            if (const HRESULT resolved = Resolve(view, child, target); FAILED(resolved)) return resolved;
            return TextResult(read(view, target), out);
        });
    }

    // The numeric counterpart of TextProperty, answering in VT_I4. `read` is a plain function
    // pointer, which ElementRole and ElementState match directly.
    HRESULT NumberProperty(const VARIANT& child, VARIANT* out,
                           LONG (*read)(const AccessibleGrid&, const AccessibleElement&)) {
        if (!out) return E_POINTER;
        SetEmpty(out);
        return Connected([&](const AccessibleGrid& view) -> HRESULT {
            AccessibleElement target;
            if (const HRESULT resolved = Resolve(view, child, target); FAILED(resolved)) return resolved;
            out->vt = VT_I4;
            out->lVal = read(view, target);
            return S_OK;
        });
    }

    AccessibleGridLink* link_;
    // const, so an object stands for one element for its whole life. Once that row or cell leaves
    // the grid, its methods answer E_FAIL instead of moving to another element.
    const AccessibleElement self_;
};

// The selected cells of a table or row when there are more than one.
class SelectedCellEnumerator final : public CountedComObject<IEnumVARIANT> {
public:
    // The enumerator owns its copy of the cell list, taken when get_accSelection ran, so later
    // changes to the selection do not reach it. next_ is the index of the next cell that Next
    // hands out.
    SelectedCellEnumerator(AccessibleGridLink* link, std::vector<CellId> cells, std::size_t next = 0)
        : link_(link), cells_(std::move(cells)), next_(next) {
        link_->AddRef();
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        // `fetched` may be null only when one item is asked for. It is zeroed first, so every
        // early return reports nothing fetched.
        if (!items || (count > 1 && !fetched)) return E_POINTER;
        return support::GuardedComMethod([&]() -> HRESULT {
            if (!link_->grid) return CO_E_OBJNOTCONNECTED;
            ULONG done = 0;
            for (; done < count && next_ < cells_.size(); ++done, ++next_) {
                VariantInit(&items[done]);
                if (const HRESULT made = DispatchResult(link_, AccessibleElement::Cell(cells_[next_]), &items[done]);
                    FAILED(made)) {
                    // If a failure comes part way through, the items already filled are cleared so
                    // the caller is left holding no references. The error is returned with
                    // *fetched still zero.
                    for (ULONG i = 0; i < done; ++i) VariantClear(&items[i]);
                    return made;
                }
            }
            if (fetched) *fetched = done;
            // With 5 cells left and a count of 8, Next fills 5 items, sets *fetched to 5 and
            // answers S_FALSE.
            return done == count ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        return support::GuardedComMethod([&]() -> HRESULT {
            // The skip is clamped to what is left. With 3 cells left, Skip(5) moves to the end and
            // answers S_FALSE; Skip(3) also ends there but answers S_OK.
            const std::size_t left = cells_.size() - next_;
            next_ += count < left ? count : left;
            return count <= left ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        return support::GuardedComMethod([&]() -> HRESULT {
            next_ = 0;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return support::GuardedComMethod([&]() -> HRESULT {
            // The clone starts at the same position with its own list and its own link reference,
            // so the two enumerators advance independently.
            auto* copy = new (std::nothrow) SelectedCellEnumerator(link_, cells_, next_);
            if (!copy) return E_OUTOFMEMORY;
            *out = copy;
            return S_OK;
        });
    }

private:
    ~SelectedCellEnumerator() override { link_->Release(); }

    AccessibleGridLink* link_;
    std::vector<CellId> cells_;
    std::size_t next_;
};

// Only cells are ever reported as selected, and a cell object itself has no selection. No cells
// answers S_FALSE, one cell comes back as a VT_DISPATCH object, and more than one comes back as an
// enumerator in VT_UNKNOWN. At most kMostSelectedCellsReported cells are listed.
HRESULT STDMETHODCALLTYPE GridAccessibleObject::get_accSelection(VARIANT* out) {
    if (!out) return E_POINTER;
    SetEmpty(out);
    return Connected([&](const AccessibleGrid& view) -> HRESULT {
        if (!ElementExists(view, self_)) return E_FAIL;
        std::vector<CellId> cells = SelectedCells(view, self_, kMostSelectedCellsReported);
        if (cells.empty()) return S_FALSE;
        if (cells.size() == 1) return DispatchResult(link_, AccessibleElement::Cell(cells.front()), out);
        auto* enumerator = new (std::nothrow) SelectedCellEnumerator(link_, std::move(cells));
        if (!enumerator) return E_OUTOFMEMORY;
        out->vt = VT_UNKNOWN;
        out->punkVal = enumerator;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE GridAccessibleObject::accSelect(long flags, VARIANT child) {
    return Connected([&](const AccessibleGrid& view) -> HRESULT {
        AccessibleElement target;
        // Resolve lets a table or row select one of its children by id, while SelectElement
        // refuses the table itself.
        if (const HRESULT resolved = Resolve(view, child, target); FAILED(resolved)) return resolved;
        const HRESULT selected = SelectElement(view, target, flags);
        // A selection change reaches the reader through the owner's notification;
        // a move of the focus alone is told here.
        if (SUCCEEDED(selected) && link_->events) link_->events->OnFocusMayHaveMoved();
        return selected;
    });
}

}  // namespace

// Every object passes through here, so the module is pinned before the first object exists.
// new(std::nothrow) turns a failed allocation into the null that the callers test for.
IAccessible* CreateAccessibleElement(AccessibleGridLink* link, const AccessibleElement& element) {
    PinThisModule();
    return new (std::nothrow) GridAccessibleObject(link, element);
}

}  // namespace zandor::grid::win
