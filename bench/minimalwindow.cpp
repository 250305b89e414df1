// The reference of the editor's start: the least a Qt Widgets program with a table view does to
// show its window (the editor's default size, an empty model with the editor's nine columns).
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStandardItemModel model(0, 9);
    QTableView view;
    view.setModel(&model);
    view.resize(640, 450);
    view.show();
    return QApplication::exec();
}
