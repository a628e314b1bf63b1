// The query dialog and the dialog that picks reference readings from a ZR914 export.
#include "UiTestUtil.h"
#include "uFilter.h"
#include "uLoadZR907Data.h"
#include "uMessageHint.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>

namespace {

// Fixture for these dialog tests. Its teardown frees the message hint form before the base
// teardown runs, so a hint box shown in one test does not outlast it.
class FilterFrmTest : public UiTest
{
protected:
    void TearDown() override
    {
        FreeMessageHintFrm();
        UiTest::TearDown();
    }
};

TEST_F(FilterFrmTest, StartsWithTheLastDayToTheSecond)
{
    // The language text passed here sets only lblStartDate and lblEndDate. The checks after exec
    // show that Label1 and Label2 take them.
    MakeGlobals(LangEnglish, true, "[device]\nlblStartDate=From\nlblEndDate=To\n");
    // The dialog shows calendar values: the local date and time, not shifted by a zone.
    const QDateTime local = QDateTime::currentDateTime();
    // Taken before the dialog is built, so the dialog's end time can be at most one second later,
    // for example when the clock turns to the next second in between.
    const QDateTime before(local.date(), local.time(), Qt::UTC);
    TFilterFrm dialog;
    const QDateTime end = dialog.dtp2->dateTime();
    // The starting end time holds whole seconds only: its milliseconds are dropped.
    EXPECT_EQ(end.time().msec(), 0);
    EXPECT_LE(std::abs(end.secsTo(before)), 1);
    // The start editor begins exactly one day before the end editor.
    EXPECT_EQ(dialog.dtp1->dateTime(), end.addDays(-1));
    // The size and the positions are fixed pixel values, so any change to the form's layout shows
    // up here.
    EXPECT_EQ(dialog.size(), QSize(362, 224));
    EXPECT_EQ(dialog.dtp1->geometry(), QRect(40, 21, 179, 23));
    EXPECT_EQ(dialog.btnCancel->geometry(), QRect(136, 151, 75, 25));

    // A range offered by the caller comes back unchanged, reversed or not.
    const TDateTime start = *EncodeDateTime(2024, 3, 1, 12, 30, 15);
    // One month before start. The dialog does not swap or reorder the pair.
    const TDateTime stop = *EncodeDateTime(2024, 2, 1, 0, 0, 0);
    dialog.SetRange(start, stop);
    EXPECT_EQ(dialog.StartTime(), start);
    EXPECT_EQ(dialog.EndTime(), stop);

    // The callback acts on the dialog once exec shows it modally. Clicking Filter ends exec with
    // Accepted.
    AnswerModal([](QWidget *modal) { qobject_cast<TFilterFrm *>(modal)->btnFilter->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Label1->text(), "From");
    EXPECT_EQ(dialog.Label2->text(), "To");
}

// One row of expected texts per language code. The strings are UTF-8 and are compared through
// QString::fromUtf8.
struct FilterTexts
{
    int Lang;
    const char *Filter, *Cancel, *Caption;
};

// Inherits FilterFrmTest so that each parameter also frees the message hint form at teardown.
class FilterFrmLangTest : public FilterFrmTest, public ::testing::WithParamInterface<FilterTexts>
{
};

TEST_P(FilterFrmLangTest, TextsFollowTheLanguage)
{
    const FilterTexts &t = GetParam();
    // No language text is passed, so only the built-in texts for the code apply.
    MakeGlobals(t.Lang, true);
    TFilterFrm dialog;
    // Cancel ends exec with Rejected. The texts are read afterwards, from the same dialog object.
    AnswerModal([](QWidget *modal) { qobject_cast<TFilterFrm *>(modal)->btnCancel->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.btnFilter->text(), QString::fromUtf8(t.Filter));
    EXPECT_EQ(dialog.btnCancel->text(), QString::fromUtf8(t.Cancel));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(t.Caption));
    // An empty language file: the labels take the English defaults.
    EXPECT_EQ(dialog.Label1->text(), "Start DateTime");
}

// The name generator uses the code, so the cases run as .../1033, .../2052 and so on. Code 1031
// expects the same texts as 1033: a code with no texts of its own gets the English ones.
INSTANTIATE_TEST_SUITE_P(Languages, FilterFrmLangTest,
                         ::testing::Values(FilterTexts{1033, "Filter", "Cancel", "Filter..."},
                                           FilterTexts{2052, "过滤", "取消", "过滤选项..."},
                                           FilterTexts{1028, "過濾", "取消", "過濾選項..."},
                                           FilterTexts{1031, "Filter", "Cancel", "Filter..."}),
                         [](const auto &info) { return std::to_string(info.param.Lang); });

class LoadFrmTest : public FilterFrmTest
{
protected:
    // Writes the bytes to a file in the test folder and returns its full path. The QFile closes
    // when it goes out of scope, before the caller opens the path. A failed open is only a
    // non-fatal failure, and the path is still returned.
    QString Put(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Double-clicks line `line` of the source memo as the user does.
    static void DoubleClickSourceLine(TLoadZR907DataFrm &dialog, int line)
    {
        QPlainTextEdit *memo = dialog.mmo1;
        QTextCursor cursor(memo->document()->findBlockByNumber(line));
        const QRect r = memo->cursorRect(cursor);
        // Clicks 4 pixels right of the line's start, so the click lands on the first characters of
        // the line.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, r.center() + QPoint(4, 0));
    }
};

TEST_F(LoadFrmTest, PicksSourceLinesIntoTheTarget)
{
    // A new dialog starts with both remembered line indexes at 0.
    TLoadZR907DataFrm dialog;
    EXPECT_EQ(dialog.size(), QSize(818, 415));
    EXPECT_EQ(dialog.windowTitle(), "加载ZR914测量数据...");
    EXPECT_EQ(dialog.SourceLine, 0);
    EXPECT_EQ(dialog.TargetLine, 0);
    // The dialog must be shown and exposed, or the mouse events sent to the memo's viewport would
    // not reach it.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    ASSERT_TRUE(dialog.LoadSourceFile(Put("a.txt", "2024-05-14 10:00:00 25.1 50.2\r\n"
                                                   "2024-05-14 10:01:00 25.2 50.1\r\n"
                                                   "2024-05-14 10:02:00 25.3 50.0\r\n")));
    // Three lines, not four. The final CRLF adds no empty line, and the \r is not kept, as the
    // selected text below shows.
    ASSERT_EQ(TLoadZR907DataFrm::Lines(dialog.mmo1).size(), 3);

