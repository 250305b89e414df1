#pragma once
#include <QWidget>

class QLabel;

// The picture start-up shows while the program loads: no border, on top of other windows,
// exactly the size of its picture. Start-up makes, places, shows and closes it.
class TSplashForm final : public QWidget {
    Q_OBJECT
  public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;

    QLabel* Image1 = nullptr;
};

// The splash window while start-up has one; null otherwise.
extern TSplashForm* SplashForm;
