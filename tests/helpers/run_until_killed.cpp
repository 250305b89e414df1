// Started by the launcher tests: writes its pid to the file named by its first argument, then
// sleeps until a signal ends it.
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string temporary = std::string(argv[1]) + ".part";
        if (FILE* out = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(out, "%d", static_cast<int>(getpid()));
            std::fclose(out);
            std::rename(temporary.c_str(), argv[1]);
        }
    }
    for (;;) {
        pause();
    }
}