    // Double-clicking the second line three times puts three copies of it in the target.
    for (int i = 0; i < 3; ++i)
        DoubleClickSourceLine(dialog, 1);
    // SourceLine holds the index of the double-clicked line, and the whole line is selected.
    EXPECT_EQ(dialog.SourceLine, 1);
    EXPECT_EQ(dialog.mmo1->textCursor().selectedText(), "2024-05-14 10:01:00 25.2 50.1");
    EXPECT_EQ(dialog.TargetLines(), QStringList(3, "2024-05-14 10:01:00 25.2 50.1"));

    dialog.SelectSourceLine(2);
    dialog.btn3->click();
    ASSERT_EQ(dialog.TargetLines().size(), 4);
    dialog.SelectTargetLine(0);
    dialog.btn4->click();
    EXPECT_EQ(dialog.TargetLines(), QStringList({"2024-05-14 10:01:00 25.2 50.1", "2024-05-14 10:01:00 25.2 50.1",
                                                 "2024-05-14 10:02:00 25.3 50.0"}));

    // A second file replaces the source and keeps the target.
    ASSERT_TRUE(dialog.LoadSourceFile(Put("b.txt", "other\n")));
    EXPECT_EQ(TLoadZR907DataFrm::Lines(dialog.mmo1), QStringList{"other"});
    // Loading a new source leaves the target's three lines untouched.
    EXPECT_EQ(dialog.TargetLines().size(), 3);

