// The text records of an enhanced metafile, as plain strings (ASCII text only).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/core/guarded_call.h"

namespace zandor::grid::testing {

// A failure stops the enumeration (0) instead of crossing the system's frames.
inline int CALLBACK CollectMetafileText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM texts) {
    return support::GuardedCall(0, [&] {
        auto* out = reinterpret_cast<std::vector<std::string>*>(texts);
        if (record->iType == EMR_EXTTEXTOUTW) {
            const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
            const auto* chars =
                reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + t->emrtext.offString);
            std::string s;
            for (DWORD i = 0; i < t->emrtext.nChars; ++i) s += static_cast<char>(chars[i]);
            out->push_back(s);
        } else if (record->iType == EMR_EXTTEXTOUTA) {
            const auto* t = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
            out->push_back(std::string(reinterpret_cast<const char*>(record) + t->emrtext.offString, t->emrtext.nChars));
        }
        return 1;
    });
}

inline std::vector<std::string> MetafileTexts(HENHMETAFILE emf) {
    std::vector<std::string> texts;
    EnumEnhMetaFile(nullptr, emf, CollectMetafileText, &texts, nullptr);
    return texts;
}

}  // namespace zandor::grid::testing
