/*
 * Gives the one HostState instance, made on first use, plus a transcript-message helper and a
 * matrix transform.
 */
#include "host/host_state.h"

namespace host {

HostState& state() {
    static HostState instance;
    return instance;
}

void record_message(const char* text) { state().input.record(TranscriptEntry::Kind::message, text ? text : ""); }

Point transform_point(const sds_matrix matrix, const Point& p, bool displacement) {
    Point result{0, 0, 0};
    for (int row = 0; row < 3; ++row) {
        result[row] = matrix[row][0] * p[0] + matrix[row][1] * p[1] + matrix[row][2] * p[2];
        // Only a position takes the fourth column's translation; a displacement gets the 3 x 3
        // part alone.
        if (!displacement) result[row] += matrix[row][3];
    }
    return result;
}

}  // namespace host
