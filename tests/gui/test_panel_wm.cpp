// The edit panel on an X server with a window manager, in the fonts a desktop may give: the delay
// field shows its largest value whole and nothing of the panel stands on another.
#include "gui/editorwindowtest.h"
#include "gui/namedchild.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

struct DesktopFont {
    const char* name;
    const char* family;
    int points;
    bool bold;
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
        EditorWindowTest::SetUp();
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        QApplication::setFont(previous_);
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

INSTANTIATE_TEST_SUITE_P(Fonts, PanelOnADesktop,
                         ::testing::Values(DesktopFont{"SansNine", "DejaVu Sans", 9, false},
                                           DesktopFont{"SansElevenBold", "DejaVu Sans", 11, true},
                                           DesktopFont{"Serif", "DejaVu Serif", 10, false},
                                           DesktopFont{"Mono", "DejaVu Sans Mono", 10, false},
                                           DesktopFont{"Condensed", "DejaVu Sans Condensed", 10,
                                                       false}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
