// Result-buffer lists the host hands out, owned until sds_relrb, and the
// lookups the plug-in makes in them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "host_interface/sds.h"

namespace palumen {

struct ReleaseList {
    void operator()(sds_resbuf* list) const { sds_relrb(list); }
};
using unique_list = std::unique_ptr<sds_resbuf, ReleaseList>;

// The first node of a group code, or null.
sds_resbuf* FindGroup(sds_resbuf* list, int code);
// The n-th node (0-based) of a group code, or null.
sds_resbuf* FindGroup(sds_resbuf* list, int code, int occurrence);
// Every point of a group code, in order.
std::vector<std::array<double, 3>> PointsOf(sds_resbuf* list, int code);

std::optional<short> ShortOf(sds_resbuf* list, int code);
std::optional<long> LongOf(sds_resbuf* list, int code);
std::optional<std::array<double, 3>> PointOf(sds_resbuf* list, int code);

// Reads a system variable of type short; nothing when it is missing or of another type.
std::optional<short> ShortVariable(const char* name);
bool SetShortVariable(const char* name, short value);

}  // namespace palumen
