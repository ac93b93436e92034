// Drives the scriptable host from inside its own process: a test (or the
// script runner) resets it, sets variables, queues the user's answers, loads
// plug-ins and calls their functions, then reads the transcript, the
// drawing and the memory books.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/group_list.h"
#include "host/input_script.h"
#include "host/view.h"

namespace host {

class Application;

// Back to a fresh host: empty drawing, default variables, no input, no
// transcript, view and UCS at their defaults, memory books cleared.
// Loaded applications stay loaded.
void reset();

// System variables (any name; the type is the value's).
void set_variable(const std::string& name, GroupValue value);
std::optional<GroupValue> variable(const std::string& name);

// The scripted user.
void type(const std::string& text);  // a typed answer (a value, a keyword, a text)
void pick(const Point& point);       // a point picked with the mouse (current UCS)
void move_cursor(const Point& point);  // a cursor move while a prompt drags
void press_enter();
void press_escape();
std::size_t pending_input();
int unanswered_prompts();  // prompts that found the script empty (answered as Escape)

// What the user saw, in order.
const std::vector<TranscriptEntry>& transcript();
std::vector<std::string> prompts();
std::vector<std::string> messages();
std::string transcript_text();  // one entry a line: "prompt: ...", "message: ...", "error: ..."

// The drawing.
std::vector<EntityName> objects();  // every live entity and object, in order made
std::optional<GroupList> groups(EntityName name);  // without the -1 group
std::optional<EntityName> last_entity();
std::optional<EntityName> make_object(const GroupList& groups);
void define_block(const std::string& name, const std::string& source_path = {});
bool has_block(const std::string& name);
EntityName named_object_dictionary();
std::string dump_drawing();  // DXF-style group lists

// The view.
void set_view(const ViewSetup& setup);
void set_ucs(const UcsSetup& ucs);
const std::vector<std::vector<VectorSegment>>& vector_log();
const std::vector<VectorSegment>& shown_vectors();
const std::vector<int>& callback_results();  // every result of the drag callback, in order
const std::vector<Point>& drag_points();  // cursor points given to drag transforms
const std::vector<std::string>& osnap_modes();  // the mode string of every sds_osnap call

// Undo groups: 1 opened, 0 closed, in order; and how many are open.
const std::vector<int>& undo_log();
int open_undo_groups();
// Closes of an undo group that was not open (a fault of the plug-in).
const std::vector<std::string>& undo_faults();
// From now until reset, sds_command answers RTNORM and does nothing (a host
// command that fails without saying so).
void make_commands_do_nothing(bool nothing);
std::vector<std::string> commands_run();

// Memory: blocks a plug-in holds of the host's, and faults (double frees,
// frees of foreign blocks).
std::size_t live_allocations();
std::vector<std::string> memory_faults();

// Plug-ins. Null with a reason on failure; the application stays loaded
// until unload_all() or the end of the process.
Application* load_application(const std::string& path, std::string* error = nullptr);
void unload_all();

}  // namespace host
