/*
 * Builds a fixed-size about dialog by hand: a sunken panel holds four text labels and a picture
 * drawn from an SVG resource, and an OK button sits below it. Every widget is placed at absolute
 * coordinates, with no layouts. The label texts come from the language object when it exists. The
 * title and button caption are chosen by the shared language code. OK ends the dialog with result
 * 1, while Esc and the title bar's close go through reject and end it with 2.
 */
#include "uAbout.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

namespace {

// Sizes are set in pixels, not points, so the text fits the hard-coded label rectangles.
QFont SansFont(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    return font;
}

// The label gets absolute geometry in its parent; the dialog's fixed size keeps these positions
// valid.
QLabel *FixedLabel(QWidget *parent, const char *name, const QRect &geometry, int fontPixels)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(SansFont(fontPixels));
    return label;
}

} // namespace

TAboutBoxFrm::TAboutBoxFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBoxFrm"));
    setFont(SansFont(11));
    // The size is fixed because every child is positioned absolutely and nothing would reflow on
    // resizing.
    setFixedSize(379, 239);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 361, 192);
    Panel1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);

    lblProduct = FixedLabel(Panel1, "lblProduct", QRect(21, 103, 244, 16), 13);
    lblVersion = FixedLabel(Panel1, "lblVersion", QRect(21, 123, 184, 16), 13);
    lblCopyright = FixedLabel(Panel1, "lblCopyright", QRect(21, 143, 220, 16), 13);
    // Room for two lines across the panel: the comment wraps in English.
    lblComments = FixedLabel(Panel1, "lblComments", QRect(21, 161, 330, 28), 11);
    lblComments->setWordWrap(true);
    lblComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    imgProgramIcon = new QLabel(Panel1);
    imgProgramIcon->setObjectName(QStringLiteral("imgProgramIcon"));
    imgProgramIcon->setGeometry(12, 4, 337, 89);
    // The picture is drawn for the label's size and the screen's pixel ratio, so it stays sharp on
    // high-density screens.
    imgProgramIcon->setPixmap(ProductPicture(imgProgramIcon->size(), devicePixelRatioF()));
    // The picture only decorates: it takes no clicks.
    imgProgramIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(138, 206, 75, 25);
    OKButton->setDefault(true);
    // done(1) is used instead of accept() so the result is 1, the counterpart of reject's 2.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });

    // Without a language object the four labels stay empty.
    if (LangIniObj) {
        lblProduct->setText(LangIniObj->ZRBrand);
        lblVersion->setText(LangIniObj->Version);
        lblCopyright->setText(LangIniObj->ZRCopyright);
        lblComments->setText(LangIniObj->ZRComments);
    }

    setWindowTitle(QStringLiteral("About"));
    // With no shared info the code is 0. A code matching none of the three branches keeps the
    // title and caption set above.
    const int lang = PubShareInfo ? PubShareInfo->LangCode : 0;
    if (lang == LangEnglish) {
        setWindowTitle(QStringLiteral("About..."));
        OKButton->setText(QStringLiteral("OK"));
    } else if (lang == LangSimplifiedChinese) {
        setWindowTitle(QStringLiteral("关于..."));
        OKButton->setText(QStringLiteral("确定"));
    } else if (lang == LangTraditionalChinese) {
        setWindowTitle(QStringLiteral("關於..."));
        OKButton->setText(QStringLiteral("確定"));
    }
}

void TAboutBoxFrm::reject()
{
    // Esc and the title bar's close button end here, giving result 2 instead of QDialog's usual 0.
    done(2);
}

QPixmap TAboutBoxFrm::ProductPicture(const QSize &size, qreal devicePixelRatio)
{
    // The backing pixmap is in device pixels: for example 337x89 at ratio 2 gives 674x178, which
    // displays at 337x89 logical pixels.
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/zr907/images/zr907_logger.svg"));
    // An unreadable SVG yields a null pixmap rather than the transparent one filled above.
    if (!renderer.isValid())
        return {};
    QPainter painter(&picture);
    // Stretched to the image, as the picture is meant to fill it.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}