    // After emptying the target, removing removes nothing.
    dialog.btn5->click();
    // btn5 clears the whole target.
    EXPECT_TRUE(dialog.TargetLines().isEmpty());
    dialog.btn4->click();
    EXPECT_TRUE(dialog.TargetLines().isEmpty());
    // An index beyond the last line removes nothing either.
    dialog.SelectSourceLine(0);
    dialog.btn3->click();
    // With one target line, index 5 is out of range and btn4 leaves "other" in place.
    dialog.TargetLine = 5;
    dialog.btn4->click();
    EXPECT_EQ(dialog.TargetLines(), QStringList{"other"});

    // Hidden first because exec shows the dialog again as a modal. btn6 accepts it.
    dialog.hide();
    AnswerModal([](QWidget *modal) { qobject_cast<TLoadZR907DataFrm *>(modal)->btn6->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Showing the dialog empties both memos.
    EXPECT_TRUE(dialog.TargetLines().isEmpty());
}

TEST_F(LoadFrmTest, TakesNothingFromAnEmptySource)
{
    TLoadZR907DataFrm dialog;
    // Before any file is loaded, btn3 adds nothing.
    dialog.btn3->click();
    EXPECT_TRUE(dialog.TargetLines().isEmpty());
    // A line remembered from a longer file is not read past the end of a shorter one.
    ASSERT_TRUE(dialog.LoadSourceFile(Put("long.txt", "1\n2\n3\n4\n")));
    // Remembers index 3, the fourth line, and then loads a file with one line.
    dialog.SelectSourceLine(3);
    ASSERT_TRUE(dialog.LoadSourceFile(Put("short.txt", "only\n")));
    // The result is the single line "only", so the old index 3 does not reach past the end of the
    // one-line source.
    dialog.btn3->click();
    EXPECT_EQ(dialog.TargetLines(), QStringList{"only"});
}

TEST_F(LoadFrmTest, ReadsTheTextEncodingsOfExports)
{
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
    };
    // Holds non-ASCII characters so that each encoding yields different bytes.
    const QString text = QStringLiteral("温度 25.1℃");
    // Writes a byte order mark, so the UTF-16 case carries one.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder gb("GB18030");
    QList<Case> cases{
        {"utf8", text.toUtf8()}, {"utf8 bom", "\xEF\xBB\xBF" + text.toUtf8()}, {"utf16 bom", utf16.encode(text)}};
    // A GB18030 encoder is not available in every Qt build. The case is only added when one is.
    if (gb.isValid())
        cases.append({"gb18030", gb.encode(text)});
    // Each case uses a fresh dialog. Put rewrites the same enc.txt file, since opening it
    // WriteOnly truncates it.
    for (const Case &c : cases) {
        TLoadZR907DataFrm dialog;
        ASSERT_TRUE(dialog.LoadSourceFile(Put("enc.txt", c.Bytes))) << c.Name;
        // Exactly one line equal to the text, so a byte order mark, if present, did not end up in
        // it.
        EXPECT_EQ(TLoadZR907DataFrm::Lines(dialog.mmo1), QStringList{text}) << c.Name;
    }
}

TEST_F(LoadFrmTest, AnUnreadableFileIsReportedAndKeepsTheLines)
{
    TLoadZR907DataFrm dialog;
    ASSERT_TRUE(dialog.LoadSourceFile(Put("a.txt", "kept\n")));
    QString message;
    // Answers the message hint box by recording its message and clicking btn1.
    AnswerModal([&](QWidget *modal) {
        auto *box = qobject_cast<TMessageHintFrm *>(modal);
        // A fatal assertion inside the lambda only returns from the lambda. The later checks still
        // run.
        ASSERT_NE(box, nullptr);
        message = box->Message;
        box->btn1->click();
    });
    EXPECT_FALSE(dialog.LoadSourceFile(m_dir.filePath("missing.txt")));
    EXPECT_TRUE(message.contains("missing.txt"));
    // The failed load leaves the previous source lines in the memo.
    EXPECT_EQ(TLoadZR907DataFrm::Lines(dialog.mmo1), QStringList{"kept"});
}

} // namespace
