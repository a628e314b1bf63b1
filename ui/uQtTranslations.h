#pragma once

class QCoreApplication;

// Loads Qt's own translations (the texts of the file dialogs, message buttons, edit menus) for
// the program's language, from Qt's translations folder. English needs none; a language whose
// translations are not installed keeps Qt's English. Answers whether a translation was loaded.
bool InstallQtTranslations(QCoreApplication *app, int langCode);
