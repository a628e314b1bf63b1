#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about box: product line, version, company and comment under a picture of the logger,
// all texts from the language object. Closes with 1 through its button (or Enter), with 2
// through the title bar or Esc.
class TAboutBoxFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBoxFrm(QWidget *parent = nullptr);

    // The product picture at the given size, drawn from the program's own SVG.
    static QPixmap ProductPicture(const QSize &size, qreal devicePixelRatio = 1.0);

    QFrame *Panel1;
    QLabel *lblProduct;
    QLabel *lblVersion;
    QLabel *lblCopyright;
    QLabel *lblComments;
    QLabel *imgProgramIcon;
    QPushButton *OKButton;

public slots:
    void reject() override;
};
