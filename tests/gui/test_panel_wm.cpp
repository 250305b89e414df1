// The edit panel on an X server with a window manager, in the fonts a desktop may give: the panel
// takes the largest font that fits its texts, the delay field shows its largest value whole and
// nothing of the panel stands on another.
#include "gui/editorwindowtest.h"
#include "gui/namedchild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

struct DesktopFont {
    const char* name;
    const char* family;
    int points;
    bool bold;
    // The largest pixel size, 11 at most, in which the panel's labels and check box fit.
    int panelPixels;
    // The desktop gives drop-down lists and text fields a font of their own as well.
    bool kindsHaveOwnFonts = false;
};

void PrintTo(const DesktopFont& font, std::ostream* os) {
    *os << font.name;
}

class PanelOnADesktop : public EditorWindowTest, public ::testing::WithParamInterface<DesktopFont> {
  protected:
    void SetUp() override {
        previous_ = QApplication::font();
        QFont font(GetParam().family, GetParam().points);
        font.setBold(GetParam().bold);
        QApplication::setFont(font);
        if (GetParam().kindsHaveOwnFonts) {
            setKindFonts(QFont("DejaVu Serif", 14));
        }
        EditorWindowTest::SetUp();
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        if (GetParam().kindsHaveOwnFonts) {
            setKindFonts(previous_);
        }
        QApplication::setFont(previous_);
    }
    static void setKindFonts(const QFont& font) {
        QApplication::setFont(font, "QComboBox");
        QApplication::setFont(font, "QLineEdit");
    }

  private:
    QFont previous_;
};

TEST_P(PanelOnADesktop, DelayFieldShowsItsLargestValueWhole) {
    QSpinBox* spin = named<QSpinBox>(*f1, "spin_delay");
    QWidget* panel = named<QWidget>(*f1, "Panel2");
    spin->setValue(99999999);
    spin->setFocus();
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->end(false); // the cursor after the last digit, as after typing it
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "99999999");
    // A line edit keeps 2 pixels free on either side of its text and scrolls a text that does
    // not fit, so the first digits leave the field; the cursor needs a pixel more.
    const int room = edit->contentsRect().width() - 2 * 2 - 1;
    EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(edit->text()))
        << "field " << spin->width() << " px, text area " << edit->contentsRect().width();
    SaveScreenshot(panel, QString("delay-field-") + GetParam().name);

    // Whatever moved to make room: no label or field stands on another, and every one lies
    // within the panel of the narrowest window.
    f1->resize(f1->minimumWidth(), f1->height());
    QApplication::processEvents();
    const auto parts = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* part : parts) {
        if (!part->isVisibleTo(panel)) {
            continue;
        }
        EXPECT_LE(part->geometry().right(), panel->width()) << part->objectName().toStdString();
        for (QWidget* other : parts) {
            if (other != part && other->isVisibleTo(panel)) {
                EXPECT_FALSE(part->geometry().intersects(other->geometry()))
                    << part->objectName().toStdString() << " "
                    << (qobject_cast<QLabel*>(part) ? qobject_cast<QLabel*>(part)->text() : "")
                           .toStdString()
                    << " on " << other->objectName().toStdString();
            }
        }
    }
    QCheckBox* wait = named<QCheckBox>(*f1, "checkbox_wait");
    EXPECT_GE(wait->width(), wait->sizeHint().width());
}

// Every field of the panel is in the largest size in which "Wait until end" and every label fit
// their places, in the desktop's family, or in the family the desktop gives its kind of widget:
// never in the size the desktop gives that kind.
TEST_P(PanelOnADesktop, EveryFieldTakesTheLargestSizeWhoseTextsFit) {
    QWidget* panel = named<QWidget>(*f1, "Panel2");
    const QString family = QFontInfo(QApplication::font()).family();
    const auto parts = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 16);
    for (QWidget* part : parts) {
        const bool ownKindFont = GetParam().kindsHaveOwnFonts &&
                                 (qobject_cast<QComboBox*>(part) || qobject_cast<QLineEdit*>(part));
        const QFontInfo font(part->font());
        EXPECT_EQ(font.pixelSize(), GetParam().panelPixels) << part->objectName().toStdString();
        EXPECT_EQ(font.family(), ownKindFont ? QString("DejaVu Serif") : family)
            << part->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, PanelOnADesktop,
    ::testing::Values(DesktopFont{"SansNine", "DejaVu Sans", 9, false, 9},
                      DesktopFont{"SansSeven", "DejaVu Sans", 7, false, 9},
                      DesktopFont{"SansElevenBold", "DejaVu Sans", 11, true, 8},
                      DesktopFont{"Serif", "DejaVu Serif", 10, false, 9},
                      DesktopFont{"Mono", "DejaVu Sans Mono", 10, false, 8},
                      DesktopFont{"Condensed", "DejaVu Sans Condensed", 10, false, 10},
                      DesktopFont{"KindsOwnFonts", "DejaVu Sans", 9, false, 9, true}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
