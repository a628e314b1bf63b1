/*
 * Compares a logger's recorded readings with reference values in several groups and turns the
 * differences into factory offsets. On each show the window loads every group's reference time and
 * values, and the pass bands, from StdParaObj; the operator edits them or loads reference lines,
 * and btnParaClick saves them back. calcPcClick finds the chart sample of each group's minute,
 * fills the readings, the rounded deviations and pass verdicts, and records in m_computedFrom what
 * each result was computed from. Changing a group's inputs clears its deviations through
 * GroupInputChanged. oneKeyoffsetClick then sends only deviations that are computed and checked.
 */
#include "uFastOffset.h"

#include "uDataChart.h"
#include "uDateTimeNum.h"
#include "uInputQuery.h"
#include "uLangIniObj.h"
#include "uLoadZR907Data.h"
#include "uMain.h"
#include "uMessageHint.h"
#include "uNumberField.h"
#include "uOffsetCheck.h"
#include "uStdParaObj.h"
#include "uZR907PubFunc.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <charconv>
#include <cmath>

// --- calculations ----------------------------------------------------------------------------------

double RoundDeviation(double deviation)
{
    // Zero, NaN and infinities return unchanged; the sign is set aside so rounding works on the
    // magnitude and is the same for both signs.
    if (deviation == 0 || !std::isfinite(deviation))
        return deviation;
    // The work is done in hundredths of the magnitude.
    const double product = std::fabs(deviation) * 100;
    if (!std::isfinite(product))
        return deviation; // far beyond any offset; the range check refuses it
    double hundredths = std::floor(product);
    // One step of the double below a whole number is that number: differences of decimal
    // values land there (1.15 is 114.99999999999999 hundredths) and would otherwise lose their 5.
    if (product != hundredths && std::nextafter(product, HUGE_VAL) == hundredths + 1)
        hundredths += 1;
    // Rounds the whole hundredths to tenths, half up, after any finer digits are cut off: 1.56
    // gives 156, last digit 6, 160 and so 1.6; 1.14 (113.999… nudged to 114) gives 110 and so 1.1.
    const double lastDigit = std::fmod(hundredths, 10);
    const double tens = hundredths - lastDigit + (lastDigit >= 5 ? 10 : 0);
    return std::copysign(tens / 100, deviation);
}

// Both bounds are inclusive: with -6 and 6, a deviation of 6.0 passes and 6.1 fails.
bool DeviationPasses(double deviation, double lower, double upper)
{
    return lower * 10 <= deviation * 10 && deviation * 10 <= upper * 10;
}

// Example: `a, "b,c" ,,x,` splits into "a", "b,c", "", "x" and "". A blank alone also separates
// fields, so "a b" gives two. An empty line or one of only blanks gives an empty list.
QStringList SplitReferenceLine(const QString &line)
{
    // The rules of a comma-separated text list: fields end at a comma or a blank (any control
    // character counts as one), blanks around commas are skipped, "" between two commas is an
    // empty field, and a field in double quotes keeps its blanks and commas.
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    const auto blank = [&](qsizetype at) { return at < n && line[at].unicode() <= ' '; };
    while (blank(i))
        ++i;
    while (i < n) {
        QString field;
        // Inside quotes a doubled quote adds one quote character; a quote that is never closed
        // takes the rest of the line.
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && line[i].unicode() > ' ' && line[i] != QLatin1Char(','))
                ++i;
            field = line.mid(start, i - start);
        }
        fields << field;
        while (blank(i))
            ++i;
        if (i < n && line[i] == QLatin1Char(',')) {
            if (i + 1 == n)
                fields << QString(); // a comma at the very end ends an empty last field
            ++i;
            while (blank(i))
                ++i;
        }
    }
    return fields;
}

// Keeps the leading run of digits, '.', ',', '-' and '+' among the first four characters: "55.3%"
// gives "55.3", "8%RH" gives "8", and a text that starts with a letter gives "".
QString HumidityText(const QString &field)
{
    const QString head = field.left(4);
    qsizetype end = 0;
    while (end < head.size() &&
           (head[end].isDigit() || head[end] == QLatin1Char('.') || head[end] == QLatin1Char(',') ||
            head[end] == QLatin1Char('-') || head[end] == QLatin1Char('+')))
        ++end;
    return head.left(end);
}

