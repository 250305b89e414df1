// Opens a large script in the editor and times what a user waits for: the window shown with the
// batch in it, then single edits in that list. `--headless` loads the same script without
// windows, the reference. Prints one line of "name milliseconds" pairs and the peak memory.
#include "common/data.h"
#include "common/programcontext.h"
#include "gui/editor/mainform.h"
#include "gui/program.h"
#include "script/batchdocument.h"
#include "settings/config.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <time.h>
#include <utility>
#include <vector>

namespace {

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double threadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The median wall time of several repetitions of one edit, each followed by the window's own
// updates, and the median processor time the program's thread spent on them: on a busy machine
// the wall time also counts the turns other processes had, the processor time only our work.
struct EditTimes {
    double wall = 0;
    double cpu = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

EditTimes medianOf(int repetitions, const std::function<void()>& edit) {
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < repetitions; ++i) {
        const double cpuBefore = threadCpuMilliseconds();
        walls.push_back(millisecondsOf([&] {
            edit();
            QCoreApplication::processEvents();
        }));
        cpus.push_back(threadCpuMilliseconds() - cpuBefore);
    }
    return {median(walls), median(cpus)};
}

long peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

int headless(const char* script) {
    BatchDocument batch;
    batch.CurrentFile = script;
    const double load = millisecondsOf([&] { batch.LoadBatchFile(); });
    std::printf("load %.2f peak_mb %ld rows %zu\n", load, peakMegabytes(), batch.size());
    return batch.empty() ? 1 : 0;
}

// The window's field or action of this name, found once before the timings; the benchmark
// cannot go on without it.
template <typename T> T* part(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "the editor has no %s\n", name);
        std::exit(2);
    }
    return found;
}

int editor(int argc, char** argv, const char* script) {
    QApplication application(argc, argv);
    // The windows reach the settings through the context the program hands them.
    UseProgram(ThisProgram());
    data_GetMem();
    Tf1* window = nullptr;
    const double open = millisecondsOf([&] {
        window = new Tf1;
        window->setCurrentFile(script);
        window->LoadBatchFile();
        window->UpdateToolbar();
        window->show();
        QCoreApplication::processEvents();
        window->repaint();
    });
    const int middle = static_cast<int>(window->document().size() / 2);
    const EditTimes select = medianOf(21, [&] {
        static int step = 0;
        window->selectRow(middle + (step++ % 2));
    });
    QLineEdit* filename = part<QLineEdit>(*window, "edit_filename");
    QAction* deleteRow = part<QAction>(*window, "edit_delete");
    QAction* moveUp = part<QAction>(*window, "shortcut_up");
    QAction* pasteRow = part<QAction>(*window, "edit_paste");
    QAction* undoStep = part<QAction>(*window, "edit_undo");
    QAction* redoStep = part<QAction>(*window, "edit_redo");
    QAction* deleteAllRows = part<QAction>(*window, "edit_deleteall");
    const EditTimes type = medianOf(21, [&] { QTest::keyClick(filename, Qt::Key_X); });
    const EditTimes remove = medianOf(21, [&] { deleteRow->trigger(); });
    const EditTimes move = medianOf(21, [&] { moveUp->trigger(); });
    part<QAction>(*window, "edit_copy")->trigger();
    const EditTimes paste = medianOf(21, [&] { pasteRow->trigger(); });
    // Taking back the pastes one by one and making them again; then every row deleted at once
    // and brought back.
    const EditTimes undo = medianOf(21, [&] { undoStep->trigger(); });
    const EditTimes redo = medianOf(21, [&] { redoStep->trigger(); });
    const EditTimes deleteAll = medianOf(1, [&] { deleteAllRows->trigger(); });
    const EditTimes undoAll = medianOf(1, [&] { undoStep->trigger(); });
    std::printf("open %.2f", open);
    const std::pair<const char*, EditTimes> edits[] = {
        {"select", select}, {"type", type},           {"delete", remove},
        {"move", move},     {"paste", paste},         {"undo", undo},
        {"redo", redo},     {"deleteall", deleteAll}, {"undoall", undoAll}};
    for (const auto& [name, times] : edits) {
        std::printf(" %s %.3f %s_cpu %.3f", name, times.wall, name, times.cpu);
    }
    std::printf(" peak_mb %ld rows %zu\n", peakMegabytes(), window->document().size());
    delete window;
    data_FreeMem();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "--headless") != 0 && std::strcmp(argv[1], "--editor"))) {
        std::fprintf(stderr, "usage: tasklane_editorbench --headless|--editor <script>\n");
        return 2;
    }
    Config.ShowSplash = false;
    return std::strcmp(argv[1], "--headless") == 0 ? headless(argv[2])
                                                   : editor(argc, argv, argv[2]);
}
