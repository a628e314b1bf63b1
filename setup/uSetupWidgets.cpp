/*
 * Builders shared by the setup pages. MakeGroup creates a group box with a grid whose field column
 * stretches, and AddRow appends label, field and optional unit rows to that grid.
 */
#include "uSetupWidgets.h"

#include "uLangIniObj.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

const TLangIniObj &SetupLang()
{
    // Built once on first use, so callers get a reference even while LangIniObj is null.
    static const TLangIniObj empty(nullptr);
    return LangIniObj ? *LangIniObj : empty;
}

QGroupBox *MakeGroup(QWidget *parent, const char *name, const QString &title, QGridLayout **grid)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    *grid = new QGridLayout(group);
    (*grid)->setColumnStretch(1, 1);
    return group;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &allowed, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Only a null string skips the filter; an empty non-null string is still passed to
    // FilterChars.
    if (!allowed.isNull())
        FilterChars(edit, allowed);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void AddRow(QGridLayout *grid, QLabel *label, QWidget *field, const QString &unit)
{
    // Each call appends after the last row the grid counts.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, label->parentWidget()), row, 2);
    // Making the field the label's buddy lets the label's mnemonic move focus to the field.
    label->setBuddy(field);
}
