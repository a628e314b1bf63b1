#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The program's message form: a modal message box with OK and an optional Cancel, and the one
// modeless status window ("please wait" texts with an optional progress bar) that the user
// cannot close while it is shown.
class TMessageHintFrm : public QDialog
{
    Q_OBJECT
public:
    // Modal results of the two buttons.
    enum { ResultOk = 1, ResultCancel = 2 };

    explicit TMessageHintFrm(QWidget *parent = nullptr);

    // Stores the text and shows it as the only content of the memo.
    void SetMessage(const QString &text);

    QFrame *pnl1;                 // button panel along the bottom
    QPushButton *btn1;            // OK, modal result 1, the default button
    QPushButton *btn2;            // Cancel, modal result 2, the cancel button
    QFrame *Panel1;               // the rest of the form
    QPlainTextEdit *mmo1;         // read-only text, fills Panel1
    QProgressBar *cxProgressBar1; // along Panel1's bottom edge, hidden until asked for
    QString Message;
    // Whether a close request (title bar, system menu, Esc, close()) is granted.
    bool AllowClose = true;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ButtonClicked(int result);
    void PlaceButtons();
};

// The status window, made by the first ShowStatus or ShowProgress; null before that.
extern TMessageHintFrm *MessageHintFrm;

// Shows text in a new modal box, with a Cancel button when withCancel is true. Returns 1 when OK
// was pressed, 2 when Cancel was pressed or the box was closed any other way.
int ShowMessageBox(const QString &text, bool withCancel = false);
// Shows the status window with text (an empty text keeps the previous one), without progress
// bar or Cancel button. Returns 0.
int ShowStatus(const QString &text);
// Shows the status window with text (empty keeps the previous one) and the progress bar at
// position, or without the bar when position is -1.
void ShowProgress(const QString &text, int position);
// Hides the status window when it exists.
void HideStatus();
// Destroys the status window; for the end of the program (and of tests), while the
// application object still exists.
void FreeMessageHintFrm();
