#pragma once

#include <QDialog>

class QTextBrowser;

// The program's own help window: the Markdown manual in a text browser. F1 shows it when the
// desktop has no viewer for the help PDF, so help is there even on a bare system.
class THelpFrm : public QDialog
{
    Q_OBJECT
public:
    // manualFile: the Markdown manual; when it cannot be read the window says where it was
    // looked for instead.
    THelpFrm(const QString &manualFile, const QString &caption, QWidget *parent = nullptr);

    QString ManualFile() const { return m_manualFile; }
    bool ManualLoaded() const { return m_loaded; }

    QTextBrowser *brwHelp;

private:
    QString m_manualFile;
    bool m_loaded = false;
};