namespace {

QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// A value rounded to one decimal as "%.1f" prints it: the value a reference is stored with.
double RoundedAsStored(double value)
{
    // Fixed notation of any finite double fits in 400 characters. If printing fails the value
    // comes back unrounded; otherwise the one-decimal text is parsed back, so 25.04 becomes 25.0.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    if (error != std::errc())
        return value;
    double rounded = value;
    std::from_chars(text, end, rounded);
    return rounded;
}

// An edit's number as it is stored, 0 when it holds none.
double StoredValue(const QLineEdit *edit)
{
    // Empty, non-numeric and infinite texts are all stored as 0.
    double value = 0;
    if (ReadDecimalNumber(edit->text(), &value) != ENumberField::Number || !std::isfinite(value))
        return 0;
    return RoundedAsStored(value);
}

const QColor kPassColor(0, 128, 0);
const QColor kFailColor(255, 0, 0);
const QColor kNotJudgedColor(128, 0, 0); // maroon

} // namespace

// --- the window ------------------------------------------------------------------------------------

TfastOffsetFrm::TfastOffsetFrm(TMainFrm *mainFrm)
    : QWidget(mainFrm, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m_main(mainFrm)
{
    setObjectName(QStringLiteral("fastOffsetFrm"));
    // Closing destroys the window together with its recorded computations.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    CreateControls();
    resize(1056, 610);
    // The custom item starts checked, so the custom deviation fields are the write's source until
    // a group is chosen.
    SetRg1ItemIndex(CustomItem);

    connect(btnPara, &QPushButton::clicked, this, &TfastOffsetFrm::btnParaClick);
    connect(btn2, &QPushButton::clicked, this, &TfastOffsetFrm::btn2Click);
    connect(btn1, &QPushButton::clicked, this, &TfastOffsetFrm::btn1Click);
    connect(calcPc, &QPushButton::clicked, this, &TfastOffsetFrm::calcPcClick);
    connect(oneKeyoffset, &QPushButton::clicked, this, &TfastOffsetFrm::oneKeyoffsetClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfastOffsetFrm::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &TfastOffsetFrm::Button1Click);
    connect(btnclose, &QPushButton::clicked, this, &QWidget::close);
    // Each group's three reference edits and its time picker report to GroupInputChanged with that
    // group's index, captured by value.
    for (int i = 0; i < GroupCount; ++i) {
        const TGroup &g = Groups[static_cast<size_t>(i)];
        for (QLineEdit *edit : {g.edtStdTG, g.edtStdRHg, g.edtStdHpaG})
            connect(edit, &QLineEdit::textChanged, this, [this, i] { GroupInputChanged(i); });
        connect(g.dtpStdTimeg, &QDateTimeEdit::dateTimeChanged, this, [this, i] { GroupInputChanged(i); });
    }
}

TfastOffsetFrm::~TfastOffsetFrm() = default;

void InstallFastOffsetFrm(TMainFrm &mainFrm)
{
    mainFrm.CreateFastOffsetFrm = [](TMainFrm *owner) -> QWidget * { return new TfastOffsetFrm(owner); };
}

int TfastOffsetFrm::rg1ItemIndex() const
{
    // Gives -1 when no item is checked; oneKeyoffsetClick treats every id outside the groups as
    // the custom fields.
    return rg1Items->checkedId();
}

void TfastOffsetFrm::SetRg1ItemIndex(int index)
{
    // An index with no button leaves the selection as it is.
    if (QAbstractButton *item = rg1Items->button(index))
        item->setChecked(true);
}

std::array<QLineEdit *, 6> TfastOffsetFrm::BandEdits() const
{
    // Minimum and maximum for temperature, humidity and pressure, in the order FormShow's bounds
    // array and btnParaClick's writes use.
    return {edtMinT, edtMaxT, edtMinRh, edtMaxRH, edtMinHpc, edtmaxHpc};
}

void TfastOffsetFrm::ShowFactoryOffsets(const TOffsetInfo &offsets)
{
    _edtTOffset->setText(FormatFloat0_0(offsets.FactTempOffset));
    _edtHOffset->setText(FormatFloat0_0(offsets.FactHumiOffset));
    _edtPOffset->setText(FormatFloat0_0(offsets.FactPressOffset));
}

void TfastOffsetFrm::showEvent(QShowEvent *event)
{
    // Only shows the application asks for reload the stored values; a show from the window system,
    // such as a restore, keeps unsaved edits.
    if (!event->spontaneous()) {
        if (!m_centred && parentWidget()) {
            // Centred on the main window, but never pushed off the screen by a small one.
            m_centred = true;
            QRect frame = frameGeometry();
            frame.moveCenter(parentWidget()->frameGeometry().center());
            if (const QScreen *screen = parentWidget()->screen()) {
                const QRect room = screen->availableGeometry();
                // Clamps the frame into the screen's free area: with room 0–1919 and width 1056, a
                // left edge of -100 becomes max(0, min(-100, 864)) = 0.
                frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
                frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
            }
            move(frame.topLeft());
        }
        FormShow();
    }
    QWidget::showEvent(event);
}

void TfastOffsetFrm::FormShow()
{
    if (StdParaObj) {
        TStdParaObj &para = *StdParaObj;
        // StdParaObj numbers groups from 1 and Groups from 0, hence n - 1.
        for (int n = 1; n <= GroupCount; ++n) {
            const TGroup &g = Groups[static_cast<size_t>(n - 1)];
            const QDateTime moment = DateTimeToQt(para.StdTime(n));
            // A stored time Qt cannot represent falls back to DateTimeToQt(0).
            g.dtpStdTimeg->setDateTime(moment.isValid() ? moment : DateTimeToQt(0));
            g.edtStdTG->setText(FormatFloat0_0(para.StdT(n)));
            g.edtStdRHg->setText(FormatFloat0_0(para.StdRh(n)));
            g.edtStdHpaG->setText(FormatFloat0_0(para.Stdhpa(n)));
        }
        const std::array<double, 6> bounds = {para.mint, para.maxt, para.minrh, para.maxRH, para.minhpc, para.maxHpc};
        const auto edits = BandEdits();
        for (size_t i = 0; i < edits.size(); ++i)
            edits[i]->setText(FormatFloat0_0(bounds[i]));
    }

    // The action's text is the title unless a port is present and the device model is one of the
    // three known ones.
    setWindowTitle(m_main->actFastOffSet->text());
    if (m_main->IsPortPresent()) {
        switch (m_main->Driver()->Cmd.DeviceInfo.Model) {
        case ModelZR907A:
            setWindowTitle(QStringLiteral("ZR907A"));
            break;
        case ModelZR907B:
            setWindowTitle(QStringLiteral("ZR907B"));
            break;
        case ModelZR907C:
            setWindowTitle(QStringLiteral("ZR907C"));
            break;
        default:
            break;
        }
    }
}

void TfastOffsetFrm::btnParaClick()
{
    if (!StdParaObj)
        return;
    // Empty edits with the "tag" property 10 in any group box become "0"; empty band edits become
    // "0.0" before everything is read.
    for (QGroupBox *box : findChildren<QGroupBox *>())
        for (QLineEdit *edit : box->findChildren<QLineEdit *>())
            if (edit->property("tag").toInt() == 10 && edit->text().isEmpty())
                edit->setText(QStringLiteral("0"));
    for (QLineEdit *edit : BandEdits())
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0.0"));

    TStdParaObj &para = *StdParaObj;
    for (int n = 1; n <= GroupCount; ++n) {
        const TGroup &g = Groups[static_cast<size_t>(n - 1)];
        para.StdT(n) = StoredValue(g.edtStdTG);
        para.StdRh(n) = StoredValue(g.edtStdRHg);
        para.Stdhpa(n) = StoredValue(g.edtStdHpaG);
    }
    para.mint = StoredValue(edtMinT);
    para.maxt = StoredValue(edtMaxT);
    para.minrh = StoredValue(edtMinRh);
    para.maxRH = StoredValue(edtMaxRH);
    para.minhpc = StoredValue(edtMinHpc);
    para.maxHpc = StoredValue(edtmaxHpc);
    for (int n = 1; n <= GroupCount; ++n)
        para.StdTime(n) = DateTimeFromQt(Groups[static_cast<size_t>(n - 1)].dtpStdTimeg->dateTime());

    QString error;
    // After a failed save the new values stay in StdParaObj in memory; the message names the file
    // and the error.
    if (!para.Save(&error))
        ShowMessageBox(U("参数保存失败：") + para.ParaFile + QLatin1Char('\n') + error);
}

void TfastOffsetFrm::btn2Click()
{
    // Puts "0" into every group's references without saving; band edits change only when empty.
    for (const TGroup &g : Groups)
        for (QLineEdit *edit : {g.edtStdTG, g.edtStdRHg, g.edtStdHpaG})
            edit->setText(QStringLiteral("0"));
    for (QLineEdit *edit : BandEdits())
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0.0"));
}

void TfastOffsetFrm::btn1Click()
{
    QStringList lines;
    {
        // The dialog is scoped so it is destroyed before the lines are loaded.
        TLoadZR907DataFrm dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        lines = dialog.TargetLines();
    }
    if (!lines.isEmpty())
        LoadReferenceLines(lines);
}

void TfastOffsetFrm::LoadReferenceLines(const QStringList &lines)
{
    // Lines beyond GroupCount are ignored, and groups beyond the last line keep their texts.
    const qsizetype count = std::min<qsizetype>(lines.size(), GroupCount);
    for (qsizetype i = 0; i < count; ++i) {
        const QStringList fields = SplitReferenceLine(lines[i]);
        if (fields.size() < 4)
            return; // the groups filled so far keep their texts; nothing is saved
        const TGroup &g = Groups[static_cast<size_t>(i)];
        // Field 1 is the time, read as "H:m:s" or else "H:m" and set on today's date; an
        // unreadable time gives the current time. Field 2 fills temperature and field 3 humidity;
        // pressure is left as it is.
        QTime time = QTime::fromString(fields[1].trimmed(), QStringLiteral("H:m:s"));
        if (!time.isValid())
            time = QTime::fromString(fields[1].trimmed(), QStringLiteral("H:m"));
        const QDateTime now = QDateTime::currentDateTime();
        g.dtpStdTimeg->setDateTime(time.isValid() ? QDateTime(now.date(), time, Qt::UTC)
                                                  : QDateTime(now.date(), now.time(), Qt::UTC));
        g.edtStdTG->setText(fields[2]);
        g.edtStdRHg->setText(HumidityText(fields[3]));
    }
    // Saves only when every loaded line had at least four fields.
    btnParaClick();
}

void TfastOffsetFrm::ShowVerdict(QLabel *label, double deviation, double lower, double upper)
{
    const bool pass = DeviationPasses(deviation, lower, upper);
    label->setText(pass ? QStringLiteral("pass") : QStringLiteral("No_Pass"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, pass ? kPassColor : kFailColor);
    label->setPalette(palette);
}

void TfastOffsetFrm::ShowNoVerdict(QLabel *label)
{
    label->setText(QStringLiteral("*"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNotJudgedColor);
    label->setPalette(palette);
}

// An empty field counts as 0; a non-number or an infinite value gives nullopt. Each value is
// rounded as it is stored, so "25" and "25.0" compare equal.
std::optional<std::array<double, 3>> TfastOffsetFrm::ShownReferences(const TGroup &g)
{
    std::array<double, 3> references{};
    const std::array<const QLineEdit *, 3> edits = {g.edtStdTG, g.edtStdRHg, g.edtStdHpaG};
    for (size_t i = 0; i < edits.size(); ++i) {
        double value = 0;
        switch (ReadDecimalNumber(edits[i]->text(), &value)) {
        case ENumberField::Empty:
            break;
        case ENumberField::Number:
            if (!std::isfinite(value))
                return std::nullopt;
            references[i] = RoundedAsStored(value);
            break;
        case ENumberField::NotANumber:
            return std::nullopt;
        }
    }
    return references;
}

void TfastOffsetFrm::GroupInputChanged(int index)
{
    // Only a group with deviations recorded by calcPcClick has anything to clear.
    const std::optional<TComputedFrom> &from = m_computedFrom[static_cast<size_t>(index)];
    if (!from)
        return;
    const TGroup &g = Groups[static_cast<size_t>(index)];
    const bool sameMoment = g.dtpStdTimeg->dateTime() == from->Moment;
    if (sameMoment && ShownReferences(g) == from->References)
        return; // the same values written otherwise ("25" saved as "25.0")
    if (!sameMoment) {
        // The logger's readings were those of another minute.
        for (QLineEdit *edit : {g.edtTestTg, g.edtTestRhg, g.edtTesthPag})
            edit->clear();
    }
    ClearDeviations(index);
}

void TfastOffsetFrm::ClearDeviations(int index)
{
    const TGroup &g = Groups[static_cast<size_t>(index)];
    for (QLineEdit *edit : {g.edtPCTg, g.edtPCRhg, g.edtPCHPag})
        edit->clear();
    for (QLabel *label : {g.lblTg, g.lblRhg, g.lblphag})
        ShowNoVerdict(label);
    // Resetting the record makes oneKeyoffsetClick refuse this group until it is computed again.
    m_computedFrom[static_cast<size_t>(index)].reset();
}

void TfastOffsetFrm::calcPcClick()
{
    TDataChartFrm *view = m_main->ChartView;
    if (!view) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), U("没有测量记录!"), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("NoDataBox"));
        box.exec();
        return;
    }
    if (!StdParaObj)
        return;
    const TStdParaObj &para = *StdParaObj;
    for (int n = 1; n <= GroupCount; ++n) {
        const TGroup &g = Groups[static_cast<size_t>(n - 1)];
        const QDateTime moment = g.dtpStdTimeg->dateTime();
        TAnalyValueRec sample;
        // A group without a sample keeps what it shows; deviations that no longer match its
        // references were taken away when those changed.
        if (!view->FindSampleInMinute(DateTimeFromQt(moment), &sample))
            continue;
        g.edtTestTg->setText(FormatFloat0_0(sample.TempC));
        g.edtTestRhg->setText(FormatFloat0_0(sample.Humidity));
        g.edtTesthPag->setText(FormatFloat0_0(sample.Pressure));
        // Against the references the operator sees, saved or not; a reference that is not a
        // number gives the group no deviations, so nothing can be written from it.
        const std::optional<std::array<double, 3>> references = ShownReferences(g);
        if (!references) {
            ClearDeviations(n - 1);
            continue;
        }
        // Reference minus reading: a reference of 25.0 and a reading of 23.44 give about 1.56,
        // which rounds to 1.6.
        const double t = RoundDeviation((*references)[0] - sample.TempC);
        const double h = RoundDeviation((*references)[1] - sample.Humidity);
        const double p = RoundDeviation((*references)[2] - sample.Pressure);
        g.edtPCTg->setText(FormatFloat0_0(t));
        g.edtPCRhg->setText(FormatFloat0_0(h));
        g.edtPCHPag->setText(FormatFloat0_0(p));
        // Judged against the bands saved in StdParaObj, not the band edits on screen when they are
        // unsaved.
        ShowVerdict(g.lblTg, t, para.mint, para.maxt);
        ShowVerdict(g.lblRhg, h, para.minrh, para.maxRH);
        ShowVerdict(g.lblphag, p, para.minhpc, para.maxHpc);
        // Remembers the references and moment used, which GroupInputChanged compares with the
        // inputs later.
        m_computedFrom[static_cast<size_t>(n - 1)] = TComputedFrom{*references, moment};
    }
}

