#pragma once

#include <QChar>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// A small modal box that asks for one line of text, built at run time: a word-wrapped prompt,
// one edit box (up to 255 characters, optionally masked) and the buttons OK (the default) and
// Cancel. Its measures follow the average character size of its font, so it grows with the
// font rather than clipping.
class TInputQueryFrm : public QDialog
{
    Q_OBJECT
public:
    // mask: the character shown in place of every typed one; a null character shows the text.
    TInputQueryFrm(const QString &caption, const QString &prompt, const QString &defaultText, QChar mask,
                   QWidget *parent = nullptr);

    QString Value() const;

    QLabel *lblPrompt;
    QLineEdit *edtValue;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PlaceControls();
};

// Shows the box modally. Answers whether OK was pressed; *value (when given) receives the text
// typed, also after Cancel.
bool InputQuery(const QString &caption, const QString &prompt, const QString &defaultText, QChar mask, QString *value,
                QWidget *parent = nullptr);

// The outcome of asking for the access word.
enum class EAccessWord {
    Cancelled, // Cancel, or OK with nothing typed: the operation ends silently
    Wrong,     // the wrong-word message has been shown
    Granted,
};

// Asks for the access word before a manufacturer offset write, with the box's fixed caption,
// prompt and mask, and shows the wrong-word message when the word is wrong.
EAccessWord AskAccessWord(QWidget *parent = nullptr);
