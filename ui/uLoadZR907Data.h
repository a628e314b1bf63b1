#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Picks reference readings for the calibration window: the user opens a text file exported by
// the ZR914 reference instrument and moves lines of it into the target list; the caller reads
// the target lines when the dialog closes with OK. The lines are not interpreted here.
class TLoadZR907DataFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoadZR907DataFrm(QWidget *parent = nullptr);

    // The lines of a memo as the user sees them (an empty memo has none).
    static QStringList Lines(const QPlainTextEdit *memo);
    QStringList TargetLines() const { return Lines(mmo2); }

    // btn1's work after the file dialog: the source lines become the file's lines. False, with
    // a message, when the file cannot be read; the source lines then stay as they were.
    bool LoadSourceFile(const QString &path);
    // A click in a memo at line `line`: the line is selected and remembered.
    void SelectSourceLine(int line);
    void SelectTargetLine(int line);

    void btn1Click();
    void btn3Click();
    void btn4Click();
    void btn5Click();

    int SourceLine = 0; // the selected source line
    int TargetLine = 0; // the selected target line

    QGroupBox *grpSource;
    QPushButton *btn1;
    QPlainTextEdit *mmo1;
    QWidget *pnlButtons;
    QPushButton *btn3, *btn4, *btn5, *btn6, *btn7;
    QGroupBox *grpTarget;
    QPushButton *btn2;
    QPlainTextEdit *mmo2;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int SelectLineAtCaret(QPlainTextEdit *memo);
    static void SelectLine(QPlainTextEdit *memo, int line);
    bool m_selecting = false;
};
