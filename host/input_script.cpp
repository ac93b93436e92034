/*
 * Implements the scripted user's queue and keyword state, and the parsers that turn a typed answer
 * into a keyword, a number or a point. Inputs leave the queue front first through take. Keywords
 * set by set_keywords wait, with their flags, until take_keywords hands them to the next prompt
 * and clears them, so they hold for one prompt. match_keyword and the parsers are free functions
 * that work only on the text they are given.
 */
#include "host/input_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "host/drawing_database.h"

namespace host {

void InputScript::reset() {
    pending_.clear();
    transcript_.clear();
    keywords_.clear();
    flags_ = 0;
    last_keyword_.clear();
    unanswered_ = 0;
}

std::optional<ScriptedInput> InputScript::take() {
    // A dry script yields nothing rather than a default input; the caller decides how to answer
    // the prompt.
    if (pending_.empty()) return std::nullopt;
    ScriptedInput input = std::move(pending_.front());
    pending_.pop_front();
    return input;
}

void InputScript::set_keywords(int flags, const char* keywords) {
    flags_ = flags;
    keywords_.clear();
    if (!keywords) return;
    std::istringstream words(keywords);
    std::string word;
    while (words >> word) {
        // "~" hides a keyword from the menu, "_" and "-" mark its language-
        // independent form; both are typed without the mark.
        std::size_t start = word.find_first_not_of("~_-");
        // A word made only of marks, such as "~", adds no keyword.
        if (start != std::string::npos) keywords_.push_back(word.substr(start));
    }
}

std::vector<std::string> InputScript::take_keywords(int& flags) {
    flags = flags_;
    // Cleared here so a later prompt never sees these keywords again.
    flags_ = 0;
    return std::exchange(keywords_, {});
}

std::string match_keyword(const std::vector<std::string>& keywords, const std::string& answer) {
    if (answer.empty()) return {};
    std::string wanted = upper_case(answer);
    for (const std::string& keyword : keywords)
        if (upper_case(keyword) == wanted) return keyword;
    // Otherwise an abbreviation must cover at least the leading capitals and no more than the
    // keyword, and the first such keyword in order wins. With "LIne", "li" and "lin" match, "l" is
    // too short and "lines" too long; a keyword with no leading capital needs one character.
    for (const std::string& keyword : keywords) {
        std::size_t capitals = 0;
        while (capitals < keyword.size() && std::isupper(static_cast<unsigned char>(keyword[capitals]))) ++capitals;
        if (capitals == 0) capitals = 1;
        if (wanted.size() >= capitals && wanted.size() <= keyword.size() &&
            upper_case(keyword.substr(0, wanted.size())) == wanted)
            return keyword;
    }
    return {};
}

std::optional<double> parse_number(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    const char* start = text.c_str() + begin;
    char* end = nullptr;
    double value = std::strtod(start, &end);
    // strtod stops where the number ends; only blanks may follow. So "3.5 " gives 3.5, while
    // "3.5x" and "" give nothing.
    if (end == start) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    // "nan" and "inf" read as numbers but are no answer a user types.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Point> parse_point(const std::string& text, const Point& last) {
    std::string body = text;
    bool relative = !body.empty() && body[0] == '@';
    if (relative) body.erase(0, 1);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = body.find(',', start);
        // A trailing or doubled comma makes an empty part, which parse_number then refuses.
        parts.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    Point point{0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto value = parse_number(parts[i]);
        if (!value) return std::nullopt;
        point[i] = *value;
    }
    // Missing z stays 0 before the offset: "@1,2" with last (5,5,5) gives (6,7,5).
    if (relative)
        for (int i = 0; i < 3; ++i) point[i] += last[i];
    return point;
}

}  // namespace host
