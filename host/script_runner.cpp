/*
 * Runs a line-based test script against the host. Each line has ${NAME} substitutions from the
 * options applied, is split into words, and is dispatched on its first word to a handler that
 * loads a plug-in, feeds user input, builds drawing objects, calls plug-in code or checks an
 * expectation. A failure never stops the run: it is counted and reported with the current script
 * line number. After the last line, the run also reports leftover scripted inputs, unanswered
 * prompts, unused dialog answers and dialog faults, then writes the transcript and a drawing dump
 * under the output base name. The loaded plug-in, the last result and a cursor into the transcript
 * persist across lines in the Runner, so later expectations refer to what earlier lines did.
 */
#include "host/script_runner.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "host/application_link.h"
#include "host/host_control.h"
#include "host/host_state.h"
#include "host/plugin_dialogs.h"
#include "host/view_picture.h"

namespace host {

namespace {

// A path counts as absolute when its second character is a drive colon or it starts with either
// slash, e.g. "C:x" or "/a"; a one-character path never does, not even "\".
bool is_absolute(const std::string& path) {
    return path.size() > 1 && (path[1] == ':' || path[0] == '\\' || path[0] == '/');
}

class Runner {
public:
    // Keeps the options by reference, so they must outlive the Runner; run_script meets this by
    // using both within one call.
    Runner(const ScriptOptions& options) : options_(options) {}

    ScriptOutcome run(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // Counts from 1 before anything can fail, so every report names the line being
            // handled; blank and comment-only lines are counted too.
            ++line_number_;
            // Dropping a trailing CR makes CRLF scripts give the same words as LF scripts.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> words;
            // Substitution comes before splitting, so a definition holding spaces or quotes can
            // turn into several words or open a quote.
            if (!split_words(substitute(line), words)) {
                // A line with an open quote is reported and skipped; the remaining lines still
                // run.
                fail("unclosed quote");
                continue;
            }
            // Lines holding only blanks or a comment give no words and are ignored.
            if (!words.empty()) execute(words);
        }
        // A script whose answers do not fit the prompts is a failed script.
        if (pending_input() > 0) fail(std::to_string(pending_input()) + " scripted inputs were never asked for");
        if (unanswered_prompts() > 0) fail(std::to_string(unanswered_prompts()) + " prompts found no scripted input");
        if (pending_dialog_actions() > 0)
            fail(std::to_string(pending_dialog_actions()) + " dialog answers found no dialog");
        for (const std::string& fault : dialog_faults()) fail(fault);
        for (const std::string& caption : unanswered_dialogs()) fail("dialog \"" + caption + "\" was not answered");
        // The transcript and dump are written even after failures; a write error adds its own
        // failure, which is why outcome_ is returned only after both writes.
        write_file(options_.output_base + ".transcript.txt", transcript_text());
        write_file(options_.output_base + ".dump.txt", dump_drawing());
        return outcome_;
    }

private:
    // Replaces ${NAME} with its definition and copies everything else verbatim. For example, with
    // FOLDER=out, "png ${FOLDER}\a.png" becomes "png out\a.png", while an undefined "${X}" stays
    // as written. Inserted text is not scanned again, because i jumps to the closing brace.
    std::string substitute(const std::string& line) const {
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i) {
            std::size_t close;
            // The closing brace is searched for only after "${" matches, and a "${" with no later
            // "}" is copied as plain text.
            if (line.compare(i, 2, "${") == 0 && (close = line.find('}', i)) != std::string::npos) {
                auto it = options_.definitions.find(line.substr(i + 2, close - i - 2));
                if (it != options_.definitions.end()) {
                    out += it->second;
                    i = close;
                    continue;
                }
            }
            out += line[i];
        }
        return out;
    }

    void fail(const std::string& what) {
        ++outcome_.failures;
        outcome_.report.push_back("line " + std::to_string(line_number_) + ": " + what);
    }

    std::string in_script_folder(const std::string& path) const {
        // Relative paths are joined with a backslash; an empty folder leaves the path unchanged.
        return is_absolute(path) || options_.script_folder.empty() ? path : options_.script_folder + "\\" + path;
    }
    std::string in_output_folder(const std::string& path) const {
        return is_absolute(path) || options_.output_folder.empty() ? path : options_.output_folder + "\\" + path;
    }

