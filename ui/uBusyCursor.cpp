/*
 * A single flag keeps at most one wait cursor on Qt's override-cursor stack, so repeated calls
 * never pile up.
 */
#include "uBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool busy = false;
}

void SetBusyCursor()
{
    if (busy)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    busy = true;
}

void SetNormalCursor()
{
    if (!busy)
        return;
    QGuiApplication::restoreOverrideCursor();
    busy = false;
}

bool IsBusyCursor()
{
    return busy;
}
