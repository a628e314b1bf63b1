#include "uMain.h"
#include "uMessageHint.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZR907ABC"));

    int result = 1;
    {
        TMainFrm mainFrm;
        if (!mainFrm.StartFailed()) {
            // The window opens filling the work area; restored, it has its own 1100 x 700.
            mainFrm.showMaximized();
            result = QApplication::exec();
        }
    }
    // The status window has no owner; it must go while the application object still exists.
    FreeMessageHintFrm();
    return result;
}
