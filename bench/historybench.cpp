// Times what a user waits for after Help > Run history: the history read, the list of runs made
// and the window shown and painted. The history is written first into $XDG_STATE_HOME, with the
// number of runs and status lines per run given. Prints "parse <ms> parse_cpu <ms> open <ms>
// open_cpu <ms> reopen <ms> bytes <n>": the file read and indexed alone, the first opening in this
// process and the median of the later ones (the window is kept and reads the file afresh); _cpu:
// the processor time of the same.
#include "common/data.h"
#include "common/programcontext.h"
#include "gui/editor/historyform.h"
#include "gui/editor/mainform.h"
#include "gui/program.h"
#include "platform/files.h"
#include "platform/statefiles.h"
#include "run/runhistory.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

namespace {

double threadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The wall time of the work; `cpu` receives the processor time this thread spent on it (on a busy
// machine the wall time also counts the turns other processes had).
double millisecondsOf(const std::function<void()>& work, double* cpu = nullptr) {
    const double cpuBefore = threadCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto wall = std::chrono::steady_clock::now() - start;
    if (cpu != nullptr) {
        *cpu = threadCpuMilliseconds() - cpuBefore;
    }
    return std::chrono::duration<double, std::milli>(wall).count();
}

// Runs as a user's would leave them: a copy of a folder per run, one in five with a failed item.
HistoryRecord runOf(int number, int lines) {
    HistoryRecord record;
    record.started = "2026-12-17 08:30:00";
    record.ended = "2026-12-17 08:30:04";
    record.how = number % 3 == 0 ? "open" : "-execute";
    record.script = "/home/ann/scripts/backup-" + std::to_string(number % 40) + ".tln";
    record.arguments = {"-execute", record.script, "weekly"};
    record.items = static_cast<std::size_t>(lines);
    for (int line = 0; line < lines; ++line) {
        record.lines.push_back("/home/ann/documents/projects/report-" + std::to_string(line) +
                               ".odt ... copied.");
    }
    if (number % 5 == 0) {
        record.failedRows = {2};
        record.outcome = RunOutcome::ItemFailed;
    }
    return record;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tasklane_historybench <runs> <lines per run> <reopenings>\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int lines = std::atoi(argv[2]);
    const int reopenings = std::atoi(argv[3]);
    const std::string folder = platform::stateFolder();
    std::filesystem::remove_all(folder);
    for (int number = 0; number < runs; ++number) {
        if (const std::string error = AppendHistoryRecord(folder, runOf(number, lines));
            !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    // The file read and indexed alone, as the window does first.
    double parseCpu = 0;
    const double parse = millisecondsOf(
        [] {
            std::string text;
            platform::readWholeFile(HistoryFilePath(), text);
            if (IndexHistory(text).records.empty()) {
                std::exit(1);
            }
        },
        &parseCpu);
    QApplication application(argc, argv);
    data_GetMem();
    UseProgram(ThisProgram());
    Tf1 window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    QAction* open = window.findChild<QAction*>("help_history");
    THistoryForm* form = nullptr;
    const auto openAndPaint = [&] {
        open->trigger();
        form = window.findChild<THistoryForm*>("HistoryForm");
        if (form == nullptr || !QTest::qWaitForWindowExposed(form)) {
            std::exit(1);
        }
        QCoreApplication::processEvents(); // its first paint
    };
    double firstCpu = 0;
    const double first = millisecondsOf(openAndPaint, &firstCpu);
    if (form->history_list->count() != runs) {
        std::fprintf(stderr, "the window lists %d runs\n", form->history_list->count());
        return 1;
    }
    std::vector<double> again;
    for (int i = 0; i < reopenings; ++i) {
        form->close();
        QCoreApplication::processEvents();
        again.push_back(millisecondsOf(openAndPaint));
    }
    std::sort(again.begin(), again.end());
    std::printf("parse %.2f parse_cpu %.2f open %.2f open_cpu %.2f reopen %.2f bytes %ju\n", parse,
                parseCpu, first, firstCpu, again.empty() ? 0.0 : again[again.size() / 2],
                static_cast<std::uintmax_t>(std::filesystem::file_size(HistoryFilePath())));
    return 0;
}
