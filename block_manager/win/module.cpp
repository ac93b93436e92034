/*
 * Finds the plug-in's own module and loads its string-table texts through it, and answers whether
 * a byte starts a two-byte ANSI character.
 */
#include "block_manager/win/module.h"

namespace grimbal {

HINSTANCE module_instance() {
    // The module that holds this function: the plug-in, wherever the host loaded it.
    HMODULE module = nullptr;
    // Looking up the address of this function gives the plug-in's module, not the host's
    // executable. The unchanged-refcount flag means nothing has to be freed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&module_instance), &module);
    return module;
}

std::string load_string(UINT id) {
    char text[512] = {};
    const int length = LoadStringA(module_instance(), id, text, sizeof text);
    // A missing id gives length 0 and so an empty string; longer texts are cut at 511 characters.
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::wstring load_wide_string(UINT id) {
    wchar_t text[512] = {};
    const int length = LoadStringW(module_instance(), id, text, 512);
    return std::wstring(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool is_ansi_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace grimbal
