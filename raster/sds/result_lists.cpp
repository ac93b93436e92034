/*
 * Lookups walk host result-buffer lists through rbnext and match restype against a group code.
 * They read the union member for the expected type and never release the list. System variables
 * are read and written as shorts through sds_getvar and sds_setvar.
 */
#include "raster/sds/result_lists.h"

#include <array>

namespace palumen {

sds_resbuf* FindGroup(sds_resbuf* list, int code) { return FindGroup(list, code, 0); }

sds_resbuf* FindGroup(sds_resbuf* list, int code, int occurrence) {
    for (sds_resbuf* node = list; node; node = node->rbnext)
        if (node->restype == code && occurrence-- == 0) return node;
    return nullptr;
}

std::vector<std::array<double, 3>> PointsOf(sds_resbuf* list, int code) {
    // Nodes of other codes are skipped. The vector is empty when none match.
    std::vector<std::array<double, 3>> points;
    for (sds_resbuf* node = list; node; node = node->rbnext)
        if (node->restype == code)
            points.push_back({node->resval.rpoint[0], node->resval.rpoint[1], node->resval.rpoint[2]});
    return points;
}

std::optional<short> ShortOf(sds_resbuf* list, int code) {
    if (sds_resbuf* node = FindGroup(list, code)) return node->resval.rint;
    return std::nullopt;
}

std::optional<long> LongOf(sds_resbuf* list, int code) {
    if (sds_resbuf* node = FindGroup(list, code)) return node->resval.rlong;
    return std::nullopt;
}

std::optional<std::array<double, 3>> PointOf(sds_resbuf* list, int code) {
    if (sds_resbuf* node = FindGroup(list, code))
        return std::array<double, 3>{node->resval.rpoint[0], node->resval.rpoint[1], node->resval.rpoint[2]};
    return std::nullopt;
}

std::optional<short> ShortVariable(const char* name) {
    sds_resbuf value{};
    if (sds_getvar(name, &value) != RTNORM) return std::nullopt;
    // A text value was allocated by the host and must be freed here before nothing is returned.
    if (value.restype == RTSTR) {
        sds_free(value.resval.rstring);
        return std::nullopt;
    }
    if (value.restype != RTSHORT) return std::nullopt;
    return value.resval.rint;
}

bool SetShortVariable(const char* name, short value) {
    sds_resbuf buffer{};
    buffer.restype = RTSHORT;
    buffer.resval.rint = value;
    // True only when the host answers RTNORM.
    return sds_setvar(name, &buffer) == RTNORM;
}

}  // namespace palumen
