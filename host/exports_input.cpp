// Prompts answered from the input script, and dragging.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "host/host_state.h"

using namespace host;

namespace {

using Kind = ScriptedInput::Kind;

// The origin is used when LASTPOINT is unset or is not a point.
Point last_point() {
    auto value = state().variables.get("LASTPOINT");
    return value && std::holds_alternative<Point>(*value) ? std::get<Point>(*value) : Point{0, 0, 0};
}

// Every accepted point is stored here, so later typed points are parsed against it.
void set_last_point(const Point& p) { state().variables.define("LASTPOINT", p); }

// The text is cut to SDS_MAX_TEXT - 1 characters and always ends with a terminator, so out must
// hold SDS_MAX_TEXT chars.
void copy_text(const std::string& text, char* out) {
    if (!out) return;
    std::size_t length = std::min<std::size_t>(text.size(), SDS_MAX_TEXT - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// The callback gets copies of the coordinates, so its changes never reach p. Its return values are
// kept in call order.
void notify_callback(int event, const Point& p) {
    if (sds_callbackfunc callback = state().drag_callback) {
        double x = p[0], y = p[1], z = p[2];
        state().callback_results.push_back(callback(event, &x, &y, &z));
    }
}

// One prompt's conversation: records the prompt, feeds cursor moves to the
// drag callback (and to `on_move`), and hands back the answer. The end of the
// prompt is told to the callback by the Session's destructor.
class Session {
public:
    // Keywords and flags set by sds_initget are taken when the prompt starts. flags_ is set to 0
    // first by its initializer, so the body's value stays.
    Session(const char* prompt, bool drags, std::function<void(const Point&)> on_move = {})
        : prompt_(prompt ? prompt : ""), drags_(drags), on_move_(std::move(on_move)) {
        keywords_ = state().input.take_keywords(flags_);
    }
    // As hosts do, the temporary vectors go when a dragging prompt ends.
    ~Session() {
        // Only dragging prompts report the end and clear the temporary vectors. This happens on
        // every return, including RTCAN.
        if (!drags_) return;
        notify_callback(SDS_CBDRAGEND, cursor_);
        state().view.erase_temporary_vectors();
    }
    std::optional<ScriptedInput> answer() {
        // The prompt is recorded once, however many inputs are read for it.
        state().input.record(TranscriptEntry::Kind::prompt, prompt_);
        for (;;) {
            auto input = state().input.take();
            // When the script runs out, the miss is noted and nothing is returned. Callers treat
            // that as RTCAN.
            if (!input) {
                state().input.note_unanswered();
                return std::nullopt;
            }
            // Moves never answer a prompt; they only move the cursor. Picks also move it, but only
            // in dragging prompts. For example, moved, moved, picked gives three mouse-move
            // callbacks and then returns the pick.
            if (input->kind == Kind::moved || (input->kind == Kind::picked && drags_)) move_to(input->point);
            if (input->kind != Kind::moved) return input;
        }
    }
    // A typed keyword of this prompt: RTKWORD after remembering it.
    bool keyword(const ScriptedInput& input) {
        if (input.kind != Kind::typed) return false;
        // An empty match means the text is not a keyword of this prompt.
        std::string keyword = match_keyword(keywords_, input.text);
        if (keyword.empty()) return false;
        state().input.set_last_keyword(keyword);
        return true;
    }
    // With SDS_RSG_NONULL set, callers ignore Enter and wait for the next input.
    bool enter_allowed() const { return (flags_ & SDS_RSG_NONULL) == 0; }
    int flags() const { return flags_; }
    const Point& cursor() const { return cursor_; }
    bool cursor_moved() const { return moved_; }
    void reject(const char* message) { record_message(message); }

private:
    // on_move runs before the drag callback on each cursor move.
    void move_to(const Point& p) {
        cursor_ = p;
        moved_ = true;
        if (on_move_) on_move_(p);
        if (drags_) notify_callback(SDS_CBMOUSEMOVE, p);
    }
    std::string prompt_;
    bool drags_;
    std::function<void(const Point&)> on_move_;
    std::vector<std::string> keywords_;
    int flags_ = 0;
    // The cursor starts at the last point, and moved_ stays false until a move or a dragging pick.
    Point cursor_ = last_point();
    bool moved_ = false;
};

// Where a drag measures typed lengths from: the base point (group 10) of the
// first object of the set, in the current UCS; the last point without one.
Point drag_base(EntityName set) {
    // Members are tried in set order. Erased ones, and ones without a point in group 10, are
    // skipped. The point is turned from world to UCS coordinates.
    auto it = state().selections.find(set.id);
    if (it != state().selections.end()) {
        for (const EntityName& member : it->second) {
            const DrawingObject* object = state().drawing.find(member);
            const Group* base = object ? find_group(object->groups, 10) : nullptr;
            if (base && std::holds_alternative<Point>(base->value))
                return state().view.world_to_ucs(std::get<Point>(base->value));
        }
    }
    return last_point();
}

double planar_angle(const Point& from, const Point& to) { return std::atan2(to[1] - from[1], to[0] - from[0]); }
// The Z difference is included: from (0,0,0) to (3,4,12) gives 13.
double planar_distance(const Point& from, const Point& to) {
    return std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
                     (to[2] - from[2]) * (to[2] - from[2]));
}

// A second point for distances and angles asked without a base point.
std::optional<Point> second_point(Session& session) {
    // The same session asks again, so its keywords and callback stay in effect.
    record_message("\nSecond point: ");
    auto input = session.answer();
    if (!input) return std::nullopt;
    if (input->kind == Kind::picked) return input->point;
    // A typed second point is parsed against the last point.
    if (input->kind == Kind::typed) return parse_point(input->text, last_point());
    // Enter, Escape or anything else that is not a point gives nothing, and get_measure then
    // returns RTCAN.
    return std::nullopt;
}

bool number_allowed(Session& session, double value) {
    // Zero passes the NONEG check, and only NOZERO refuses it.
    if ((session.flags() & SDS_RSG_NOZERO) && value == 0) {
        session.reject("\nValue must be nonzero.");
        return false;
    }
    if ((session.flags() & SDS_RSG_NONEG) && value < 0) {
        session.reject("\nValue must be positive.");
        return false;
    }
    return true;
}

enum class Measure { distance, angle };

int get_measure(const double* base, const char* prompt, double* result, Measure measure) {
    if (!result) return RTERROR;
    // The session drags, so picks and moves reach the drag callback.
    Session session(prompt, true);
    for (;;) {
        auto input = session.answer();
        if (!input || input->kind == Kind::escape) return RTCAN;
        if (input->kind == Kind::enter) {
            if (session.enter_allowed()) return RTNONE;
            continue;
        }
        if (session.keyword(*input)) return RTKWORD;
        std::optional<double> value;
        std::optional<Point> picked;
        if (input->kind == Kind::picked) picked = input->point;
        else if ((value = parse_number(input->text))) {
            if (measure == Measure::angle) *value = *value * 3.14159265358979323846 / 180.0;
        } else picked = parse_point(input->text, last_point());
        if (picked) {
            // With a base, the given point is the second point. Without one, it is the first point
            // and a second point is asked for. With base (0,0,0) and pick (3,4,0), the distance is
            // 5 and the angle is about 0.927.
            Point from = base ? to_point(base) : *picked;
            if (!base) {
                auto to = second_point(session);
                if (!to) return RTCAN;
                picked = to;
            }
            value = measure == Measure::distance ? planar_distance(from, *picked) : planar_angle(from, *picked);
        }
        if (!value) {
            session.reject(measure == Measure::distance ? "\nRequires numeric distance or two points."
                                                        : "\nRequires valid numeric angle or second point.");
            continue;
        }
        // The zero and negative checks apply only to distances; angles are wrapped instead.
        if (measure == Measure::distance && !number_allowed(session, *value)) continue;
        if (measure == Measure::angle) {
            // Angles come back in [0, 2 pi).
            *value = std::fmod(*value, 2 * 3.14159265358979323846);
            // A typed -90 becomes -pi/2, which fmod keeps, so 2 pi is added to give 3 pi/2.
            if (*value < 0) *value += 2 * 3.14159265358979323846;
        }
        *result = *value;
        return RTNORM;
    }
}

// A prompt that takes a typed number: Enter, Escape and keywords as for every
// prompt; a typed value that `acceptable` refuses is answered with `requirement`.
template <typename Acceptable>
int get_typed_number(const char* prompt, double& result, Acceptable acceptable, const char* requirement) {
    // The session does not drag. Picks are refused because a value comes only from typed text.
    Session session(prompt, false);
    for (;;) {
        auto input = session.answer();
        if (!input || input->kind == Kind::escape) return RTCAN;
        if (input->kind == Kind::enter) {
            if (session.enter_allowed()) return RTNONE;
            continue;
        }
        if (session.keyword(*input)) return RTKWORD;
        auto value = input->kind == Kind::typed ? parse_number(input->text) : std::nullopt;
        if (!value || !acceptable(*value)) {
            session.reject(requirement);
            continue;
        }
        // The NOZERO and NONEG flags are checked after the value type's own test.
        if (!number_allowed(session, *value)) continue;
        result = *value;
        return RTNORM;
    }
}

}  // namespace

extern "C" {

int __cdecl sds_initget(int flags, const char* keywords) {
    // The flags and keywords are stored for the next prompt's Session to take.
    state().input.set_keywords(flags, keywords);
    return RTNORM;
}

int __cdecl sds_setcallbackfunc(sds_callbackfunc callback) {
    // Passing null turns drag notifications off, because notify_callback skips a null callback.
    state().drag_callback = callback;
    return RTNORM;
}

int __cdecl sds_getstring(int allow_spaces, const char* prompt, char* result) {
    if (!result) return RTERROR;
    // No keyword matching is done, so keyword text comes back as the plain answer.
    Session session(prompt, false);
    auto input = session.answer();
    if (!input || input->kind == Kind::escape) return RTCAN;
    if (input->kind == Kind::enter) {
        result[0] = '\0';
        return RTNONE;
    }
    std::string text = input->text;
    if (input->kind == Kind::picked) {
        char buffer[96];
        // A pick is given back as "x,y,z" text using %g formatting.
        std::snprintf(buffer, sizeof buffer, "%g,%g,%g", input->point[0], input->point[1], input->point[2]);
        text = buffer;
    }
    // Without spaces allowed, a space ends the answer as Enter would.
    if (!allow_spaces) text = text.substr(0, text.find(' '));
    // For example, "one two" becomes "one" when spaces are not allowed.
    copy_text(text, result);
    return RTNORM;
}

int __cdecl sds_getpoint(const double* base, const char* prompt, double* result) {
    if (!result) return RTERROR;
    (void)base;
    // base is not used. The session drags, so picks and moves reach the callback.
    Session session(prompt, true);
    for (;;) {
        auto input = session.answer();
        if (!input || input->kind == Kind::escape) return RTCAN;
        if (input->kind == Kind::enter) {
            if (session.enter_allowed()) return RTNONE;
            continue;
        }
        if (session.keyword(*input)) return RTKWORD;
        std::optional<Point> point =
            input->kind == Kind::picked ? std::optional<Point>(input->point) : parse_point(input->text, last_point());
        if (!point) {
            session.reject("\nInvalid point.");
            continue;
        }
        store_point(*point, result);
        // The accepted point becomes LASTPOINT for the prompts that follow.
        set_last_point(*point);
        return RTNORM;
    }
}

int __cdecl sds_getdist(const double* base, const char* prompt, double* result) {
    return get_measure(base, prompt, result, Measure::distance);
}

int __cdecl sds_getangle(const double* base, const char* prompt, double* result) {
    return get_measure(base, prompt, result, Measure::angle);
}

int __cdecl sds_getreal(const char* prompt, double* result) {
    if (!result) return RTERROR;
    return get_typed_number(prompt, *result, [](double) { return true; }, "\nRequires a numeric value.");
}

int __cdecl sds_getint(const char* prompt, int* result) {
    if (!result) return RTERROR;
    double value = 0;
    // Only whole values within plus or minus 32767 are accepted: 3.0 passes, while 3.5 and 40000
    // are refused.
    const int code = get_typed_number(
        prompt, value, [](double v) { return v == std::floor(v) && std::fabs(v) <= 32767; },
        "\nRequires an integer value.");
    // *result is left untouched unless a value was accepted.
    if (code == RTNORM) *result = static_cast<int>(value);
    return code;
}

int __cdecl sds_getkword(const char* prompt, char* result) {
    if (!result) return RTERROR;
    Session session(prompt, false);
    for (;;) {
        auto input = session.answer();
        if (!input || input->kind == Kind::escape) return RTCAN;
        if (input->kind == Kind::enter) {
            if (session.enter_allowed()) {
                result[0] = '\0';
                return RTNONE;
            }
            continue;
        }
        if (session.keyword(*input)) {
            copy_text(state().input.last_keyword(), result);
            return RTNORM;
        }
        // Any input that is not a keyword, whether typed or picked, is refused and the prompt goes
        // on.
        session.reject("\nInvalid option keyword.");
    }
}

int __cdecl sds_getinput(char* result) {
    if (!result) return RTERROR;
    // The last matched keyword is returned again; no input is read.
    copy_text(state().input.last_keyword(), result);
    return RTNORM;
}

int __cdecl sds_draggen(const long* set, const char* prompt, int, sds_dragfunc transform, double* result) {
    if (!set || !transform || !result) return RTERROR;
    // The set must exist and have the selection kind.
    if (!state().selections.count(to_entity_name(set).id) || to_entity_name(set).kind != kSelectionNameKind)
        return RTERROR;
    // The session does not drag, so no drag callback fires. Instead each move calls transform with
    // the cursor and a zeroed matrix. That matrix is not used afterwards, and the cursor is logged
    // in drag_points.
    Session session(prompt, false, [transform](const Point& cursor) {
        sds_matrix matrix = {};
        double point[3] = {cursor[0], cursor[1], cursor[2]};
        transform(point, matrix);
        state().drag_points.push_back(cursor);
    });
    for (;;) {
        auto input = session.answer();
        if (!input || input->kind == Kind::escape) return RTCAN;
        if (input->kind == Kind::enter) {
            if (session.enter_allowed()) return RTNONE;
            continue;
        }
        if (session.keyword(*input)) return RTKWORD;
        std::optional<Point> point;
        if (input->kind == Kind::picked) {
            // The cursor is where the user clicks.
            sds_matrix matrix = {};
            // The click is handled like a final move: transform is called and the point is logged
            // before it is returned.
            double at[3] = {input->point[0], input->point[1], input->point[2]};
            transform(at, matrix);
            state().drag_points.push_back(input->point);
            point = input->point;
        } else if (auto length = parse_number(input->text)) {
            // A typed length runs from the dragged objects' base point toward
            // the cursor.
            Point from = drag_base(to_entity_name(set));
            // Without a cursor move the angle is 0, so the length runs along +X. From (1,1,0) with
            // the cursor at (1,5,0), a length of 2 gives angle pi/2 and the point (1,3,0).
            double angle = session.cursor_moved() ? planar_angle(from, session.cursor()) : 0.0;
            point = Point{from[0] + *length * std::cos(angle), from[1] + *length * std::sin(angle), from[2]};
        } else {
            // Other text is parsed as a point against the last point.
            point = parse_point(input->text, last_point());
        }
        if (!point) {
            session.reject("\nInvalid point.");
            continue;
        }
        store_point(*point, result);
        // The accepted point becomes LASTPOINT, as in sds_getpoint.
        set_last_point(*point);
        return RTNORM;
    }
}

}  // extern "C"
