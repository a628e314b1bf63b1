/*
 * Exercises the message box and status window routines and the busy cursor. ShowMessageBox blocks
 * in a modal TMessageHintFrm and returns 1 for the OK button or Enter, and 2 for Cancel, Escape or
 * the title bar close. Its captions follow the language objects and its buttons sit at fixed
 * positions. ShowStatus and ShowProgress create one shared, non-modal MessageHintFrm on first use
 * and reuse it after that. HideStatus only hides that window, so the fixture frees it after every
 * test.
 */
#include "UiTestUtil.h"

#include "uBusyCursor.h"
#include "uMessageHint.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class MessageHintTest : public UiTest
{
protected:
    // MessageHintFrm outlives HideStatus, so it is freed here before the base teardown runs;
    // otherwise the next test would find the same window.
    void TearDown() override
    {
        FreeMessageHintFrm();
        UiTest::TearDown();
    }
};

// What a shown message box looked like, and what happened to it.
struct Seen
{
    // Recorded inside the modal handler while the box is still shown.
    QString caption, text, ok, cancel;
    bool cancelShown = false;
    // -1 and 0 mark values that were never recorded, which happens when the handler did not run.
    int okLeft = -1, cancelLeft = -1, width = 0;
    // A QPointer becomes null once the box is deleted, so the caller can check that it was
    // destroyed.
    QPointer<QWidget> box;
};

// The handler is registered before ShowMessageBox because that call blocks until the box closes.
// The handler copies the box's look into seen and then runs answer, which must close the box. seen
// is captured by reference, so it must outlive this call.
int ShowAndAnswer(const QString &text, bool withCancel, Seen &seen, std::function<void(TMessageHintFrm *)> answer)
{
    AnswerModal([&seen, answer](QWidget *modal) {
        auto *box = qobject_cast<TMessageHintFrm *>(modal);
        ASSERT_NE(box, nullptr);
        seen.box = box;
        seen.caption = box->windowTitle();
        seen.text = box->mmo1->toPlainText();
        seen.ok = box->btn1->text();
        seen.cancel = box->btn2->text();
        seen.cancelShown = box->btn2->isVisible();
        seen.okLeft = box->btn1->x();
        seen.cancelLeft = box->btn2->x();
        seen.width = box->width();
        answer(box);
    });
    return ShowMessageBox(text, withCancel);
}

} // namespace

TEST_F(MessageHintTest, CaptionsFollowTheLanguage)
{
    struct Case
    {
        int lang;
        const char *caption, *ok, *cancel;
    };
    // 1031 is not one of the translated languages, so it falls back to the plain "Message", "OK"
    // and "Cancel" texts.
    for (const Case &c :
         {Case{1033, "ORBEK Message Hint", "Ok", "Cancel"}, Case{2052, "ORBEK 提示信息", "确定", "取消"},
          Case{1028, "ORBEK 提示資訊", "確定", "取消"}, Case{1031, "Message", "OK", "Cancel"}}) {
        SCOPED_TRACE(c.lang);
        MakeGlobals(c.lang);
        Seen seen;
        EXPECT_EQ(ShowAndAnswer("text", true, seen, [](TMessageHintFrm *box) { box->btn1->click(); }), 1);
        EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(seen.ok, QString::fromUtf8(c.ok));
        EXPECT_EQ(seen.cancel, QString::fromUtf8(c.cancel));
    }
}