    void write_file(const std::string& name, const std::string& content) {
        // The name is resolved against the output folder.
        std::ofstream file(in_output_folder(name), std::ios::binary);
        file << content;
        // The stream is checked after writing, so an open failure and a write failure are both
        // reported.
        if (!file) fail("cannot write " + name);
    }

    static std::optional<Point> point_word(const std::string& word) { return parse_point(word, Point{0, 0, 0}); }

    // "text" and "point" are handled before any number is parsed, so a text value may look like a
    // number. For the numeric types, a non-number or an unknown type name gives nullopt, and
    // execute reports it as a bad value. Fractions are truncated, e.g. "set X short 2.9" stores 2.
    std::optional<GroupValue> typed_value(const std::string& type, const std::string& word) {
        if (type == "text") return GroupValue{word};
        if (type == "point") {
            if (auto p = point_word(word)) return GroupValue{*p};
            return std::nullopt;
        }
        auto number = parse_number(word);
        if (!number) return std::nullopt;
        if (type == "short") return GroupValue{static_cast<short>(*number)};
        if (type == "long") return GroupValue{static_cast<std::int32_t>(*number)};
        if (type == "real") return GroupValue{*number};
        return std::nullopt;
    }

    void execute(const std::vector<std::string>& w) {
        const std::string& verb = w[0];
        // need counts the verb itself, so need(4) means three values, and the message says count -
        // 1.
        auto need = [&](std::size_t count) {
            if (w.size() >= count) return true;
            fail("'" + verb + "' needs " + std::to_string(count - 1) + " values");
            return false;
        };
        if (verb == "plugin") {
            if (!need(2)) return;
            std::string error;
            // The new result replaces any earlier plug-in; on failure application_ becomes null,
            // so later run and call lines fail with "no plug-in loaded".
            application_ = load_application(in_script_folder(w[1]), &error);
            if (!application_) fail(error);
        } else if (verb == "set") {
            if (!need(4)) return;
            auto value = typed_value(w[2], w[3]);
            if (!value) return fail("bad value for " + w[1]);
            set_variable(w[1], *value);
        } else if (verb == "block") {
            if (!need(2)) return;
            // The second block word is optional; an empty string is passed when it is absent.
            define_block(w[1], w.size() > 2 ? w[2] : std::string());
        } else if (verb == "view") {
            if (!need(5)) return;
            auto center = point_word(w[1]);
            auto height = parse_number(w[2]);
            auto width_pixels = parse_number(w[3]), height_pixels = parse_number(w[4]);
            // The view height must be positive, and each pixel size must lie in 1..8192.
            if (!center || !height || !width_pixels || !height_pixels || *height <= 0 || *width_pixels < 1 ||
                *height_pixels < 1 || *width_pixels > 8192 || *height_pixels > 8192)
                return fail("bad view");
            set_view({*center, *height, static_cast<int>(*width_pixels), static_cast<int>(*height_pixels)});
        } else if (verb == "ucs") {
            if (!need(3)) return;
            auto origin = point_word(w[1]);
            auto degrees = parse_number(w[2]);
            if (!origin || !degrees) return fail("bad ucs");
            // Degrees become radians, e.g. 90 gives about 1.5708.
            set_ucs({*origin, *degrees * 3.14159265358979323846 / 180.0});
        } else if (verb == "pick" || verb == "move") {
            if (!need(2)) return;
            auto p = point_word(w[1]);
            if (!p) return fail("bad point " + w[1]);
            verb == "pick" ? pick(*p) : move_cursor(*p);
        } else if (verb == "type") {
            if (!need(2)) return;
            type(w[1]);
        } else if (verb == "enter") {
            press_enter();
        } else if (verb == "escape") {
            press_escape();
        } else if (verb == "run") {
            if (!need(2)) return;
            if (!application_) return fail("no plug-in loaded");
            GroupList arguments;
            // Every word after the function name is passed as a text group, even one that looks
            // like a number.
            for (std::size_t i = 2; i < w.size(); ++i) arguments.push_back({RTSTR, w[i]});
            last_result_ = application_->invoke(w[1], arguments);
        } else if (verb == "command") {
            if (!need(2)) return;
            GroupList values;
            for (std::size_t i = 1; i < w.size(); ++i) {
                // The first word, the command name, always goes as text. Later words are tried as
                // a point, then as a number, and otherwise go as text, so a word that parse_point
                // accepts is sent as a point.
                if (auto p = point_word(w[i]); p && i > 1) values.push_back({RT3DPOINT, *p});
                else if (auto number = parse_number(w[i]); number && i > 1) values.push_back({RTREAL, *number});
                else values.push_back({RTSTR, w[i]});
            }
            last_result_ = run_host_command(values);
        } else if (verb == "make") {
            make(w);
        } else if (verb == "call") {
            call(w);
        } else if (verb == "expect") {
            expect(w);
        } else if (verb == "png") {
            if (!need(2)) return;
            std::string error;
            if (!save_view_png(in_output_folder(w[1]), application_, error)) fail(error);
        } else if (verb == "dialog") {
            dialog(w);
        } else if (verb == "refuse" && w.size() == 2 && w[1] == "defun") {
            refuse_function_definitions(true);
        } else if (verb == "reset") {
            reset();
            // Rewinding the cursor makes later prompt, message and error expectations search from
            // the first transcript entry again.
            transcript_position_ = 0;
        } else {
            fail("unknown command '" + verb + "'");
        }
    }

