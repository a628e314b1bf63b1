#pragma once

// The setup dialog opened from the real main window, against the emulated logger.
#include "MainTestUtil.h"

#include "SimProcess.h"
#include "uDeviceSetup.h"
#include "uExchangeDriver.h"
#include "uInputQuery.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <optional>

constexpr int kWaitMs = 30000; // generous: the machines running the tests are shared

// Answers the modal windows that come over the setup dialog as ModalAnswerer does; the
// access-word box gets the next queued word (a null text presses Cancel). The setup dialog
// itself is left alone.
class SetupAnswerer : public ModalAnswerer
{
public:
    SetupAnswerer()
    {
        other = [this](QWidget *modal) {
            if (qobject_cast<TDeviceSetupFrm *>(modal))
                return true;
            auto *query = qobject_cast<TInputQueryFrm *>(modal);
            if (!query)
                return false;
            ++wordBoxes;
            const QString word = words.empty() ? QString() : words.front();
            if (!words.empty())
                words.pop_front();
            if (word.isNull()) {
                query->btnCancel->click();
            } else {
                QTest::keyClicks(query->edtValue, word);
                query->btnOk->click();
            }
            return true;
        };
    }

    std::deque<QString> words;
    int wordBoxes = 0; // access-word boxes shown
};

class SetupLinkTest : public MainWindowTest
{
protected:
    // Starts the emulator and the program (named exeName) beside it, and connects.
    void StartLinked(const QStringList &simArguments, const QString &exeName = QStringLiteral("ZR907ABC"),
                     int lang = LangEnglish)
    {
        ASSERT_TRUE(sim.Start(simArguments)) << sim.ErrorText().toStdString();
        WriteSysIni(lang);
        OpenWindow({sim.LinkPath()}, exeName);
        InstallSetupWindows(*window);
        window->actConn->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, kWaitMs))
            << answerer.texts.join(" | ").toStdString();
        answerer.texts.clear();
    }

    TExchangeDriver &Driver() { return *window->Driver(); }

    // Opens Setup as the user does and runs body while the dialog is shown, inside its modal
    // loop, once the ReadInfo of its showing has been answered. The dialog is closed after
    // body unless body closed it (or the program did).
    void WithSetup(const std::function<void(TDeviceSetupFrm &)> &body)
    {
        bool ran = false;
        AnswerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TDeviceSetupFrm *>(modal);
            if (!dialog) {
                ADD_FAILURE() << "the modal window is " << modal->metaObject()->className();
                return;
            }
            ran = true;
            QPointer<TDeviceSetupFrm> guard(dialog);
            if (WaitReply(pkReadInfo))
                body(*dialog);
            else
                ADD_FAILURE() << "the dialog's ReadInfo got no reply";
            if (guard && guard->isVisible())
                guard->reject();
        });
        window->actSetup->trigger();
        EXPECT_TRUE(ran) << "Setup opened no dialog";
    }

    // Waits for the next handled reply of `kind`; true when it was accepted.
    bool WaitReply(int kind, int timeoutMs = kWaitMs)
    {
        QSignalSpy spy(&Driver(), &TExchangeDriver::ReplyHandled);
        QDeadlineTimer deadline(timeoutMs);
        int seen = 0;
        while (!deadline.hasExpired()) {
            for (; seen < spy.count(); ++seen) {
                if (spy.at(seen).at(0).toInt() == kind)
                    return spy.at(seen).at(1).toBool();
            }
            spy.wait(std::max<int>(1, std::min<qint64>(200, deadline.remainingTime())));
        }
        return false;
    }

    // Waits until no exchange is in progress and no box is open.
    void Settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Driver().tmr1.isActive(); }, kWaitMs));
        QTest::qWait(100);
    }

    SetupAnswerer answerer;
    TSimProcess sim;
};
