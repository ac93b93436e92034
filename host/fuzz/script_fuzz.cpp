// Script lines and typed answers: word splitting, numbers, points and
// keyword matching, and a result-buffer list built from the words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/group_list.h"
#include "host/host_memory.h"
#include "host/input_script.h"
#include "host/script_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    if (!host::split_words(line, words)) return 0;
    host::GroupList groups;
    for (const std::string& word : words) {
        if (auto point = host::parse_point(word, host::Point{1, 2, 3})) groups.push_back({10, *point});
        else if (auto number = host::parse_number(word)) groups.push_back({40, *number});
        // Result-buffer texts are C strings: they end at a zero byte.
        else groups.push_back({1, word.substr(0, word.find('\0'))});
        host::match_keyword(words, word.substr(0, word.size() / 2));
    }
    sds_resbuf* list = host::make_list(groups);
    host::GroupList back;
    if (list && (!host::read_list(list, back) || back != groups)) __builtin_trap();
    host::release_list(list);
    if (host::live_block_count() != 0) __builtin_trap();
    return 0;
}
