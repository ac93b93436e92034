// Page 1 of text sources under Wine, timed inside the process: reading the
// file and laying out and recording the first page, as the library does for
// SCEmfFile2XML (the XML of the page is not part of it). Best of RUNS.
//   text_first_page_timing.exe FILE... [--runs N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emf_xml/win/text_pages.h"

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            files.push_back(argv[i]);
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (const std::string& file : files) {
        const bool rich = file.size() > 4 && _stricmp(file.c_str() + file.size() - 4, ".rtf") == 0;
        double best = 1e30;
        std::size_t bytes = 0;
        for (int run = 0; run < runs; ++run) {
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            const std::unique_ptr<tessik::TextPageSource> source = tessik::TextPageSource::Open(file, rich);
            const auto page = source ? source->NextPage() : std::nullopt;
            QueryPerformanceCounter(&end);
            bytes = page ? page->size() : 0;
            best = std::min(best, static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart));
        }
        std::printf("%s: page 1 in %.0f ms (%zu bytes of metafile)\n", file.c_str(), best, bytes);
    }
    return 0;
}
