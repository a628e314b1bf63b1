/*
 * A fixed-size dialog with start and end date-time edits that read and write the logger's
 * TDateTime values at whole seconds. It opens on the 24 hours up to now. Each time it is shown,
 * its labels and button texts are set for the current language.
 */
#include "uFilter.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The edits show whole seconds; keeping milliseconds out means the range read back is exactly
// the one shown.
QDateTime WholeSeconds(const QDateTime &value)
{
    QDateTime result = value;
    // Keeps hour, minute and second and drops the milliseconds.
    result.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
    return result;
}

QDateTimeEdit *MakeDateEdit(QWidget *parent, int top)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Calendar values, as the logger's times are: no zone conversion, no daylight-saving gap.
    edit->setTimeSpec(Qt::UTC);
    edit->setCalendarPopup(true);
    // Both edits are 179 × 23, at x = 40, with the given top.
    edit->setGeometry(40, top, 179, 23);
    return edit;
}

} // namespace

TFilterFrm::TFilterFrm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filter..."));
    setFixedSize(362, 224);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, 362, 224);
    Label1 = new QLabel(Panel1);
    Label1->move(40, 5);
    dtp1 = MakeDateEdit(Panel1, 21);
    Label2 = new QLabel(Panel1);
    Label2->move(40, 51);
    dtp2 = MakeDateEdit(Panel1, 67);
    btnFilter =
        new QPushButton(QIcon(QStringLiteral(":/zr907/images/query_filter.svg")), QStringLiteral("Filter"), Panel1);
    btnFilter->setGeometry(40, 151, 75, 25);
    btnFilter->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    btnCancel->setGeometry(136, 151, 75, 25);
    connect(btnFilter, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QDateTime local = QDateTime::currentDateTime();
    // The local wall-clock date and time are relabelled as UTC unchanged, to match the edits' UTC
    // spec, so the edit shows the local clock.
    const QDateTime now = WholeSeconds(QDateTime(local.date(), local.time(), Qt::UTC));
    // The default range runs from one day before now up to now.
    dtp1->setDateTime(now.addDays(-1));
    dtp2->setDateTime(now);

    // Centres the dialog on the primary screen's free area; without a screen it keeps its default
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFilterFrm::SetRange(TDateTime start, TDateTime end)
{
    // Both ends are converted and cut to whole seconds, as the edits would show them.
    dtp1->setDateTime(WholeSeconds(DateTimeToQt(start)));
    dtp2->setDateTime(WholeSeconds(DateTimeToQt(end)));
}

TDateTime TFilterFrm::StartTime() const
{
    return DateTimeFromQt(dtp1->dateTime());
}

TDateTime TFilterFrm::EndTime() const
{
    return DateTimeFromQt(dtp2->dateTime());
}

void TFilterFrm::showEvent(QShowEvent *event)
{
    // Label texts come from LangIniObj when it exists, and each label is resized to fit its new
    // text.
    if (LangIniObj) {
        Label1->setText(LangIniObj->lblStartDate);
        Label2->setText(LangIniObj->lblEndDate);
        Label1->adjustSize();
        Label2->adjustSize();
    }
    const int lang = PubShareInfo ? PubShareInfo->LangCode : 0;
    struct Texts
    {
        int Lang;
        const char *Filter, *Cancel, *Caption;
    };
    static const Texts texts[] = {
        {LangEnglish, "Filter", "Cancel", "Filter..."},
        {LangSimplifiedChinese, "过滤", "取消", "过滤选项..."},
        {LangTraditionalChinese, "過濾", "取消", "過濾選項..."},
    };
    // A matching language replaces the English texts set in the constructor; otherwise those stay.
    for (const Texts &t : texts)
        if (t.Lang == lang) {
            btnFilter->setText(QString::fromUtf8(t.Filter));
            btnCancel->setText(QString::fromUtf8(t.Cancel));
            setWindowTitle(QString::fromUtf8(t.Caption));
        }
    QDialog::showEvent(event);
}