    // dialog CAPTION text ID TEXT | tree PATH | list NAME | open NAME | press ID | folder PATH | picture FILE
    void dialog(const std::vector<std::string>& w) {
        // Every action needs a caption, an action word and a value, even press.
        if (w.size() < 4) return fail("'dialog' needs a caption, an action and a value");
        DialogAction action;
        action.caption = w[1];
        const std::string& what = w[2];
        using Kind = DialogAction::Kind;
        // The id is parsed for every action but used only by text and press. A text action with no
        // id or no text, or a press whose id is not a number, reaches the final branch and is
        // reported as a bad action.
        auto id = parse_number(w[3]);
        if (what == "text" && id && w.size() > 4) {
            action.kind = Kind::set_text;
            action.control = static_cast<int>(*id);
            action.text = w[4];
        } else if (what == "press" && id) {
            action.kind = Kind::press;
            action.control = static_cast<int>(*id);
        } else if (what == "tree" || what == "list" || what == "open" || what == "folder") {
            action.kind = what == "tree" ? Kind::pick_tree : what == "list" ? Kind::pick_list
                          : what == "open" ? Kind::open_list : Kind::choose_folder;
            // A folder path is resolved against the script folder; tree, list and open names are
            // kept as given.
            action.text = what == "folder" ? in_script_folder(w[3]) : w[3];
        } else if (what == "picture") {
            action.kind = Kind::picture;
            // Picture files go to the output folder, like the transcript.
            action.text = in_output_folder(w[3]);
        } else {
            return fail("bad dialog action '" + what + "'");
        }
        // Queued answers that no dialog takes are reported when the run ends.
        queue_dialog_action(std::move(action));
    }

