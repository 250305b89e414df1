#pragma once
#include "settings/registry.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

// The donation reminder: asks for a donation through the payment service, offers the three
// donation pages, and on closing records whether and when to ask again. No OK button: the user
// closes it with its close box.
class TDonateForm final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int ClientWidth = 444;
    static constexpr int ClientHeight = 224;

    explicit TDonateForm(QWidget* parent = nullptr);
    ~TDonateForm() override;

    QLabel* lb100days = nullptr;
    QLabel* Image1 = nullptr; // the payment service's logo: a donation in US dollars
    QLabel* lbConsider = nullptr;
    QPushButton* btDonateGBP = nullptr;
    QPushButton* btDonateUSD = nullptr;
    QPushButton* btDonateEuro = nullptr;
    QRadioButton* rbReminder = nullptr;     // ask again in 100 days
    QRadioButton* JvRadioButton3 = nullptr; // already donated
    QRadioButton* JvRadioButton2 = nullptr; // never ask again

    void btDonateGBPClick();
    void btDonateUSDClick();
    void btDonateEuroClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormClose();
};

// The reminder while it is on screen; null otherwise (a closed reminder deletes itself).
extern TDonateForm* DonateForm;

// The main window's current place, which closing the reminder saves with the other settings.
// The main window sets it; unset, the designed place is saved.
extern std::function<EditorPlace()> DonateEditorPlace;

// Shows the reminder without blocking the main window, making it first. An error while doing
// so is shown as a plain message, and the reminder is forgotten.
void ShowDonateForm();
