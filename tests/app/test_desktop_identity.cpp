// The window's ties to its desktop entry: the class name the entry's StartupWMClass names, the
// entry's file name as the desktop file name, and the program's icon on every window.
#include "uDesktopIdentity.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

TEST(DesktopIdentity, MatchesTheDesktopEntry)
{
    const QString savedName = QCoreApplication::applicationName();
    ApplyDesktopIdentity();

    const QString entryFile = QStringLiteral(ZR907_PACKAGING_DIR "/%1.desktop").arg(QLatin1String(kDesktopEntryName));
    ASSERT_TRUE(QFile::exists(entryFile));
    QSettings entry(entryFile, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // X11 takes the window class from the application name.
    EXPECT_EQ(entry.value(QStringLiteral("StartupWMClass")).toString(), QCoreApplication::applicationName());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QLatin1String(kDesktopEntryName));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")).toString(), QLatin1String(kDesktopEntryName));

    // The built-in icon draws: not empty, not transparent all over.
    const QImage icon = QGuiApplication::windowIcon().pixmap(48, 48).toImage();
    ASSERT_FALSE(icon.isNull()) << "the program's icon is not built in";
    EXPECT_EQ(icon.width(), 48);
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            opaque += qAlpha(icon.pixel(x, y)) > 200;
    EXPECT_GT(opaque, 48 * 48 / 2);

    QCoreApplication::setApplicationName(savedName);
}
