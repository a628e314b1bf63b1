/*
 * Two dialogs over a TArchive that each owns: a browser of archived data sets and a read-only
 * audit trail. Both build the shared filter row, and their Search reads the filters, queries the
 * archive and refills the grid; Search also runs once at the end of construction. The set browser
 * keeps the listed rows in m_rows, so the selected grid row maps back to a set. That set can be
 * opened, with its bytes handed to OnOpen, or signed, after which the list is searched again and
 * the set reselected. Texts with %1 are filled by plain replacement.
 */
#include "uArchiveFrm.h"

#include "uArchiveSetInfo.h"
#include "uMessageHint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// The grid has one column per caption and is read-only, with whole-row single selection. The last
// column stretches to the grid's width.
QTableWidget *MakeGrid(QWidget *parent, const QStringList &captions)
{
    auto *grid = new QTableWidget(0, static_cast<int>(captions.size()), parent);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Column c gets cells[c]; the grid takes ownership of the new items.
void SetRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// With no archive the label stays empty; otherwise %1 in the Location text becomes the archive
// location's display form.
QLabel *LocationLabel(QWidget *parent, const TArchiveTexts &texts, const TArchive *archive)
{
    auto *label = new QLabel(parent);
    if (archive)
        label->setText(QString(texts.Location).replace(QLatin1String("%1"), archive->Location().Display()));
    return label;
}

// Without `utc` the edit's wall-clock time is returned with no zone. With `utc` it is read as
// system local time and converted, gaining milliseconds and a Z. For example, in a zone two hours
// ahead of UTC, 10:00 local becomes 08:00:00.000Z.
QString TimeText(const QDateTimeEdit *edit, bool utc)
{
    QDateTime moment = edit->dateTime();
    if (!utc)
        return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    moment.setTimeZone(QTimeZone::systemTimeZone());
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

} // namespace

// Adds the logger field, then a checkbox and date-time edit for each end of the range. Each edit
// starts disabled and follows its checkbox.
void TArchiveFilterRow::Build(QWidget *parent, const TArchiveTexts &texts, QHBoxLayout *row)
{
    edtLogger = new QLineEdit(parent);
    edtLogger->setObjectName(QStringLiteral("edtLogger"));
    edtLogger->setMaximumWidth(140);
    row->addWidget(new QLabel(texts.Logger, parent));
    row->addWidget(edtLogger);
    // Pointers to the members let one loop body create and wire both the From and To pairs.
    for (auto [check, edit, caption] :
         {std::tuple{&chkFrom, &edtFrom, texts.From}, std::tuple{&chkTo, &edtTo, texts.To}}) {
        *check = new QCheckBox(caption, parent);
        *edit = new QDateTimeEdit(QDateTime(QDate::currentDate(), QTime()), parent);
        (*edit)->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        (*edit)->setCalendarPopup(true);
        (*edit)->setEnabled(false);
        QObject::connect(*check, &QCheckBox::toggled, *edit, &QWidget::setEnabled);
        row->addWidget(*check);
        row->addWidget(*edit);
    }
    // Both edits start at midnight today; To is moved to the last second of today, so the default
    // range covers the whole day.
    edtTo->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

QString TArchiveFilterRow::Logger() const
{
    // Surrounding spaces are dropped before the name is used as a filter.
    return edtLogger->text().trimmed();
}

QString TArchiveFilterRow::From(bool utc) const
{
    // An unchecked end gives an empty string, which leaves that end of the range open.
    return chkFrom->isChecked() ? TimeText(edtFrom, utc) : QString();
}

QString TArchiveFilterRow::To(bool utc) const
{
    return chkTo->isChecked() ? TimeText(edtTo, utc) : QString();
}

// Search runs at the end and calls the archive without checking it, so a non-null archive is
// needed here.
TArchiveFrm::TArchiveFrm(const TArchiveTexts &texts, std::unique_ptr<TArchive> archive, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_archive(std::move(archive))
{
    setObjectName(QStringLiteral("ArchiveFrm"));
    setWindowTitle(texts.ArchiveCaption);
    resize(1060, 520);
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    Filter.Build(this, texts, filters);
    cbbVerdict = new QComboBox(this);
    cbbVerdict->setObjectName(QStringLiteral("cbbVerdict"));
    // Each item's data is the verdict code put into the filter; "any" carries an empty string.
    cbbVerdict->addItem(texts.Any, QString());
    cbbVerdict->addItem(texts.Pass, QStringLiteral("pass"));
    cbbVerdict->addItem(texts.Fail, QStringLiteral("fail"));
    cbbVerdict->addItem(texts.NoLimits, QStringLiteral("none"));
    filters->addWidget(new QLabel(texts.Verdict, this));
    filters->addWidget(cbbVerdict);
    btnSearch = new QPushButton(texts.Search, this);
    filters->addWidget(btnSearch);
    filters->addStretch();
    layout->addLayout(filters);

    grdSets = MakeGrid(this, {texts.Id, texts.Logger, texts.Model, texts.FirstSample, texts.LastSample, texts.Samples,
                              texts.Verdict, texts.StoredBy, texts.StoredAt, texts.Signatures});
    grdSets->setObjectName(QStringLiteral("grdSets"));
    layout->addWidget(grdSets);

    auto *buttons = new QHBoxLayout;
    // Stretch factor 1 gives the label the spare width and pushes the buttons to the right.
    lblLocation = LocationLabel(this, texts, m_archive.get());
    buttons->addWidget(lblLocation, 1);
    btnOpen = new QPushButton(texts.Open, this);
    btnSign = new QPushButton(texts.Sign, this);
    btnClose = new QPushButton(texts.Close, this);
    for (QPushButton *button : {btnOpen, btnSign, btnClose})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(btnSearch, &QPushButton::clicked, this, &TArchiveFrm::Search);
    connect(btnOpen, &QPushButton::clicked, this, &TArchiveFrm::OpenChosen);
    // A double-click on any cell opens the current row, just as the Open button does.
    connect(grdSets, &QTableWidget::cellDoubleClicked, this, &TArchiveFrm::OpenChosen);
    // A lambda is used because clicked passes a bool. SignChosen is called with an empty meaning,
    // so the user is asked for one.
    connect(btnSign, &QPushButton::clicked, this, [this] { SignChosen(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Search();
}

TArchiveFrm::~TArchiveFrm() = default;

void TArchiveFrm::Search()
{
    TArchiveSetFilter filter;
    filter.LoggerName = Filter.Logger();
    // Set times are filtered in local time, unlike the audit trail, which passes UTC.
    filter.From = Filter.From(false);
    filter.To = Filter.To(false);
    filter.Verdict = cbbVerdict->currentData().toString();
    bool ok = false;
    // m_rows is replaced even when the query fails; the message is shown and the grid is then
    // filled from what was returned.
    m_rows = m_archive->ListSets(filter, &ok);
    if (!ok)
        ::ShowMessageBox(QString(m_texts.CannotOpen).replace(QLatin1String("%1"), m_archive->Error()), false);
    // The two arrays match by position: a stored code such as "fail" is shown as texts.Fail, and
    // an unknown code is shown as stored.
    const QString verdicts[] = {m_texts.Pass, m_texts.Fail, m_texts.NoLimits, m_texts.NoData};
    const QString codes[] = {QStringLiteral("pass"), QStringLiteral("fail"), QStringLiteral("none"),
                             QStringLiteral("nodata")};
    grdSets->setRowCount(static_cast<int>(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TArchiveSetRow &row = m_rows[i];
        QString verdict = row.Info.Verdict;
        for (int v = 0; v < 4; ++v)
            if (codes[v] == verdict)
                verdict = verdicts[v];
        // The T separator of the sample times becomes a space. The storage time is also cut to its
        // first 19 characters, date and time to the second.
        SetRow(grdSets, static_cast<int>(i),
               {QString::number(row.Id), row.Info.LoggerName, ModelName(row.Info.Model),
                QString(row.Info.FirstSample).replace(u'T', u' '), QString(row.Info.LastSample).replace(u'T', u' '),
                QString::number(row.Info.Count), verdict, row.StoredBy, row.StoredUtc.left(19).replace(u'T', u' '),
                QString::number(row.Signatures)});
    }
    grdSets->resizeColumnsToContents();
    // The first row is selected so Open and Sign act on a set without a click first.
    if (!m_rows.empty())
        grdSets->selectRow(0);
}

const TArchiveSetRow *TArchiveFrm::Chosen() const
{
    const int row = grdSets->currentRow();
    // The result is null when no row is current or the index falls outside m_rows; it points into
    // m_rows, so it is valid only until the next Search.
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

void TArchiveFrm::OpenChosen()
{
    const TArchiveSetRow *row = Chosen();
    if (!row)
        return;
    // The set's bytes are fetched by id; on failure the archive's own error text is shown.
    const std::optional<QByteArray> image = m_archive->SetImage(row->Id);
    if (!image) {
        ::ShowMessageBox(m_archive->Error(), false);
        return;
    }
    if (OnOpen)
        OnOpen(*image, QStringLiteral("%1_%2.log").arg(row->Info.LoggerName).arg(row->Id));
}

bool TArchiveFrm::SignChosen(const QString &given)
{
    const TArchiveSetRow *row = Chosen();
    if (!row)
        return false;
    // A meaning given by the caller skips the dialog. In the editable list the user may also type
    // a meaning of their own; cancelling or leaving it blank signs nothing.
    QString meaning = given;
    if (meaning.isEmpty()) {
        bool ok = false;
        meaning = QInputDialog::getItem(
            this, QString(m_texts.SignCaption).replace(QLatin1String("%1"), QString::number(row->Id)),
            m_texts.SignMeaning, {m_texts.Reviewed, m_texts.Approved}, 0, true, &ok);
        if (!ok || meaning.trimmed().isEmpty())
            return false;
    }
    // The id is copied because Search replaces m_rows, which `row` points into.
    const qint64 id = row->Id;
    if (!m_archive->Sign(*row, meaning)) {
        ::ShowMessageBox(m_archive->Error(), false);
        return false;
    }
    Search();
    // The signed set is found again by id, since its position may differ in the new list.
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
        if (m_rows[static_cast<size_t>(r)].Id == id)
            grdSets->selectRow(r);
    // True is returned once signing succeeded, even if the set is no longer listed.
    return true;
}

// Built like the set browser but with no verdict filter and no open or sign buttons; Search also
// runs at once here.
TAuditFrm::TAuditFrm(const TArchiveTexts &texts, std::unique_ptr<TArchive> archive, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_archive(std::move(archive))
{
    setObjectName(QStringLiteral("AuditFrm"));
    setWindowTitle(texts.AuditCaption);
    resize(1060, 520);
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    Filter.Build(this, texts, filters);
    btnSearch = new QPushButton(texts.Search, this);
    filters->addWidget(btnSearch);
    filters->addStretch();
    layout->addLayout(filters);
    grdAudit = MakeGrid(this, {texts.Seq, texts.Time, texts.User, texts.Computer, texts.Program, texts.Logger,
                               texts.IdSerial, texts.Event, texts.Details});
    grdAudit->setObjectName(QStringLiteral("grdAudit"));
    layout->addWidget(grdAudit);
    auto *buttons = new QHBoxLayout;
    lblLocation = LocationLabel(this, texts, m_archive.get());
    buttons->addWidget(lblLocation, 1);
    btnClose = new QPushButton(texts.Close, this);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnSearch, &QPushButton::clicked, this, &TAuditFrm::Search);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Search();
}

TAuditFrm::~TAuditFrm() = default;

void TAuditFrm::Search()
{
    bool ok = false;
    // The fields are logger, from and to, in that order, with times converted to UTC for the audit
    // trail.
    const std::vector<TAuditRow> rows =
        m_archive->ListAudit({Filter.Logger(), Filter.From(true), Filter.To(true)}, &ok);
    if (!ok)
        ::ShowMessageBox(QString(m_texts.CannotOpen).replace(QLatin1String("%1"), m_archive->Error()), false);
    grdAudit->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TAuditRow &row = rows[i];
        SetRow(grdAudit, static_cast<int>(i),
               {QString::number(row.Seq), row.AtUtc.left(19).replace(u'T', u' '), row.User, row.Computer, row.Program,
                row.LoggerName, row.IdSerial, EventText(m_texts, row.Event), row.Details});
    }
    grdAudit->resizeColumnsToContents();
}
