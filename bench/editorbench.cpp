// Opens a large script in the editor and times what a user waits for: the window shown with the
// batch in it, then single edits in that list. `--headless` loads the same script without
// windows, the reference. Prints one line of "name milliseconds" pairs and the peak memory.
#include "common/data.h"
#include "gui/editor/mainform.h"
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
#include <vector>

namespace {

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The median of several repetitions of one edit, each followed by the window's own updates.
double medianOf(int repetitions, const std::function<void()>& edit) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        times.push_back(millisecondsOf([&] {
            edit();
            QCoreApplication::processEvents();
        }));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    const double select = medianOf(21, [&] {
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
    const double type = medianOf(21, [&] { QTest::keyClick(filename, Qt::Key_X); });
    const double remove = medianOf(21, [&] { deleteRow->trigger(); });
    const double move = medianOf(21, [&] { moveUp->trigger(); });
    part<QAction>(*window, "edit_copy")->trigger();
    const double paste = medianOf(21, [&] { pasteRow->trigger(); });
    // Taking back the pastes one by one and making them again; then every row deleted at once
    // and brought back.
    const double undo = medianOf(21, [&] { undoStep->trigger(); });
    const double redo = medianOf(21, [&] { redoStep->trigger(); });
    const double deleteAll = medianOf(1, [&] { deleteAllRows->trigger(); });
    const double undoAll = medianOf(1, [&] { undoStep->trigger(); });
    std::printf("open %.2f select %.3f type %.3f delete %.3f move %.3f paste %.3f undo %.3f "
                "redo %.3f deleteall %.3f undoall %.3f peak_mb %ld rows %zu\n",
                open, select, type, remove, move, paste, undo, redo, deleteAll, undoAll,
                peakMegabytes(), window->document().size());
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