void TfastOffsetFrm::oneKeyoffsetClick()
{
    // The access word is asked before the port is checked.
    if (AskAccessWord(this) != EAccessWord::Granted)
        return;
    if (!m_main->IsPortPresent()) {
        m_main->ShowPortError();
        return;
    }
    const int item = rg1ItemIndex();
    // The custom deviation fields are the source unless the checked item is a group.
    std::array<const QLineEdit *, 3> source = {edtPCT, edtPCRH, edtPCHPa};
    if (item >= 0 && item < GroupCount) {
        // Empty deviations would go out as "keep this channel" and the write would pass for a
        // calibration that never happened.
        if (!m_computedFrom[static_cast<size_t>(item)]) {
            ShowMessageBox(U("该组没有计算偏差!"));
            return;
        }
        const TGroup &g = Groups[static_cast<size_t>(item)];
        source = {g.edtPCTg, g.edtPCRhg, g.edtPCHPag};
    }
    // A failed check shows the message in the main language object, and nothing is sent.
    const TOffsetCheck check = CheckOffsets(source[0]->text(), source[1]->text(), source[2]->text());
    if (!check.Ok) {
        ShowMessageBox(check.Message(*LangIniObj));
        return;
    }
    m_main->Driver()->SendWriteFactoryOffset(check.Values[0], check.Values[1], check.Values[2]);
}

void TfastOffsetFrm::BitBtn1Click()
{
    m_main->Driver()->Announce = true;
    // All three factory offsets are sent as zero without a check or an access word.
    m_main->Driver()->SendWriteFactoryOffset(0, 0, 0);
}

void TfastOffsetFrm::Button1Click()
{
    m_main->Driver()->SendReadOffset();
}

bool TfastOffsetFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-in on the three custom deviation edits writes the range hint; every event still
    // goes on to QWidget's filter.
    if (event->type() == QEvent::FocusIn && (watched == edtPCT || watched == edtPCRH || watched == edtPCHPa))
        StatusPanel->setText(U("标准偏移范围:-6 TO +6;保留一位小数"));
    return QWidget::eventFilter(watched, event);
}
