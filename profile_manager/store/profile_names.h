// Profile and root names are compared as the registry does: without regard
// to letter case, multi-byte aware.
#pragma once

#include <mbstring.h>

#include <string>

namespace ostavel {

inline bool SameName(const std::string& a, const std::string& b) {
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a.c_str()),
                    reinterpret_cast<const unsigned char*>(b.c_str())) == 0;
}

}  // namespace ostavel
