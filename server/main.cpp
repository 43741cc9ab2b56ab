// aulora-roomd: the room server.

#include "server/Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("aulora-roomd %s (%s)\n", roomd::kProductVersion, roomd::kReleaseDate);
            return 0;
        }
    }
    std::fprintf(stderr, "usage: aulora-roomd DIR [--port N] | --init-demo DIR [--port N] | --version\n");
    return 2;
}
