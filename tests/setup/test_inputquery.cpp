/*
 * Tests the input box and the access-word prompt built on it: which text and button the box
 * returns, masked entry and the Enter key, the outcome of right, wrong, empty and cancelled words,
 * and a layout that scales with the font. AnswerInputBox and AnswerModal queue a handler for the
 * next modal window, so each is set up before the call that opens it.
 */
#include "UiTestUtil.h"
#include "uInputQuery.h"
#include "uMessageHint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers the next input box: types `text` (after the selected default) and presses OK or Cancel.
void AnswerInputBox(const QString &text, bool ok)
{
    // If the next modal is not an input box, the assertion fails the test and returns from the
    // handler without pressing anything.
    AnswerModal([text, ok](QWidget *modal) {
        auto *box = qobject_cast<TInputQueryFrm *>(modal);
        ASSERT_NE(box, nullptr) << "the modal window is " << modal->metaObject()->className();
        QTest::keyClicks(box->edtValue, text);
        (ok ? box->btnOk : box->btnCancel)->click();
    });
}

} // namespace

class InputQueryTest : public UiTest
{
};

TEST_F(InputQueryTest, BoxReturnsTypedTextAndWhichButton)
{
    struct Case
    {
        const char *defaultText, *typed;
        bool ok;
        const char *expected;
    };
    // The default text starts selected, so typing replaces it.
    for (const Case &c : {Case{"", "secret", true, "secret"}, Case{"old", "new", true, "new"},
                          Case{"keep", "", true, "keep"}, Case{"", "abc", false, "abc"}}) {
        SCOPED_TRACE(c.typed);
        AnswerInputBox(QString::fromUtf8(c.typed), c.ok);
        QString value = QStringLiteral("unchanged");
        // The return value tells whether OK was pressed.
        EXPECT_EQ(InputQuery("Cap", "Prompt", QString::fromUtf8(c.defaultText), QLatin1Char('*'), &value), c.ok);
        EXPECT_EQ(value, QString::fromUtf8(c.expected));
    }
}

TEST_F(InputQueryTest, EnterAcceptsAndTextIsMasked)
{
    MakeGlobals(LangEnglish);
    AnswerModal([](QWidget *modal) {
        auto *box = qobject_cast<TInputQueryFrm *>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "ZR907ABC");
        EXPECT_EQ(box->lblPrompt->text(), QStringLiteral(u"请输入密码"));
        EXPECT_EQ(box->edtValue->maxLength(), 255);
        EXPECT_EQ(box->edtValue->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->edtValue->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box->edtValue),
                  '*');
        EXPECT_TRUE(box->btnOk->isDefault());
        QTest::keyClicks(box->edtValue, "VEXO");
        // Return presses the default OK button.
        QTest::keyClick(box->edtValue, Qt::Key_Return);
    });
    EXPECT_EQ(AskAccessWord(), EAccessWord::Granted);
}

TEST_F(InputQueryTest, AccessWordOutcomes)
{
    MakeGlobals(LangEnglish);
    struct Case
    {
        const char *typed;
        bool ok;
        EAccessWord outcome;
        bool message; // the wrong-word message is shown
    };
    // The word is compared without regard to case. An empty word confirmed counts as cancelled,
    // like the Cancel button. Only a wrong word shows the message.
    for (const Case &c :
         {Case{"vexo", true, EAccessWord::Granted, false}, Case{"Vexo", true, EAccessWord::Granted, false},
          Case{"vexa", true, EAccessWord::Wrong, true}, Case{"", true, EAccessWord::Cancelled, false},
          Case{"vexo", false, EAccessWord::Cancelled, false}}) {
        SCOPED_TRACE(testing::Message() << c.typed << (c.ok ? " OK" : " Cancel"));
        QString shown;
        AnswerModal([&shown, c](QWidget *modal) {
            auto *box = qobject_cast<TInputQueryFrm *>(modal);
            ASSERT_NE(box, nullptr);
            QTest::keyClicks(box->edtValue, QString::fromUtf8(c.typed));
            (c.ok ? box->btnOk : box->btnCancel)->click();
            if (c.message) {
                // The message opens only after the box closes, so its handler is queued from
                // inside the first one.
                AnswerModal([&shown](QWidget *next) {
                    if (auto *hint = qobject_cast<TMessageHintFrm *>(next)) {
                        shown = hint->Message;
                        hint->btn1->click();
                    }
                });
            }
        });
        EXPECT_EQ(AskAccessWord(), c.outcome);
        EXPECT_EQ(shown, c.message ? QStringLiteral(u"密码错误！") : QString());
    }
}

TEST_F(InputQueryTest, MeasuresFollowTheFontAndNothingOverlaps)
{
    const QFont original = QApplication::font();
    for (int pixelSize : {9, 13, 24}) {
        SCOPED_TRACE(pixelSize);
        QFont font = original;
        font.setPixelSize(pixelSize);
        QApplication::setFont(font);
        TInputQueryFrm box("ZR907ABC",
                           QStringLiteral(u"请输入密码, followed by a prompt long enough to wrap onto more lines"),
                           QString(), QLatin1Char('*'));
        const QFontMetrics metrics(box.font());
        // Average character width over 52 letters; the box's width should be 45 of these, within a
        // pixel.
        const double w = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
        EXPECT_NEAR(box.width(), 45 * w, 1.0);
        const QRect label = box.lblPrompt->geometry(), edit = box.edtValue->geometry();
        const QRect ok = box.btnOk->geometry(), cancel = box.btnCancel->geometry();
        // The wrapped prompt is shown whole, and every control sits inside the box, apart.
        EXPECT_GE(label.height(), box.lblPrompt->heightForWidth(label.width()));
        // Fixed gaps of 5, 15 and 13 pixels separate the controls; the +1 is there because a
        // QRect's bottom is inclusive.
        EXPECT_EQ(edit.top(), label.bottom() + 1 + 5);
        EXPECT_EQ(ok.top(), edit.bottom() + 1 + 15);
        EXPECT_EQ(box.height(), ok.bottom() + 1 + 13);
        EXPECT_LT(ok.right(), cancel.left());
        for (const QRect &r : {label, edit, ok, cancel})
            EXPECT_TRUE(box.rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // OK must be wide enough for the word "Cancel".
        EXPECT_GE(ok.width(), QFontMetrics(box.btnOk->font()).horizontalAdvance("Cancel"));
    }
    // Restores the font, so later tests are not affected.
    QApplication::setFont(original);
}
