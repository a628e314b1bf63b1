#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// Asks which serial port to use when several bridges are attached. The main window makes it
// on first use and keeps it; the list holds exactly the offered names and takes no typing.
class TSelectPortFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelectPortFrm(QWidget *parent = nullptr);

    // Empties the list, fills it with ports and selects nothing.
    void SetPorts(const QStringList &ports);

    QLabel *lbl1;
    QComboBox *cbb1;
    QPushButton *btn1; // OK
    QPushButton *btn2; // Cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
