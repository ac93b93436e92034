// The user at the keyboard and mouse, scripted: a queue of inputs that the
// prompts consume in order, the keywords of the next prompt, the drag
// callback, and the transcript of every prompt and message.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/group_list.h"

namespace host {

struct ScriptedInput {
    enum class Kind { typed, picked, enter, escape, moved };
    Kind kind = Kind::enter;
    std::string text;    // typed
    Point point{0, 0, 0};  // picked, moved (current UCS)

    static ScriptedInput type(std::string text) { return {Kind::typed, std::move(text), {}}; }
    static ScriptedInput pick(Point point) { return {Kind::picked, {}, point}; }
    static ScriptedInput move(Point point) { return {Kind::moved, {}, point}; }
    static ScriptedInput press_enter() { return {Kind::enter, {}, {}}; }
    static ScriptedInput press_escape() { return {Kind::escape, {}, {}}; }
};

struct TranscriptEntry {
    enum class Kind { prompt, message, error };
    Kind kind;
    std::string text;
};

class InputScript {
public:
    void reset();
    void queue(ScriptedInput input) { pending_.push_back(std::move(input)); }
    std::size_t pending() const { return pending_.size(); }
    // The next input, or nothing when the script has run dry.
    std::optional<ScriptedInput> take();

    void record(TranscriptEntry::Kind kind, std::string text) { transcript_.push_back({kind, std::move(text)}); }
    const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
    void note_unanswered() { ++unanswered_; }
    int unanswered() const { return unanswered_; }

    // Keywords of sds_initget hold for the next prompt only.
    void set_keywords(int flags, const char* keywords);
    // Takes the keywords and flags for a prompt that starts now.
    std::vector<std::string> take_keywords(int& flags);
    void set_last_keyword(std::string keyword) { last_keyword_ = std::move(keyword); }
    const std::string& last_keyword() const { return last_keyword_; }

private:
    std::deque<ScriptedInput> pending_;
    std::vector<TranscriptEntry> transcript_;
    std::vector<std::string> keywords_;
    int flags_ = 0;
    std::string last_keyword_;
    int unanswered_ = 0;
};

// The keyword a typed answer stands for: the whole keyword, or a start of it
// at least as long as its leading capitals. Empty when none matches.
std::string match_keyword(const std::vector<std::string>& keywords, const std::string& answer);
// "x,y" or "x,y,z"; "@dx,dy[,dz]" is relative to `last`.
std::optional<Point> parse_point(const std::string& text, const Point& last);
std::optional<double> parse_number(const std::string& text);

}  // namespace host
