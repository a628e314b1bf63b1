#pragma once

#include <QString>

// Helpers of the main window.

// The style sheet of the menu bar, toolbar and status bar for interface code 0 (standard),
// 1 (flat), 2 (XP) or 3 (Office); empty for any other code.
QString BarStyleSheet(int code);

// A text held in the code once per language (English, Simplified, Traditional Chinese),
// chosen by the language of this run; null for any other language.
QString LangText(const char *english, const char *simplified, const char *traditional);
// The same for messages that must reach the user whatever the language: without a text of
// its own the English one is used rather than an empty box.
QString LangTextOrEnglish(const char *english, const char *simplified, const char *traditional);
