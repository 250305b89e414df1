// Loads a script and, when a second name is given, saves it again: the work of opening and
// saving a large batch, timed from outside by bench/script_io.sh.
#include "script/scriptfile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tasklane_scriptio <script> [<saved copy>]\n");
        return 2;
    }
    TBatch batch;
    if (readScriptFile(argv[1], batch) != ScriptLoadResult::Loaded) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    if (argc > 2 && writeScriptFile(argv[2], batch)) {
        std::fprintf(stderr, "cannot save %s\n", argv[2]);
        return 1;
    }
    return 0;
}
