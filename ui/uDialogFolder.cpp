/*
 * Makes the folder a save dialog should start in, records every level it had to create, and
 * removes them again on destruction while they are still empty. It also picks the folder an Open
 * dialog starts in.
 */
#include "uDialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TDialogFolder::TDialogFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QStringList missing;
    // Walks up from the absolute path, collecting each missing level deepest first, until a level
    // exists or the root is reached (its parent equals itself).
    for (QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); !QFileInfo::exists(path);) {
        missing << path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    // The folders are recorded only if creating the deepest one, with all its parents, succeeded.
    if (!missing.isEmpty() && QDir().mkpath(missing.front()))
        m_made = missing;
}

TDialogFolder::~TDialogFolder()
{
    // rmdir leaves a folder that holds anything, and so every folder above it.
    for (const QString &path : m_made)
        if (!QDir().rmdir(path))
            break;
}

QString FolderToOpenFrom(const QString &folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