TEST_F(MessageHintTest, MessageBoxAnswersAndButtonPlacement)
{
    MakeGlobals(1033);
    using Answer = std::function<void(TMessageHintFrm *)>;
    struct Case
    {
        const char *name;
        bool withCancel;
        Answer answer;
        int result;
    };
    // Builds an answer that presses key k on the box.
    const auto key = [](Qt::Key k) { return [k](TMessageHintFrm *box) { QTest::keyClick(box, k); }; };
    const Case cases[] = {
        {"ok alone", false, [](TMessageHintFrm *box) { box->btn1->click(); }, 1},
        {"ok of two", true, [](TMessageHintFrm *box) { box->btn1->click(); }, 1},
        {"cancel", true, [](TMessageHintFrm *box) { box->btn2->click(); }, 2},
        {"title bar close", true, [](TMessageHintFrm *box) { box->close(); }, 2},
        {"title bar close of ok alone", false, [](TMessageHintFrm *box) { box->close(); }, 2},
        {"escape", true, key(Qt::Key_Escape), 2},
        {"enter takes the default button", true, key(Qt::Key_Return), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        EXPECT_EQ(ShowAndAnswer("Delete the records?", c.withCancel, seen, c.answer), c.result);
        EXPECT_EQ(seen.text, "Delete the records?");
        EXPECT_EQ(seen.cancelShown, c.withCancel);
        // The width stays 427 whether one button or two are shown.
        EXPECT_EQ(seen.width, 427);
        if (c.withCancel) {
            // Two 75-pixel buttons with a 10-pixel gap are centred around the middle. 427 / 2 is
            // 213, so OK starts at 138 and Cancel at 138 + 85 = 223. A lone OK starts at 213 - 37
            // = 176.
            EXPECT_EQ(seen.okLeft, 427 / 2 - 75);
            EXPECT_EQ(seen.cancelLeft, seen.okLeft + 75 + 10);
        } else {
            EXPECT_EQ(seen.okLeft, 427 / 2 - 75 / 2);
        }
        // Runs any pending deleteLater, so a box that was closed is actually gone before the
        // QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.box.isNull()) << "each box is destroyed after it closes";
    }
}

TEST_F(MessageHintTest, BoxWithoutAnyLanguageObjects)
{
    // Free removes the language objects, and the caption falls back to "Message".
    Free();
    Seen seen;
    EXPECT_EQ(ShowAndAnswer("x", false, seen, [](TMessageHintFrm *box) { box->btn1->click(); }), 1);
    EXPECT_EQ(seen.caption, "Message");
}

TEST_F(MessageHintTest, StatusWindowCannotBeClosedByTheUser)
{
    MakeGlobals(2052);
    // HideStatus with no window does not create one.
    HideStatus(); // nothing shown yet: nothing happens
    EXPECT_EQ(MessageHintFrm, nullptr);

    // The first ShowStatus returns 0 and creates the shared window. It is non-modal and stays on
    // top, with Cancel and the progress bar hidden.
    EXPECT_EQ(ShowStatus("Prepare"), 0);
    TMessageHintFrm *status = MessageHintFrm;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(status->isModal());
    EXPECT_TRUE(status->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(status->btn2->isVisible());
    EXPECT_FALSE(status->cxProgressBar1->isVisible());
    EXPECT_EQ(status->mmo1->toPlainText(), "Prepare");

    // Title bar, Esc and both buttons leave it shown.
    status->close();
    QTest::keyClick(status, Qt::Key_Escape);
    status->btn1->click();
    status->btn2->click();
    // Lets any queued close or hide take effect before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->isVisible());

    // Further calls replace the text of the same window; an empty text keeps it.
    ShowStatus("Received 512 bytes");
    EXPECT_EQ(MessageHintFrm, status);
    EXPECT_EQ(status->mmo1->toPlainText(), "Received 512 bytes");
    // An empty text leaves the previous text in place.
    ShowStatus("");
    EXPECT_EQ(status->mmo1->toPlainText(), "Received 512 bytes");

    ShowProgress("Chart", 4);
    EXPECT_TRUE(status->cxProgressBar1->isVisible());
    EXPECT_EQ(status->cxProgressBar1->value(), 4);
    status->cxProgressBar1->setMaximum(10);
    // The value is clamped to the bar's maximum, so 25 becomes 10.
    ShowProgress("", 25); // beyond the end: the bar is full, not stuck at the old value
    EXPECT_EQ(status->cxProgressBar1->value(), 10);
    EXPECT_EQ(status->mmo1->toPlainText(), "Chart");
    // A negative value hides the bar.
    ShowProgress("", -1);
    EXPECT_FALSE(status->cxProgressBar1->isVisible());

    HideStatus();
    EXPECT_FALSE(status->isVisible());
    // The same pointer stays set after hiding, and the next ShowStatus shows that same window
    // again with AllowClose still false.
    EXPECT_EQ(MessageHintFrm, status); // hidden, never destroyed
    ShowStatus("again");
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(status->AllowClose);
    HideStatus();
}

TEST_F(MessageHintTest, ProgressWindowMadeFirstShowsBothButtons)
{
    MakeGlobals(1033);
    // A window created by ShowProgress, unlike one from ShowStatus, shows Cancel as well, and
    // clicking OK still does not close it.
    ShowProgress("Loading", 0);
    ASSERT_NE(MessageHintFrm, nullptr);
    EXPECT_TRUE(MessageHintFrm->btn2->isVisible());
    EXPECT_TRUE(MessageHintFrm->cxProgressBar1->isVisible());
    MessageHintFrm->btn1->click();
    EXPECT_TRUE(MessageHintFrm->isVisible());
    HideStatus();
    EXPECT_FALSE(MessageHintFrm->isVisible());
}

TEST_F(MessageHintTest, MessageBoxWhileTheStatusWindowIsShown)
{
    MakeGlobals(1033);
    ShowStatus("Downloading");
    Seen seen;
    EXPECT_EQ(ShowAndAnswer("Failed", false, seen, [](TMessageHintFrm *box) { box->btn1->click(); }), 1);
    // The message box is a separate window; the status window stays shown underneath it.
    EXPECT_NE(seen.box, MessageHintFrm);
    EXPECT_TRUE(MessageHintFrm->isVisible());
    HideStatus();
}

TEST_F(MessageHintTest, SetMessageReplacesTheText)
{
    // A form built directly, outside the shared routines: SetMessage replaces the text that is
    // already there instead of appending to it.
    TMessageHintFrm form;
    form.mmo1->appendPlainText("old");
    form.SetMessage("new text");
    EXPECT_EQ(form.Message, "new text");
    EXPECT_EQ(form.mmo1->toPlainText(), "new text");
    EXPECT_TRUE(form.mmo1->isReadOnly());
}

TEST(BusyCursor, OneNormalEndsAnyNumberOfBusy)
{
    // Precondition: no override cursor is left over from earlier code.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Two busy calls stack, yet the single SetNormalCursor below removes every override.
    SetBusyCursor();
    SetBusyCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(IsBusyCursor());
    SetNormalCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(IsBusyCursor());
    // A second SetNormalCursor finds nothing to undo and changes nothing.
    SetNormalCursor(); // already normal: nothing to undo
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
