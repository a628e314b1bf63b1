#pragma once

#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Runs action on the next modal window as soon as it is shown (it is polled from the event loop
// that the modal window's exec() runs). Gives up after about ten seconds, leaving the window
// for the test's own checks to fail on.
inline void AnswerModal(std::function<void(QWidget *)> action, int triesLeft = 1000)
{
    QTimer::singleShot(triesLeft == 1000 ? 0 : 10, qApp, [action = std::move(action), triesLeft]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            action(modal);
        } else if (triesLeft > 0) {
            AnswerModal(std::move(action), triesLeft - 1);
        }
    });
}

// A program folder with sys.ini choosing a language, and the global shared and language objects
// made from it for the duration of a test.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { Free(); }

    // lang: the language of the run; withFile: whether its language file (the one shipped in
    // lang/, or an empty one when none is shipped) is present.
    void MakeGlobals(int lang, bool withFile = true, const QByteArray &fileContent = QByteArray())
    {
        Free();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("SystemIni/lang")));
        QFile sys(m_dir.filePath("SystemIni/sys.ini"));
        ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
        sys.write(QStringLiteral("[sys]\nLangCode=%1\n").arg(lang).toUtf8());
        sys.close();
        if (withFile) {
            QFile file(m_dir.filePath(QStringLiteral("SystemIni/lang/%1.ini").arg(lang)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(fileContent);
        }
        PubShareInfo = new TPubShareInfo(m_dir.filePath("ZR907ABC"));
        LangIniObj = new TLangIniObj(PubShareInfo);
    }

    void Free()
    {
        delete LangIniObj;
        LangIniObj = nullptr;
        delete PubShareInfo;
        PubShareInfo = nullptr;
    }

    QTemporaryDir m_dir;
};
