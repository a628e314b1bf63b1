#pragma once

#include "uZR907PubFunc.h"

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QPushButton;

// The query dialog: asks for a time range, both ends included. It starts with the 24 hours up
// to now; the caller may offer another range before showing it. The start is not checked
// against the end: a reversed range simply shows no sample.
class TFilterFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TFilterFrm(QWidget *parent = nullptr);

    void SetRange(TDateTime start, TDateTime end);
    TDateTime StartTime() const;
    TDateTime EndTime() const;

    QWidget *Panel1;
    QLabel *Label1;
    QDateTimeEdit *dtp1;
    QLabel *Label2;
    QDateTimeEdit *dtp2;
    QPushButton *btnFilter;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
};
