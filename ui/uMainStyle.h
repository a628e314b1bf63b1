#pragma once

#include <QString>

// Helpers of the main window.

// The style sheet of the menu bar, toolbar and status bar for interface code 0 (standard),
// 1 (flat), 2 (XP) or 3 (Office); empty for any other code.
QString BarStyleSheet(int code);
