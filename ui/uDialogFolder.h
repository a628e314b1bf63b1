#pragma once

#include <QString>
#include <QStringList>

// The folder a save dialog starts in. A dialog can only show a folder that exists, yet the
// data folder should appear only once something is saved there: a folder made for the dialog
// (with the parents it lacked) is removed again, deepest first, when it is still empty as the
// dialog's work ends. Cancelling the dialog, or saving somewhere else, leaves no trace.
class TDialogFolder
{
public:
    explicit TDialogFolder(const QString &folder);
    ~TDialogFolder();
    TDialogFolder(const TDialogFolder &) = delete;
    TDialogFolder &operator=(const TDialogFolder &) = delete;

private:
    QStringList m_made; // the folders this made, deepest first
};

// Where an Open dialog starts: folder once it exists, until then the user's documents (or
// home, on an account without a documents folder).
QString FolderToOpenFrom(const QString &folder);