    // Calls an export directly with up to eight 32-bit words: numbers, null,
    // or texts (passed as pointers). Extra words are harmless to a __cdecl
    // callee, which leaves the stack to its caller.
    void call(const std::vector<std::string>& w) {
        // Accepts from 2 to 10 words: the export name plus at most eight values.
        if (w.size() < 2 || w.size() > 10) return fail("'call' needs an export and at most eight values");
        if (!application_) return fail("no plug-in loaded");
        using Export = std::intptr_t(__cdecl*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                               std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
        auto function = reinterpret_cast<Export>(reinterpret_cast<void*>(application_->find(w[1].c_str())));
        if (!function) return fail("no export " + w[1]);
        // Unused words stay 0.
        std::intptr_t words[8] = {};
        // The texts are copied into a local vector whose c_str pointers stay valid during the call
        // but die when call returns, so the export must not keep them.
        std::vector<std::string> texts(w.begin() + 2, w.end());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto number = parse_number(texts[i]);
            // "null" passes 0, a number passes its truncated value (so "5" passes 5, not a pointer
            // to text), and any other word passes a pointer to its text.
            if (texts[i] == "null") words[i] = 0;
            else if (number) words[i] = static_cast<std::intptr_t>(*number);
            else words[i] = reinterpret_cast<std::intptr_t>(texts[i].c_str());
        }
        // The export's result is narrowed to int before it becomes the value that "expect result"
        // checks.
        last_result_ = static_cast<int>(function(words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]));
    }

    // make TYPE [CODE VALUE]...: values are read by their code's type; a
    // name group takes "@TYPE", the last object of that type made so far.
    void make(const std::vector<std::string>& w) {
        if (w.size() < 2 || w.size() % 2 != 0) return fail("'make' needs a type and code/value pairs");
        // The list always starts with group 0 holding the type word as given.
        GroupList list = {{0, w[1]}};
        for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
            auto code = parse_number(w[i]);
            // Rejects a code that changes on conversion to short, e.g. 8.5.
            if (!code || *code != static_cast<short>(*code)) return fail("bad group code " + w[i]);
            Group group{static_cast<short>(*code), NoValue{}};
            const std::string& text = w[i + 1];
            // The number is parsed once here and used by whichever numeric kind the code turns out
            // to have.
            std::optional<double> number = parse_number(text);
            // The group code, not the look of the word, decides how the value is read.
            switch (value_kind(group.code)) {
            // Codes that carry no value keep NoValue, and their word is ignored.
            case ValueKind::none: break;
            case ValueKind::text: group.value = text; break;
            case ValueKind::point: {
                auto p = point_word(text);
                if (!p) return fail("bad point " + text);
                group.value = *p;
                break;
            }
            case ValueKind::real:
                if (!number) return fail("bad number " + text);
                group.value = *number;
                break;
            case ValueKind::short_int:
                if (!number) return fail("bad number " + text);
                group.value = static_cast<short>(*number);
                break;
            case ValueKind::long_int:
                if (!number) return fail("bad number " + text);
                group.value = static_cast<std::int32_t>(*number);
                break;
            case ValueKind::name: {
                // "@TYPE" names the last object of that type, and "none" gives an empty
                // EntityName; any other word fails.
                auto named = text.size() > 1 && text[0] == '@' ? last_of_type(text.substr(1)) : std::nullopt;
                if (text == "none") named = EntityName{};
                if (!named) return fail("no object for " + text);
                group.value = *named;
                break;
            }
            }
            list.push_back(std::move(group));
        }
        if (!make_object(list)) fail("cannot make " + w[1]);
    }

    // Walks objects() in order and keeps the last one whose group 0 matches the type without
    // regard to case; objects with no groups or no group 0 are skipped. "Last" therefore means
    // last in objects() order.
    std::optional<EntityName> last_of_type(const std::string& type) const {
        std::optional<EntityName> found;
        for (EntityName name : objects()) {
            auto list = groups(name);
            const Group* kind = list ? find_group(*list, 0) : nullptr;
            if (kind && upper_case(describe_value(kind->value)) == upper_case(type)) found = name;
        }
        return found;
    }

    void expect(const std::vector<std::string>& w) {
        if (w.size() < 3) return fail("'expect' needs what and a value");
        const std::string& what = w[1];
        if (what == "result") {
            auto number = parse_number(w[2]);
            // The parsed double is compared exactly with the int result, so "1.0" matches a result
            // of 1.
            if (!number || *number != last_result_)
                fail("result " + std::to_string(last_result_) + ", expected " + w[2]);
        } else if (what == "prompt" || what == "message" || what == "error") {
            auto kind = what == "prompt" ? TranscriptEntry::Kind::prompt
                        : what == "message" ? TranscriptEntry::Kind::message : TranscriptEntry::Kind::error;
            const auto& entries = transcript();
            // The search starts at the cursor and moves it past the match. Consecutive
            // expectations must therefore appear in transcript order, and an entry matched once
            // cannot match again. Texts are compared exactly.
            for (std::size_t i = transcript_position_; i < entries.size(); ++i) {
                if (entries[i].kind == kind && entries[i].text == w[2]) {
                    transcript_position_ = i + 1;
                    return;
                }
            }
            fail(what + " not seen (in order): \"" + w[2] + "\"");
        } else if (what == "transcript") {
            // The whole transcript so far against a file written the same way.
            std::ifstream file(in_script_folder(w[2]), std::ios::binary);
            if (!file) return fail("cannot read " + w[2]);
            std::stringstream expected;
            expected << file.rdbuf();
            std::string wanted = expected.str(), actual = transcript_text();
            // CRs are removed only from the file, so a CRLF copy of the expected transcript still
            // matches the LF text in memory.
            wanted.erase(std::remove(wanted.begin(), wanted.end(), '\r'), wanted.end());
            if (wanted == actual) return;
            std::istringstream a(actual), e(wanted);
            std::string line_a, line_e;
            // Reports the first differing line, with "(end)" standing for the side that ran out.
            for (int line = 1;; ++line) {
                bool more_a = static_cast<bool>(std::getline(a, line_a));
                bool more_e = static_cast<bool>(std::getline(e, line_e));
                if (!more_a && !more_e) break;
                if (!more_a || !more_e || line_a != line_e)
                    return fail("transcript line " + std::to_string(line) + " is \"" + (more_a ? line_a : "(end)") +
                                "\", expected \"" + (more_e ? line_e : "(end)") + "\"");
            }
            // Reached when every line matched but the texts still differ, e.g. when only a final
            // newline differs, because getline reads "a\n" and "a" as the same single line.
            fail("transcript differs from " + w[2]);
        } else if (what == "count") {
            // A missing count word is reported with "?" as the expected value.
            auto number = parse_number(w.size() > 3 ? w[3] : "");
            std::size_t count = 0;
            for (EntityName name : objects()) {
                auto list = groups(name);
                const Group* kind = list ? find_group(*list, 0) : nullptr;
                if (kind && upper_case(describe_value(kind->value)) == upper_case(w[2])) ++count;
            }
            // The count uses the same case-insensitive match on group 0 as last_of_type.
            if (!number || count != *number) fail(std::to_string(count) + " " + w[2] + ", expected " + (w.size() > 3 ? w[3] : "?"));
        } else if (what == "group") {
            if (w.size() < 5) return fail("'expect group' needs a type, a code and a value");
            auto name = last_of_type(w[2]);
            auto code = parse_number(w[3]);
            if (!name || !code) return fail("no " + w[2]);
            // The list is kept while the group is read: a group of a temporary list would dangle.
            const std::optional<GroupList> list = groups(*name);
            // The group is looked up on the last object of the type, as "@TYPE" does in make.
            const Group* group = list ? find_group(*list, static_cast<short>(*code)) : nullptr;
            if (!group) return fail(w[2] + " has no group " + w[3]);
            check_value(describe_value(group->value), w[4], w[2] + " group " + w[3]);
        } else if (what == "variable") {
            auto value = variable(w[2]);
            // A missing value word is also reported as "no variable", even when the variable
            // exists.
            if (!value || w.size() < 4) return fail("no variable " + w[2]);
            check_value(describe_value(*value), w[3], "variable " + w[2]);
        } else if (what == "leaks") {
            auto number = parse_number(w[2]);
            // Passes only when exactly the given number of host blocks is held and no memory fault
            // was recorded.
            if (!number || live_allocations() != *number || !memory_faults().empty())
                fail(std::to_string(live_allocations()) + " host blocks held and " +
                     std::to_string(memory_faults().size()) + " memory faults, expected " + w[2] + " and none");
        } else if (what == "undo") {
            auto number = parse_number(w[2]);
            if (!number || open_undo_groups() != *number) fail(std::to_string(open_undo_groups()) + " undo groups open");
        } else {
            fail("unknown expectation '" + what + "'");
        }
    }

    // Numbers compare to 1e-6 (component by component for points); texts exactly.
    void check_value(const std::string& actual, const std::string& expected, const std::string& label) {
        // Both texts are split at commas and must have the same number of parts; each pair
        // compares as numbers when both parse, otherwise as text. For example, "1.0000001,2,0"
        // matches "1,2,0", while "1,2" against "1,2,0" fails on the count.
        std::vector<std::string> a, e;
        std::istringstream sa(actual), se(expected);
        for (std::string part; std::getline(sa, part, ',');) a.push_back(part);
        for (std::string part; std::getline(se, part, ',');) e.push_back(part);
        bool same = a.size() == e.size();
        for (std::size_t i = 0; same && i < a.size(); ++i) {
            auto x = parse_number(a[i]), y = parse_number(e[i]);
            same = x && y ? std::fabs(*x - *y) <= 1e-6 : a[i] == e[i];
        }
        if (!same) fail(label + " is " + actual + ", expected " + expected);
    }

    const ScriptOptions& options_;
    // Collects every failure from the script lines and from the end-of-run checks.
    ScriptOutcome outcome_;
    // Holds the 1-based number of the line being handled, and 0 before the first line.
    int line_number_ = 0;
    Application* application_ = nullptr;
    // Set by run, command and call, and read by "expect result"; starts at 0.
    int last_result_ = 0;
    // Index of the first transcript entry that prompt, message and error expectations may still
    // match.
    std::size_t transcript_position_ = 0;
};

}  // namespace

// Runner state (the plug-in, the last result and the transcript cursor) starts fresh on each call;
// host state changed by a script is not reset here.
ScriptOutcome run_script(const std::string& text, const ScriptOptions& options) {
    Runner runner(options);
    return runner.run(text);
}

}  // namespace host
