#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;

// The about window: the program's picture with its build, how many batches it has run, and
// links to the donation page and the home page. Made on first use and kept; closing hides it.
class TAboutForm final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int ClientWidth = 495;
    static constexpr int ClientHeight = 451;

    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    // The main window the about window is centred on at each showing; the work area when null.
    QPointer<QWidget> CentreOn;

    QLabel* Image1 = nullptr;  // the picture, filling the window
    QLabel* Label4 = nullptr;  // "Build: " and the file version
    QLabel* Label6 = nullptr;  // the number of batches run so far
    QLabel* Label5 = nullptr;  // "Donate": opens the address in its tool tip
    QLabel* Label12 = nullptr; // the home page
    // Areas of the picture that close the window when clicked.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label9 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    void Label5Click();
    void Label12Click();
};

// The about window; null until Help > About first shows it, and again once it is destroyed.
extern TAboutForm* AboutForm;

// Help > About: brings a visible about window to the front; otherwise shows it modally, making
// it first when there is none. `mainWindow` is the window to centre it on. A window that cannot
// be made or shown is released.
void help_aboutClick(QWidget* mainWindow = nullptr);
