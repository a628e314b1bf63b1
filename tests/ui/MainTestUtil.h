#pragma once

#include "UiTestUtil.h"

#include "uBridgeLibrary.h"
#include "uMain.h"
#include "uMessageHint.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

// Answers every modal window the program opens while it is alive: message boxes get the next
// queued answer (OK when none is queued) and their texts are recorded, any other dialog is
// closed with Cancel. A test that does not expect a box can check that none came.
class ModalAnswerer
{
public:
    ModalAnswerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    QStringList texts;        // message box texts, in order
    std::deque<int> answers;  // 1 OK, 2 Cancel
    QStringList otherDialogs; // object names of other modal windows that came
    // Sees other modal windows first; true when it dealt with the window (or leaves it open).
    std::function<bool(QWidget *)> other;
    // Sees each message box before it is answered (to keep a picture of it).
    std::function<void(TMessageHintFrm *)> seen;

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        if (auto *box = qobject_cast<TMessageHintFrm *>(modal)) {
            texts << box->Message;
            if (seen)
                seen(box);
            const int answer = answers.empty() ? 1 : answers.front();
            if (!answers.empty())
                answers.pop_front();
            (answer == 1 ? box->btn1 : box->btn2)->click();
        } else if (other && other(modal)) {
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            otherDialogs << dialog->objectName();
            dialog->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// A program folder (SystemIni with the shipped language files and a sys.ini) and the main
// window started from it. The window makes and frees the shared objects itself.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("SystemIni/lang")));
        const QDir shipped(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang"));
        for (const QString &name : shipped.entryList({QStringLiteral("*.ini")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), m_dir.filePath("SystemIni/lang/" + name)));
    }

    void TearDown() override
    {
        CloseWindow();
        FreeMessageHintFrm();
    }

    void WriteSysIni(int lang, int style = 2)
    {
        QFile sys(m_dir.filePath("SystemIni/sys.ini"));
        ASSERT_TRUE(sys.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sys.write(QStringLiteral("[sys]\nLangCode=%1\nInterFaceCode=%2\n").arg(lang).arg(style).toUtf8());
    }

    // Starts the window as the program named exeName in the test's folder; the bridges are
    // the simulated ones given (no real hardware is looked at).
    void OpenWindow(const QStringList &bridges = {}, const QString &exeName = QStringLiteral("ZR907ABC"))
    {
        CloseWindow();
        auto library = std::make_unique<BridgeLibrary>(m_dir.filePath("no-sysfs"), m_dir.filePath("no-dev"), bridges);
        window = std::make_unique<TMainFrm>(m_dir.filePath(exeName), std::move(library));
        window->show();
    }

    // Destroys the window without the closing question (the shared objects are freed and
    // sys.ini written).
    void CloseWindow() { window.reset(); }

    QString ProgramDir() const { return m_dir.path() + '/'; }

    QTemporaryDir m_dir;
    std::unique_ptr<TMainFrm> window;
};
