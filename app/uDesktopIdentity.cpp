#include "uDesktopIdentity.h"

#include <QGuiApplication>
#include <QIcon>

void ApplyDesktopIdentity()
{
    QGuiApplication::setApplicationName(QLatin1String(kApplicationName));
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopEntryName));
    // The same drawing as the installed icon, built into the program so that a portable copy
    // shows it too.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/zr907/icons/%1.svg").arg(QLatin1String(kDesktopEntryName))));
}
