// Runs one of the library's converters on given paths:
//   zandor-convert bmp2jpg|bmp2jpg-rgb|jpg2bmp SOURCE DESTINATION
// The converters report nothing; the tool says whether the destination appeared
// (exit status 0), and 1 when it did not, whatever the reason.
#include <cstdio>
#include <cstring>

#include "image_library/conversion/core/image_converters.h"
#include "support/core/guarded_call.h"

int main(int argc, char** argv) {
    struct Command {
        const char* name;
        void (*convert)(const char*, const char*);
    };
    static const Command kCommands[] = {
        {"bmp2jpg", zandor::ConvertBmpToJpeg},
        {"bmp2jpg-rgb", zandor::ConvertBmpToJpegExpanded},
        {"jpg2bmp", zandor::ConvertJpegToBmp},
    };
    if (argc == 4) {
        for (const Command& command : kCommands) {
            if (std::strcmp(argv[1], command.name) != 0) continue;
            std::remove(argv[3]);
            return support::GuardedCall(1, [&] {
                command.convert(argv[2], argv[3]);
                std::FILE* result = std::fopen(argv[3], "rb");
                if (!result) return 1;
                std::fclose(result);
                return 0;
            });
        }
    }
    std::fprintf(stderr, "usage: zandor-convert bmp2jpg|bmp2jpg-rgb|jpg2bmp SOURCE DESTINATION\n");
    return 2;
}
