#pragma once

// Small builders shared by the pages of the setup dialog.

#include "uCharFilter.h"

#include <QString>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TLangIniObj;

// The texts of the language file of this run (all empty without a language object).
const TLangIniObj &SetupLang();

// A group box laid out as a grid of rows (label, field, unit).
QGroupBox *MakeGroup(QWidget *parent, const char *name, const QString &title, QGridLayout **grid);
// An edit; `allowed` is a character class (as inside [...]) that holds for typed and pasted
// text alike (FilterChars); none when null.
QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &allowed = QString(), int maxLength = 0);

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption);
// One row of a group: label, field, and the unit after it when there is one.
void AddRow(QGridLayout *grid, QLabel *label, QWidget *field, const QString &unit = QString());
