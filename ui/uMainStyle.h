#pragma once

#include <QString>

// Helpers of the main window.

// The style sheet of the menu bar, toolbar and status bar for interface code 0 (standard),
// 1 (flat), 2 (XP) or 3 (Office); empty for any other code.
QString BarStyleSheet(int code);

// "Cannot save <file>:" and why, in the language of the run, in the message box.
void ShowSaveError(const QString &path, const QString &detail);
