// A field's bytes through the editor: shown in Qt's widgets and written back unchanged, whatever
// they are; line ends kept out of every field.
#include "gui/editorwindowtest.h"
#include "gui/guitestenv.h"

#include "gui/editor/batchlistview.h"
#include "gui/editor/mainform.h"
#include "gui/namedchild.h"
#include "gui/textbytes.h"
#include "settings/config.h"
#include "support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    std::string bytes;
    std::u16string shown; // what Qt's text holds
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// Each byte that is no part of a valid UTF-8 character shows as U+F700 + the byte.
const auto Names = ::testing::Values(
    NameCase{"Latin1", "/tmp/caf\xE9.txt", u"/tmp/caf\uF7E9.txt"},
    NameCase{"InvalidUtf8", "bad\xFF.bin", u"bad\uF7FF.bin"},
    NameCase{"CutSequence", "end\xC3", u"end\uF7C3"},
    NameCase{"Overlong", "\xC0\xAF", u"\uF7C0\uF7AF"},
    NameCase{"Surrogate", "s\xED\xA0\x80", u"s\uF7ED\uF7A0\uF780"},
    NameCase{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uF7F4\uF790\uF780\uF780"},
    NameCase{"ValidUtf8", "Bericht M\xC3\xA4rz \xE2\x82\xAC", u"Bericht M\u00E4rz \u20AC"},
    NameCase{"FourByteUtf8", "\xF0\x9F\x98\x80.sh", u"\U0001F600.sh"},
    // Valid UTF-8 of a character that stands for a byte is shown byte by byte, so it survives.
    NameCase{"ValidReservedCharacter", "\xEF\x9F\xA9", u"\uF7EF\uF79F\uF7A9"},
    NameCase{"ControlBytes", "a\x01\x02\x1F\x7F\tb", u"a\x01\x02\x1F\x7F\tb"});

class TextBytesTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(TextBytesTable, ShowsEachByteAndGivesItBack) {
    const NameCase& c = GetParam();
    const QString shown = qtText(c.bytes);
    EXPECT_EQ(shown, QString::fromStdU16String(c.shown));
    EXPECT_EQ(textBytes(shown), c.bytes);
    // Through a real text field, as the editor shows it.
    QLineEdit field;
    field.setText(shown);
    EXPECT_EQ(textBytes(field.text()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, TextBytesTable, Names,
                         [](const auto& p) { return std::string(p.param.name); });

// A script with one "Copy" item of the name, loaded into the editor with its row selected.
class FieldBytes : public EditorWindowTest, public ::testing::WithParamInterface<NameCase> {
  protected:
    void loadScript(const std::string& text) {
        writeFile(path, text);
        f1->setCurrentFile(path);
        f1->LoadBatchFile();
        ASSERT_EQ(f1->CurrentFile(), path);
        f1->UpdateCaption();
        f1->selectRow(0);
    }
    void trigger(const char* action) { f1->findChild<QAction*>(action)->trigger(); }

    TempDir dir;
    const std::string path = dir / "bytes.tln";
};

// One letter typed at the end of Filename and Parameter, then Save: everything else of the
// fields is written back as it was read.
TEST_P(FieldBytes, SurviveTypingAndSaving) {
    const std::string name = GetParam().bytes;
    ASSERT_NO_FATAL_FAILURE(loadScript("Tasklane 3.0\r\nCopy /src/" + name + "\r\n\r\n/dst/" +
                                       name + "\r\n0\r\n\r\n\r\n\r\nNormal\r\n"));
    EXPECT_EQ(named<BatchListView>(*f1, "l1")->model()->index(0, 1).data().toString(),
              "/src/" + QString::fromStdU16String(GetParam().shown));
    for (QLineEdit* field :
         {named<QLineEdit>(*f1, "edit_filename"), named<QLineEdit>(*f1, "edit_parameter")}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "x");
    }
    trigger("file_save");
    EXPECT_EQ(readFile(path), "Tasklane 3.0\r\nCopy /src/" + name + "x\r\n\r\n/dst/" + name +
                                  "x\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_EQ(f1->windowTitle(), "Tasklane - " + qtText(path));
}

INSTANTIATE_TEST_SUITE_P(Names, FieldBytes, Names,
                         [](const auto& p) { return std::string(p.param.name); });

class FieldLineEnds : public FieldBytes {};

// Pasted lines become one line in the field and in the row; the saved script keeps one item.
TEST_F(FieldLineEnds, PastedLineEndsBecomeBlanks) {
    ASSERT_NO_FATAL_FAILURE(
        loadScript("Tasklane 3.0\r\n/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                   "MakeDir /tmp/second\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"));
    QApplication::clipboard()->setText("PASTE1\nPASTE2\r\nPASTE3");
    named<QLineEdit>(*f1, "edit_filename")->setFocus();
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_End);
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_V, Qt::ControlModifier);
    named<QLineEdit>(*f1, "edit_parameter")->setFocus();
    QTest::keyClick(named<QLineEdit>(*f1, "edit_parameter"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "/bin/truePASTE1 PASTE2 PASTE3");
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->cursorPosition(),
              named<QLineEdit>(*f1, "edit_filename")->text().size());
    EXPECT_EQ(f1->document().at(0).Filename, "/bin/truePASTE1 PASTE2 PASTE3");
    EXPECT_EQ(f1->document().at(0).Parameter, "PASTE1 PASTE2 PASTE3");
    trigger("file_save");
    EXPECT_EQ(readFile(path), "Tasklane 3.0\r\n/bin/truePASTE1 PASTE2 PASTE3\r\n\r\n"
                              "PASTE1 PASTE2 PASTE3\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                              "MakeDir /tmp/second\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
}

// A dropped name with a line end is not added, and the status bar says why; the other names of
// the drop are, a name that is not UTF-8 with its bytes as they are on disk.
TEST_F(FieldLineEnds, DroppedNamesWithLineEndsAreNotAdded) {
    ASSERT_NO_FATAL_FAILURE(
        loadScript("Tasklane 3.0\r\n/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"));
    const std::string smuggled = "/tmp/report\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\nMakeDir %X%";
    dropUrls(named<BatchListView>(*f1, "l1")->viewport(),
             {QUrl::fromLocalFile("/tmp/nl\nname.sh"), QUrl::fromEncoded("file:///tmp/bad%FF.bin"),
              QUrl::fromLocalFile(QString::fromStdString(smuggled))});
    ASSERT_EQ(f1->document().size(), 2u);
    EXPECT_EQ(f1->document().at(1).Filename, "/tmp/bad\xFF.bin");
    EXPECT_EQ(f1->document().at(1).WorkingDir, "/tmp");
    EXPECT_EQ(named<QStatusBar>(*f1, "s1")->currentMessage().toStdString(),
              "2 dropped file(s) not added: a name with a line end cannot be kept in a script");
    trigger("file_save");
    EXPECT_EQ(readFile(path), "Tasklane 3.0\r\n/bin/true\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n"
                              "/tmp/bad\xFF.bin\r\n/tmp\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");

    // Nothing at all added: the rows and the modified flag stay.
    Config.Modified = false;
    dropUrls(f1.get(), {QUrl::fromLocalFile("/tmp/cr\rname")});
    EXPECT_EQ(f1->document().size(), 2u);
    EXPECT_FALSE(Config.Modified);
    EXPECT_EQ(named<QStatusBar>(*f1, "s1")->currentMessage().toStdString(),
              "1 dropped file(s) not added: a name with a line end cannot be kept in a script");
}

} // namespace
