/*
 * Drives and inspects the single shared host state from outside the plug-ins. reset clears the
 * drawing, variables, scripted input, view, selections, undo records, commands, tracked memory and
 * dialog answers. The other functions queue scripted input and read back the transcript, drawing,
 * view logs and undo records, or load and unload applications. Everything goes through state(), so
 * each call acts on the same host, and what a reader sees depends on what earlier calls queued,
 * loaded or reset.
 */
#include "host/host_control.h"

#include "host/host_memory.h"
#include "host/host_state.h"
#include "host/plugin_dialogs.h"

namespace host {

void reset() {
    HostState& host = state();
    host.drawing.clear();
    host.variables.reset();
    host.input.reset();
    host.view.reset();
    host.selections.clear();
    // Selection numbering restarts at 1, as in a fresh host.
    host.next_selection = 1;
    host.undo_log.clear();
    // The undo depth returns to zero along with the log, so open_undo_groups reads 0 after a
    // reset.
    host.undo_depth = 0;
    host.undo_faults.clear();
    host.commands_do_nothing = false;
    host.drag_callback = nullptr;
    host.callback_results.clear();
    host.drag_points.clear();
    host.commands.clear();
    // Tracked memory is reset only after the host's own containers are emptied, so
    // live_allocations and memory_faults start empty.
    reset_memory();
    reset_dialog_answers();
}

void set_variable(const std::string& name, GroupValue value) { state().variables.define(name, std::move(value)); }
std::optional<GroupValue> variable(const std::string& name) { return state().variables.get(name); }

// Each of these appends one scripted input to the input queue, and pending_input counts what is
// still queued.
void type(const std::string& text) { state().input.queue(ScriptedInput::type(text)); }
void pick(const Point& point) { state().input.queue(ScriptedInput::pick(point)); }
void move_cursor(const Point& point) { state().input.queue(ScriptedInput::move(point)); }
void press_enter() { state().input.queue(ScriptedInput::press_enter()); }
void press_escape() { state().input.queue(ScriptedInput::press_escape()); }
std::size_t pending_input() { return state().input.pending(); }
int unanswered_prompts() { return state().input.unanswered(); }

const std::vector<TranscriptEntry>& transcript() { return state().input.transcript(); }

namespace {
// Collects the texts of every entry of one kind, in transcript order; prompts and messages are
// both built on it.
std::vector<std::string> entries_of(TranscriptEntry::Kind kind) {
    std::vector<std::string> texts;
    for (const TranscriptEntry& entry : transcript())
        if (entry.kind == kind) texts.push_back(entry.text);
    return texts;
}
}  // namespace

std::vector<std::string> prompts() { return entries_of(TranscriptEntry::Kind::prompt); }
std::vector<std::string> messages() { return entries_of(TranscriptEntry::Kind::message); }

std::string transcript_text() {
    std::string text;
    for (const TranscriptEntry& entry : transcript()) {
        // Any kind other than prompt or message is labelled error.
        const char* label = entry.kind == TranscriptEntry::Kind::prompt    ? "prompt: "
                            : entry.kind == TranscriptEntry::Kind::message ? "message: "
                                                                           : "error: ";
        text += label;
        // Line breaks inside a text are shown as \n so one entry stays one line.
        for (char c : entry.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
        // A prompt "A\nB" gives the line prompt: A\nB, with a literal backslash and n, followed by
        // one real line break.
        text += '\n';
    }
    return text;
}

std::vector<EntityName> objects() {
    std::vector<EntityName> names;
    // Names come out in the order the drawing lists its objects.
    for (const DrawingObject* object : state().drawing.objects()) names.push_back(object->name);
    return names;
}

std::optional<GroupList> groups(EntityName name) {
    const DrawingObject* object = state().drawing.find(name);
    if (!object) return std::nullopt;
    // The caller gets a copy of the groups, or an empty optional when the name is not in the
    // drawing.
    return object->groups;
}

std::optional<EntityName> last_entity() { return state().drawing.last_entity(); }
std::optional<EntityName> make_object(const GroupList& list) { return state().drawing.make(list); }
void define_block(const std::string& name, const std::string& source_path) { state().drawing.define_block(name, source_path); }
bool has_block(const std::string& name) { return state().drawing.block(name) != nullptr; }
EntityName named_object_dictionary() { return state().drawing.named_object_dictionary(); }
std::string dump_drawing() { return state().drawing.dump(); }

void set_view(const ViewSetup& setup) { state().view.set_view(setup); }
void set_ucs(const UcsSetup& ucs) { state().view.set_ucs(ucs); }
const std::vector<std::vector<VectorSegment>>& vector_log() { return state().view.vector_log(); }
const std::vector<int>& callback_results() { return state().callback_results; }
const std::vector<VectorSegment>& shown_vectors() { return state().view.shown_vectors(); }
const std::vector<Point>& drag_points() { return state().drag_points; }
const std::vector<std::string>& osnap_modes() { return state().view.snap_log(); }

const std::vector<int>& undo_log() { return state().undo_log; }
int open_undo_groups() { return state().undo_depth; }
const std::vector<std::string>& undo_faults() { return state().undo_faults; }
void make_commands_do_nothing(bool nothing) { state().commands_do_nothing = nothing; }
std::vector<std::string> commands_run() { return state().commands; }

std::size_t live_allocations() { return live_block_count(); }
std::vector<std::string> memory_faults() { return memory_fault_list(); }

Application* load_application(const std::string& path, std::string* error) {
    std::string reason;
    // The view window belongs to the host's thread, made before the plug-in's
    // thread can ask for it.
    state().view.window();
    auto application = Application::load(path, reason);
    if (!application) {
        if (error) *error = reason;
        return nullptr;
    }
    // When an error pointer is given, the load's reason is passed back on success as well.
    if (error) *error = reason;
    // The host state owns the loaded application, and the returned pointer stays valid until
    // unload_all removes it.
    state().applications.push_back(std::move(application));
    return state().applications.back().get();
}

void unload_all() {
    auto& applications = state().applications;
    while (!applications.empty()) applications.pop_back();
}

}  // namespace host
