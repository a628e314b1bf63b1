// The fast calibration window: its rounding and verdicts, loading reference lines, its settings
// across a restart, and one-key calibration of an emulated logger over a real pseudo-terminal.
#include "MainTestUtil.h"

#include "SimProcess.h"
#include "uDataChart.h"
#include "uFastOffset.h"
#include "uInputQuery.h"
#include "uLangIniObj.h"
#include "uLoadZR907Data.h"
#include "uStdParaObj.h"
#include "uZR907PubFunc.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>

#include <cmath>
#include <iomanip>

namespace {

// Bounds each wait for a window, a reply or the link. A wait that reaches it fails its assertion
// rather than hanging the run.
constexpr int kWaitMs = 30000; // generous: the machines running the tests are shared

// Builds a QString from UTF-8 source text, so expected captions and messages with Chinese
// characters compare exactly with what the widgets show.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// --- the calculations -------------------------------------------------------------------------------

TEST(FastOffsetCalc, DeviationsRoundOnTheirHundredths)
{
    // 1.15 and 2.05 land one step of the double below 115 and 205 hundredths; they still count
    // as a 5 and round up.
    ASSERT_EQ(std::nextafter(1.15 * 100, HUGE_VAL), 115.0);
    ASSERT_EQ(std::nextafter(2.05 * 100, HUGE_VAL), 205.0);
    // Each case pairs a raw deviation with its expected one-decimal value. Differences such as
    // 25.0 - 24.8 are not exactly 0.2 as doubles, so the cases check rounding on the hundredths,
    // not on the raw double. A tie goes away from zero on both sides: 0.05 gives 0.1 and -0.05
    // gives -0.1, while 0.149 gives 0.1 and 0.04 gives 0.0.
    struct Case
    {
        double deviation, expected;
    };
    for (const Case &c :
         {Case{25.0 - 24.8, 0.2}, Case{24.8 - 25.0, -0.2}, Case{0.05, 0.1}, Case{-0.05, -0.1}, Case{0.25, 0.3},
          Case{-0.25, -0.3}, Case{0.149, 0.1}, Case{0.04, 0.0}, Case{0.0, 0.0}, Case{1.15, 1.2}, Case{-1.15, -1.2},
          Case{2.05, 2.1}, Case{1.14, 1.1}, Case{0.999, 1.0}, Case{50.0 - 47.5, 2.5}, Case{1000.0 - 1002.4, -2.4}}) {
        // Seventeen digits show the exact double in a failure, which is what tells 1.15 apart from
        // its neighbours.
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.deviation);
        EXPECT_EQ(RoundDeviation(c.deviation), c.expected);
        // Also compares the texts from FormatFloat0_0, so the shown value must match as well as
        // the number.
        EXPECT_EQ(FormatFloat0_0(RoundDeviation(c.deviation)), FormatFloat0_0(c.expected));
    }
}

// The bands are inclusive: a deviation equal to either edge passes, and one tenth beyond fails.
// The last case feeds 25.4 - 25.0, which is not exactly 0.4, through RoundDeviation first, so it
// lands on the edge and passes.
TEST(FastOffsetCalc, VerdictsAtTheBandEdges)
{
    struct Case
    {
        double deviation, lower, upper;
        bool passes;
    };
    for (const Case &c : {Case{0.4, -0.4, 0.4, true}, Case{-0.4, -0.4, 0.4, true}, Case{0.5, -0.4, 0.4, false},
                          Case{-0.5, -0.4, 0.4, false}, Case{2.4, -2.4, 2.4, true}, Case{2.5, -2.4, 2.4, false},
                          Case{RoundDeviation(25.4 - 25.0), -0.4, 0.4, true}}) {
        SCOPED_TRACE(c.deviation);
        EXPECT_EQ(DeviationPasses(c.deviation, c.lower, c.upper), c.passes);
    }
}

TEST(FastOffsetCalc, ReferenceLineFields)
{
    // The four fields that every separator style in the first table must yield.
    const QStringList four = {"1", "10:20:30", "25.3", "45.6%RH"};
    struct Case
    {
        const char *line;
        QStringList fields;
    };
    // Commas, runs of blanks and tabs, and quoted fields all split alike. Empty fields between or
    // after commas are kept. Inside quotes a doubled quote becomes one quote and a comma stays in
    // the field. An empty line gives no fields.
    for (const Case &c : {Case{"1, 10:20:30, 25.3, 45.6%RH", four}, Case{"1,10:20:30,25.3,45.6%RH", four},
                          Case{"  1 10:20:30\t25.3   45.6%RH  ", four},
                          Case{"\"1\",\"10:20:30\",\"25.3\",\"45.6%RH\"", four}, Case{"a,,b", {"a", "", "b"}},
                          Case{"a,", {"a", ""}}, Case{"\"x, \"\"y\"\"\",z", {"x, \"y\"", "z"}}, Case{"", {}}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitReferenceLine(QString::fromUtf8(c.line)), c.fields);
    }
    struct Humidity
    {
        const char *field, *text;
    };
    // The expected texts agree with dropping the "%RH" unit and keeping at most four characters:
    // "45.65%RH" gives "45.6" and "100.0%RH" gives "100.", and the unit alone gives an empty text.
    for (const Humidity &h : {Humidity{"45.6%RH", "45.6"}, Humidity{"45.65%RH", "45.6"}, Humidity{"5.2%RH", "5.2"},
                              Humidity{"100.0%RH", "100."}, Humidity{"%RH", ""}})
        EXPECT_EQ(HumidityText(h.field), h.text) << h.field;
}

// --- the window --------------------------------------------------------------------------------------

// Plays the operator at every modal window: types the queued access words (Cancel when none is
// queued), fills the load dialog's target list with the queued lines (Cancel when none), and
// records and confirms every message, the platform's plain ones included.
class Operator : public ModalAnswerer
{
public:
    // Sends every modal that is a QDialog to Answer. A false result reports the modal as not
    // handled here, as happens for a non-dialog or an unknown dialog.
    Operator()
    {
        other = [this](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            return dialog && Answer(dialog);
        };
    }

    // Queued access words, taken first in, first out, one per input box shown.
    QStringList words;
    // Queued target lists, one taken per opening of the load dialog; each list is joined with
    // newlines into the dialog's text box.
    QList<QStringList> loads;
    // Counts the input boxes shown, so a test can check that an action asked for an access word
    // once or not at all.
    int wordBoxes = 0;

    // Joins the recorded texts into one line for failure output.
    std::string Shown() const { return (texts + otherDialogs).join(" | ").toStdString(); }

private:
    // Returns true only for the three dialog kinds it knows, after answering them. Any other
    // dialog gets false and is left alone.
    bool Answer(QDialog *dialog)
    {
        if (auto *box = qobject_cast<TInputQueryFrm *>(dialog)) {
            ++wordBoxes;
            if (words.isEmpty()) {
                box->btnCancel->click();
            } else {
                QTest::keyClicks(box->edtValue, words.takeFirst());
                box->btnOk->click();
            }
        } else if (auto *plain = qobject_cast<QMessageBox *>(dialog)) {
            texts << plain->text();
            plain->accept();
        } else if (auto *load = qobject_cast<TLoadZR907DataFrm *>(dialog)) {
            if (loads.isEmpty()) {
                load->btn7->click();
            } else {
                load->mmo2->setPlainText(loads.takeFirst().join('\n'));
                load->btn6->click();
            }
        } else {
            return false;
        }
        return true;
    }
};

// Fixture for the factory build of the main window, with the calibration window installed.
class FastOffsetTest : public MainWindowTest
{
protected:
    void OpenFactoryWindow(const QStringList &bridges = {})
    {
        // The factory name is given so the calibration action exists; a failed start stops the
        // test before the install.
        OpenWindow(bridges, QStringLiteral("ZR907ABC_Factory"));
        ASSERT_FALSE(window->StartFailed());
        // Installing the calibration window needs a started main window, hence the check just
        // before.
        InstallFastOffsetFrm(*window);
    }

    // What actFastOffSet does (the action itself is enabled only while linked).
    TfastOffsetFrm *OpenCalibration()
    {
        // Calls the execute slot directly, which bypasses the action's enabled state, so the
        // window can be tested without a link.
        window->actFastOffSetExecute();
        // Returns null when the main window holds no calibration window.
        return qobject_cast<TfastOffsetFrm *>(window->FastOffsetFrm.data());
    }

    // n is the 1-based group number. Every moment is on one fixed date in UTC, so results do not
    // depend on today; the default second of 30 puts the moment mid-minute.
    static void SetMoment(TfastOffsetFrm *frm, int n, int hour, int minute, int second = 30)
    {
        frm->Groups[n - 1].dtpStdTimeg->setDateTime(
            QDateTime(QDate(2024, 1, 31), QTime(hour, minute, second), Qt::UTC));
    }

    // Types group n's temperature, humidity and pressure references as text, without saving them.
    static void SetReferences(TfastOffsetFrm *frm, int n, const QString &t, const QString &rh, const QString &p)
    {
        frm->Groups[n - 1].edtStdTG->setText(t);
        frm->Groups[n - 1].edtStdRHg->setText(rh);
        frm->Groups[n - 1].edtStdHpaG->setText(p);
    }

    // The settings file inside the test's directory; tests remove it, or block it with a folder,
    // to control what a restart reads.
    QString ParaIni() const { return m_dir.filePath("SystemIni/lang/para.ini"); }
};

TEST_F(FastOffsetTest, OneWindowAboveTheOthersGoneWhenClosed)
{
    WriteSysIni(2052);
    OpenFactoryWindow();
    // Before the action, the main window has no calibration window to route replies to.
    EXPECT_EQ(window->CalibrationWindow(), nullptr);
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_FALSE(frm->isModal());
    EXPECT_EQ(frm->parentWidget(), window.get());
    EXPECT_TRUE(frm->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window itself is the target that calibration replies reach, through the ICalibrationLink
    // interface.
    EXPECT_EQ(window->CalibrationWindow(), static_cast<ICalibrationLink *>(frm));
    // Not linked: the caption is the action's.
    EXPECT_EQ(frm->windowTitle(), U("快速校准"));
    // A new window starts on the custom item, and each verdict label shows "*" until something is
    // computed.
    EXPECT_EQ(frm->rg1ItemIndex(), TfastOffsetFrm::CustomItem);
    EXPECT_EQ(frm->rg1Items->checkedButton()->text(), U("自定义"));
    EXPECT_EQ(frm->Groups[0].lblTg->text(), "*");
    EXPECT_EQ(OpenCalibration(), frm) << "a second press shows the open window";

    // The reply of a ReadOffset started anywhere reaches the open window.
    TOffsetInfo offsets;
    offsets.FactTempOffset = -1.5;
    offsets.FactHumiOffset = 0.25;
    // Called through the interface, as a reply handler would. Offsets show with one decimal: 0.25
    // shows as "0.3", and the pressure offset, left at its default, shows as "0.0".
    window->CalibrationWindow()->ShowFactoryOffsets(offsets);
    EXPECT_EQ(frm->_edtTOffset->text(), "-1.5");
    EXPECT_EQ(frm->_edtHOffset->text(), "0.3");
    EXPECT_EQ(frm->_edtPOffset->text(), "0.0");

    // Changes the item, so the reopened window shows whether the choice outlives closing.
    frm->SetRg1ItemIndex(2);
    frm->btnclose->click();
    // The window goes away asynchronously; the main window's pointer to it becomes null once it is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FastOffsetFrm; }, kWaitMs));
    EXPECT_EQ(window->CalibrationWindow(), nullptr);
    TfastOffsetFrm *again = OpenCalibration();
    ASSERT_NE(again, nullptr);
    // The reopened window starts from its defaults: neither the item nor the shown offsets are
    // kept.
    EXPECT_EQ(again->rg1ItemIndex(), TfastOffsetFrm::CustomItem);
    EXPECT_EQ(again->_edtTOffset->text(), "");
}

TEST_F(FastOffsetTest, TextsFitTheirControls)
{
    WriteSysIni(2052);
    OpenFactoryWindow();
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    // The minimum window size in pixels that the layout must keep.
    EXPECT_GE(frm->width(), 1056);
    EXPECT_GE(frm->height(), 610);
    const QRect inside = frm->rect();
    // Checks only visible children. Each must lie wholly inside the window, at its mapped
    // position.
    for (QWidget *child : frm->findChildren<QWidget *>()) {
        if (!child->isVisible())
            continue;
        const QRect where(child->mapTo(frm, QPoint(0, 0)), child->size());
        EXPECT_TRUE(inside.contains(where)) << child->objectName().toStdString();
        // A caption gets at least the room its text asks for.
        if (auto *label = qobject_cast<QLabel *>(child)) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        } else if (qobject_cast<QAbstractButton *>(child) || qobject_cast<QGroupBox *>(child)) {
            // Buttons and group boxes must be at least as wide as their minimum size hint, so no
            // caption is clipped.
            EXPECT_GE(child->width(), child->minimumSizeHint().width()) << child->objectName().toStdString();
        }
    }
}

TEST_F(FastOffsetTest, SettingsAreShownStoredRoundedAndKeptAcrossARestart)
{
    // Also run where "," is the decimal mark (ctest: setup_fastoffset_decimal_comma).
    if (qEnvironmentVariable("ZR907_EXPECT_DECIMAL") == QStringLiteral(",")) {
        // When the decimal-comma run is asked for, the locale must really use a comma; otherwise
        // that run would quietly repeat the point case.
        ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    }
    // Decides how group 2's pressure is typed, so a number written with the locale's own mark is
    // read as a number.
    const bool comma = QLocale::system().decimalPoint() == QStringLiteral(",");
    WriteSysIni(2052);
    OpenFactoryWindow();
    Operator op;
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    // Without para.ini: the bands' defaults and reference values 0.
    EXPECT_EQ(frm->edtMinT->text(), "-0.4");
    EXPECT_EQ(frm->edtmaxHpc->text(), "2.4");
    EXPECT_EQ(frm->Groups[5].edtStdHpaG->text(), "0.0");

    SetMoment(frm, 1, 10, 20, 30);
    SetMoment(frm, 6, 23, 59, 59);
    SetReferences(frm, 1, "25.34", "45.66", "1013.25");
    // Group 2 has an empty temperature, a humidity that is not a number, and a pressure written
    // with the locale's decimal mark.
    SetReferences(frm, 2, "", "abc", comma ? "21,46" : "21.46");
    frm->edtMaxT->setText("0.15"); // "%.1f" rounds the double just below 0.15 down
    frm->edtMinRh->clear();
    // Saving normalises empty fields in place and stores every value rounded to one decimal.
    frm->btnPara->click();
    // Empty references become "0" and empty bands "0.0"; the other texts stay as typed.
    EXPECT_EQ(frm->Groups[1].edtStdTG->text(), "0");
    EXPECT_EQ(frm->Groups[1].edtStdRHg->text(), "abc");
    EXPECT_EQ(frm->edtMinRh->text(), "0.0");
    EXPECT_EQ(frm->Groups[0].edtStdTG->text(), "25.34");
    EXPECT_TRUE(op.texts.isEmpty()) << op.Shown();
    struct Stored
    {
        double value, expected;
    };
    TStdParaObj &para = *StdParaObj;
    // Stored values: 25.34 gives 25.3, 45.66 gives 45.7 and 1013.25 gives 1013.2. "abc" and the
    // empty temperature give 0, and "21,46" or "21.46" gives 21.5. The cleared humidity band gives
    // 0, and the untouched temperature band keeps its default of -0.4.
    for (const Stored &s : {Stored{para.FStdTG1, 25.3}, Stored{para.FStdRhG1, 45.7}, Stored{para.FStdhpaG1, 1013.2},
                            Stored{para.FStdTG2, 0}, Stored{para.FStdRhG2, 0}, Stored{para.FStdhpaG2, 21.5},
                            Stored{para.maxt, 0.1}, Stored{para.minrh, 0}, Stored{para.mint, -0.4}})
        EXPECT_EQ(s.value, s.expected);

    // "清除设置" clears the references on screen only.
    frm->edtMinT->clear();
    // Clears the references to "0" and empty bands to "0.0". A band with text, such as the 0.15
    // maximum, stays, and the stored values are untouched.
    frm->btn2->click();
    EXPECT_EQ(frm->Groups[0].edtStdTG->text(), "0");
    EXPECT_EQ(frm->edtMinT->text(), "0.0");
    EXPECT_EQ(frm->edtMaxT->text(), "0.15");
    EXPECT_EQ(para.FStdTG1, 25.3);

    // Closing saves nothing; the next run shows what "保存设置" stored.
    frm->close();
    // Closing and reopening the main window acts as a restart, which reads the settings back from
    // the file.
    CloseWindow();
    OpenFactoryWindow();
    frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    const struct
    {
        QLineEdit *edit;
        const char *text;
    } shown[] = {{frm->Groups[0].edtStdTG, "25.3"},
                 {frm->Groups[0].edtStdRHg, "45.7"},
                 {frm->Groups[0].edtStdHpaG, "1013.2"},
                 {frm->Groups[1].edtStdHpaG, "21.5"},
                 {frm->edtMaxT, "0.1"},
                 {frm->edtMinRh, "0.0"},
                 {frm->edtMinT, "-0.4"}};
    // The shown values are the stored, rounded ones, not the texts typed before saving.
    for (const auto &s : shown)
        EXPECT_EQ(s.edit->text(), QString::fromUtf8(s.text)) << s.edit->objectName().toStdString();
    // Moments are kept to the second, in UTC.
    EXPECT_EQ(frm->Groups[0].dtpStdTimeg->dateTime(), QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(frm->Groups[5].dtpStdTimeg->dateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::UTC));
}

TEST_F(FastOffsetTest, AFailedSaveIsReported)
{
    // A folder where para.ini should be: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(ParaIni()));
    WriteSysIni(2052);
    OpenFactoryWindow();
    Operator op;
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    frm->Groups[0].edtStdTG->setText("25.3");
    frm->btnPara->click();
    ASSERT_EQ(op.texts.size(), 1) << op.Shown();
    // Only the start of the message is checked: the prefix followed by the path, so the operator
    // sees which file failed.
    EXPECT_TRUE(op.texts[0].startsWith(U("参数保存失败：") + ParaIni())) << op.Shown();
    // What was typed stays, and the values of this run are kept.
    EXPECT_EQ(frm->Groups[0].edtStdTG->text(), "25.3");
    // The in-memory value is updated even though the write failed.
    EXPECT_EQ(StdParaObj->FStdTG1, 25.3);
}

TEST_F(FastOffsetTest, ComputesAgainstTheSamplesInEachGroupsMinute)
{
    WriteSysIni(2052);
    OpenFactoryWindow();
    Operator op;
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);

    // No data view yet.
    frm->calcPc->click();
    // With no data set, the calculation stops with just this one message.
    EXPECT_EQ(op.texts, QStringList{U("没有测量记录!")});
    op.texts.clear();

    struct Group
    {
        int minute;
        const char *refT, *refRh, *refP;
        double t, rh, p; // the logger's sample in that minute
        const char *devT, *devRh, *devP;
        bool passT, passRh, passP;
    };
    // Deviation is reference minus logger, rounded to one decimal. Group 1 gives 25.0 - 24.8 =
    // 0.2, inside the ±0.4 band; 50.0 - 47.5 = 2.5, outside ±2.4; and 1000.0 - 1000.5 = -0.5,
    // inside ±2.4. The rows test each band's edges from both sides.
    const Group groups[] = {
        {15, "25.0", "50.0", "1000.0", 24.8, 47.5, 1000.5, "0.2", "2.5", "-0.5", true, false, true},
        {16, "24.8", "50.0", "1000.0", 25.0, 47.6, 1002.4, "-0.2", "2.4", "-2.4", true, true, true},
        {17, "25.4", "40.0", "990.0", 25.0, 42.4, 987.5, "0.4", "-2.4", "2.5", true, true, false},
        {18, "25.5", "40.0", "990.0", 25.0, 40.0, 990.0, "0.5", "0.0", "0.0", false, true, true},
        {19, "24.5", "40.0", "990.0", 25.0, 40.0, 990.0, "-0.5", "0.0", "0.0", false, true, true},
    };
    TAnalyRec set;
    set.Model = ModelZR907C;
    set.DeviceName = "Lab1";
    for (const Group &g : groups) {
        // Sampled on the whole minute, as many loggers are: that first sample is the group's,
        // the later one in the same minute and the next minute's are not.
        for (int second : {0, 31}) {
            TAnalyValueRec v;
            // The sample at second 0 holds the group's values. The one at second 31 holds 99s, so
            // picking it would give a plainly wrong deviation.
            v.Time = *EncodeDateTime(2024, 1, 31, 10, g.minute, second);
            v.TempC = second == 0 ? g.t : 99;
            v.Humidity = second == 0 ? g.rh : 99;
            v.Pressure = second == 0 ? g.p : 99;
            set.Values.push_back(v);
        }
    }
    // Count must match the number of values pushed.
    set.Count = static_cast<int32_t>(set.Values.size());
    window->AddDownloadedDataSet(set);
    // Adding a set creates the chart view that the calculation reads its samples from.
    ASSERT_NE(window->ChartView, nullptr);

    for (int n = 1; n <= 5; ++n) {
        // The moment sits at second 30, nearer to the second-31 sample than to the second-0 one.
        // The expected results therefore show the first sample in the minute is taken, not the
        // nearest.
        SetMoment(frm, n, 10, groups[n - 1].minute);
        SetReferences(frm, n, groups[n - 1].refT, groups[n - 1].refRh, groups[n - 1].refP);
    }
    // Nothing is saved: the deviations come from the references the edits show.
    ASSERT_EQ(StdParaObj->FStdTG1, 0.0);
    // Group 6's minute holds no sample: what it shows stays.
    SetMoment(frm, 6, 11, 0);
    frm->Groups[5].edtTestTg->setText("old");
    frm->Groups[5].edtPCTg->setText("1.0");

    frm->calcPc->click();
    EXPECT_TRUE(op.texts.isEmpty()) << op.Shown();
    const QColor green(0, 128, 0), red(255, 0, 0);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const Group &g = groups[n - 1];
        const TfastOffsetFrm::TGroup &w = frm->Groups[n - 1];
        // Each logger reading shows with one decimal, in the group's test fields.
        EXPECT_EQ(w.edtTestTg->text(), FormatFloat0_0(g.t));
        EXPECT_EQ(w.edtTestRhg->text(), FormatFloat0_0(g.rh));
        EXPECT_EQ(w.edtTesthPag->text(), FormatFloat0_0(g.p));
        EXPECT_EQ(w.edtPCTg->text(), g.devT);
        EXPECT_EQ(w.edtPCRhg->text(), g.devRh);
        EXPECT_EQ(w.edtPCHPag->text(), g.devP);
        for (const auto &[label, pass] : {std::pair{w.lblTg, g.passT}, {w.lblRhg, g.passRh}, {w.lblphag, g.passP}}) {
            EXPECT_EQ(label->text(), pass ? "pass" : "No_Pass");
            EXPECT_EQ(label->palette().color(QPalette::WindowText), pass ? green : red);
        }
    }
    // Group 6's minute, 11:00, has no sample, so none of its fields is cleared or replaced.
    EXPECT_EQ(frm->Groups[5].edtTestTg->text(), "old");
    EXPECT_EQ(frm->Groups[5].edtPCTg->text(), "1.0");
    EXPECT_EQ(frm->Groups[5].lblTg->text(), "*");
}

TEST_F(FastOffsetTest, DeviationsGoWhenTheirReferencesChange)
{
    WriteSysIni(2052);
    OpenFactoryWindow();
    Operator op;
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    TAnalyRec set;
    set.Model = ModelZR907C;
    set.DeviceName = "Lab1";
    for (int minute : {15, 16}) {
        TAnalyValueRec v;
        v.Time = *EncodeDateTime(2024, 1, 31, 10, minute, 0);
        v.TempC = 24.8;
        v.Humidity = 47.5;
        v.Pressure = 1000.5;
        set.Values.push_back(v);
    }
    set.Count = static_cast<int32_t>(set.Values.size());
    window->AddDownloadedDataSet(set);
    for (int n = 1; n <= 4; ++n) {
        // Groups 1 to 3 share minute 15 and group 4 uses minute 16. The samples are equal, so
        // every group expects the same results.
        SetMoment(frm, n, 10, n == 4 ? 16 : 15);
        SetReferences(frm, n, "25.0", "50.0", "1000.0");
    }
    frm->calcPc->click();
    const auto deviations = [&](int n) {
        const TfastOffsetFrm::TGroup &g = frm->Groups[n - 1];
        return QStringList{g.edtPCTg->text(), g.edtPCRhg->text(), g.edtPCHPag->text(),
                           g.lblTg->text(),   g.lblRhg->text(),   g.lblphag->text()};
    };
    const QStringList computed{"0.2", "2.5", "-0.5", "pass", "No_Pass", "pass"};
    const QStringList none{"", "", "", "*", "*", "*"};
    for (int n = 1; n <= 4; ++n)
        ASSERT_EQ(deviations(n), computed) << n;

    // The same values written otherwise change nothing.
    SetReferences(frm, 4, "25", "50.00", " 1000.0");
    EXPECT_EQ(deviations(4), computed);
    // A reference typed anew, another loaded with a moment of its own: their groups show no
    // deviations and no verdicts until computed again.
    frm->Groups[1].edtStdTG->selectAll();
    QTest::keyClicks(frm->Groups[1].edtStdTG, "25.3");
    EXPECT_EQ(deviations(2), none);
    EXPECT_EQ(frm->Groups[1].edtTestTg->text(), "24.8") << "the logger's reading at that moment stays";
    // The loaded line fills group 1 with a moment on today's date, which has no sample. Its logger
    // reading is cleared as well.
    frm->LoadReferenceLines({"1, 10:20:30, 25.3, 45.6%RH"}); // today: no sample in that minute
    EXPECT_EQ(deviations(1), none);
    EXPECT_EQ(frm->Groups[0].edtTestTg->text(), "") << "a reading of another minute";
    // A reference that is not a number gives no deviations.
    frm->Groups[2].edtStdRHg->setText("4O.0");
    EXPECT_EQ(deviations(3), none);

    frm->calcPc->click();
    EXPECT_EQ(deviations(1), none) << "no sample in the loaded minute";
    // Group 2 now gives 25.3 - 24.8 = 0.5, outside the ±0.4 band.
    EXPECT_EQ(deviations(2), (QStringList{"0.5", "2.5", "-0.5", "No_Pass", "No_Pass", "pass"}));
    // Group 3 still has no deviations, since its humidity reference is still not a number, yet its
    // logger reading is shown.
    EXPECT_EQ(deviations(3), none);
    EXPECT_EQ(frm->Groups[2].edtTestRhg->text(), "47.5");
    EXPECT_EQ(deviations(4), computed);
    EXPECT_TRUE(op.texts.isEmpty()) << op.Shown();
}

TEST_F(FastOffsetTest, LoadingReferenceLines)
{
    WriteSysIni(2052);
    const QString good = QStringLiteral("1, 10:20:30, 25.3, 45.6%RH");
    struct Case
    {
        const char *what;
        QList<QStringList> loads; // empty: the dialog is cancelled
        bool filled, saved;
    };
    // The one good line fills group 1 and is saved. With a second line of three fields, group 1 is
    // filled but nothing is saved. Cancelling, or confirming an empty list, leaves the group as it
    // was.
    for (const Case &c : {Case{"one good line", {{good}}, true, true},
                          Case{"a second line of three fields", {{good, "2, 10:21:30, 25.4"}}, true, false},
                          Case{"cancelled", {}, false, false}, Case{"an empty target list", {{}}, false, false}}) {
        SCOPED_TRACE(c.what);
        // Removed for every case, so the file check reflects only this case's load.
        QFile::remove(ParaIni());
        OpenFactoryWindow();
        Operator op;
        op.loads = c.loads;
        TfastOffsetFrm *frm = OpenCalibration();
        ASSERT_NE(frm, nullptr);
        SetMoment(frm, 1, 8, 0, 0);
        frm->Groups[0].edtStdHpaG->setText("1001.5");
        // Opens the load dialog, which the Operator answers from its queue.
        frm->btn1->click();
        EXPECT_TRUE(op.texts.isEmpty()) << op.Shown();
        const TfastOffsetFrm::TGroup &g = frm->Groups[0];
        const QDateTime moment = g.dtpStdTimeg->dateTime();
        if (c.filled) {
            // A loaded time is placed on today's date, and the group's earlier date is dropped.
            EXPECT_EQ(moment.date(), QDate::currentDate());
            EXPECT_EQ(moment.time(), QTime(10, 20, 30));
            EXPECT_EQ(g.edtStdTG->text(), "25.3");
            EXPECT_EQ(g.edtStdRHg->text(), "45.6");
        } else {
            EXPECT_EQ(moment, QDateTime(QDate(2024, 1, 31), QTime(8, 0, 0), Qt::UTC));
            // An unfilled group keeps what the window opened with: "0.0", since no settings file
            // existed.
            EXPECT_EQ(g.edtStdTG->text(), "0.0");
        }
        EXPECT_EQ(g.edtStdHpaG->text(), "1001.5") << "the pressure is never loaded";
        EXPECT_EQ(QFileInfo::exists(ParaIni()), c.saved);
        if (c.saved) {
            // Rereading the file through a new object confirms what was written, including the
            // pressure typed before loading.
            TStdParaObj reread(PubShareInfo);
            EXPECT_EQ(reread.FStdTG1, 25.3);
            EXPECT_EQ(reread.FStdRhG1, 45.6);
            EXPECT_EQ(reread.FStdhpaG1, 1001.5);
            EXPECT_EQ(DateTimeToQt(reread.FstdTimeG1), QDateTime(QDate::currentDate(), QTime(10, 20, 30), Qt::UTC));
        }
        CloseWindow();
    }
}

TEST_F(FastOffsetTest, OffsetFieldsTakeDigitsSignAndPointOnly)
{
    WriteSysIni(2052);
    OpenFactoryWindow();
    TfastOffsetFrm *frm = OpenCalibration();
    ASSERT_NE(frm, nullptr);
    // Key clicks reach the field only when the window is active.
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));

    QTest::keyClicks(frm->edtPCT, "a1,5 b-.x");
    // Each keystroke is filtered on its own: only digits, the sign and the point are kept, with no
    // check of the number's form while typing.
    EXPECT_EQ(frm->edtPCT->text(), "15-.");
    QTest::keyClick(frm->edtPCT, Qt::Key_Backspace);
    EXPECT_EQ(frm->edtPCT->text(), "15-");
    // Pasted text with another character is refused whole, so "0,3" cannot become "03".
    for (const auto &[pasted, result] : {std::pair{"0,3", ""}, {"x", ""}, {"-1.2", "-1.2"}}) {
        frm->edtPCRH->clear();
        QApplication::clipboard()->setText(pasted);
        frm->edtPCRH->paste();
        EXPECT_EQ(frm->edtPCRH->text(), result) << pasted;
    }
    // The references and bands take any text.
    QTest::keyClicks(frm->Groups[0].edtStdTG, "x,");
    EXPECT_TRUE(frm->Groups[0].edtStdTG->text().endsWith("x,"));

    // Entering a typed deviation shows the range.
    frm->edtPCHPa->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->edtPCHPa->hasFocus(); }, kWaitMs));
    // Focusing an offset field shows its allowed range in the status bar.
    EXPECT_EQ(frm->StatusPanel->text(), U("标准偏移范围:-6 TO +6;保留一位小数"));
}

// --- against the emulated logger -------------------------------------------------------------------

class FastOffsetLinkTest : public FastOffsetTest
{
protected:
    void SetUp() override
    {
        FastOffsetTest::SetUp();
        // Written before each link test opens its window.
        WriteSysIni(2052);
    }

    bool Connect()
    {
        // The link counts as up once the download action becomes enabled.
        window->actConn->trigger();
        return QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, kWaitMs);
    }

    // Presses a button that sends a request and waits for its reply to be handled; false when
    // nothing was sent or no reply was handled.
    bool PressAndWait(QAbstractButton *button)
    {
        // The spy exists before the click, so a reply handled during the click is not missed.
        QSignalSpy handled(window->Driver(), &TExchangeDriver::ReplyHandled);
        button->click();
        return QTest::qWaitFor([&] { return !handled.isEmpty(); }, kWaitMs);
    }

    // The logger's manufacturer offsets, read through "读取厂商偏移数据".
    QStringList ReadBack(TfastOffsetFrm *frm)
    {
        // Cleared first, so stale text cannot pass for a read-back value.
        for (QLineEdit *e : {frm->_edtTOffset, frm->_edtHOffset, frm->_edtPOffset})
            e->clear();
        if (!PressAndWait(frm->Button1))
            return {"no reply"};
        return {frm->_edtTOffset->text(), frm->_edtHOffset->text(), frm->_edtPOffset->text()};
    }
};

TEST_F(FastOffsetLinkTest, OneKeyCalibrationWritesTheChosenOffsets)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "C", "--samples", "10", "--no-pacing"})) << sim.ErrorText().toStdString();
    Operator op;
    OpenFactoryWindow({sim.LinkPath()});
    ASSERT_TRUE(Connect()) << op.Shown();
    ASSERT_TRUE(window->actFastOffSet->isEnabled());
    window->actFastOffSet->trigger();
    auto *frm = qobject_cast<TfastOffsetFrm *>(window->FastOffsetFrm.data());
    ASSERT_NE(frm, nullptr);
    // While linked, the caption is the logger's model.
    EXPECT_EQ(frm->windowTitle(), "ZR907C");

    const QString ok = LangIniObj->offSetOk, range = LangIniObj->offSetValueError;
    // Non-empty expectations ensure a step expecting a message cannot match a step that showed
    // none.
    ASSERT_FALSE(ok.isEmpty());
    ASSERT_FALSE(range.isEmpty());
    struct Step
    {
        const char *what;
        QStringList typed;    // edtPCT, edtPCRH, edtPCHPa
        QStringList words;    // access words typed; none: the box is cancelled
        bool clear;           // BitBtn1 rather than oneKeyoffset
        QStringList messages; // shown, in order
        QStringList offsets;  // read back afterwards
    };
    // The steps run in order against one logger, so each read-back shows the state after all
    // earlier steps. A rejected step leaves the last written offsets. The range is ±6 inclusive,
    // and the access word is accepted in either case. Clearing writes zeros to all three channels.
    const Step steps[] = {
        {"three values", {"1.0", "2.0", "3.0"}, {"vexo"}, false, {ok}, {"1.0", "2.0", "3.0"}},
        {"an empty field keeps its channel (sent as 100)",
         {"0.3", "", "-1.2"},
         {"VEXO"},
         false,
         {ok},
         {"0.3", "2.0", "-1.2"}},
        {"6.1 is out of range", {"6.1", "0", "0"}, {"vexo"}, false, {range}, {"0.3", "2.0", "-1.2"}},
        {"not a number", {"1..5", "0", "0"}, {"vexo"}, false, {range}, {"0.3", "2.0", "-1.2"}},
        {"a sign alone", {"0", "-", "0"}, {"vexo"}, false, {range}, {"0.3", "2.0", "-1.2"}},
        {"the limits themselves", {"6.0", "-6.0", ""}, {"vexo"}, false, {ok}, {"6.0", "-6.0", "-1.2"}},
        {"a wrong access word", {"0.1", "0.1", "0.1"}, {"vexa"}, false, {U("密码错误！")}, {"6.0", "-6.0", "-1.2"}},
        {"the access word cancelled", {"0.1", "0.1", "0.1"}, {}, false, {}, {"6.0", "-6.0", "-1.2"}},
        {"clearing asks no access word", {"0.1", "0.1", "0.1"}, {}, true, {ok}, {"0.0", "0.0", "0.0"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        frm->edtPCT->setText(s.typed[0]);
        frm->edtPCRH->setText(s.typed[1]);
        frm->edtPCHPa->setText(s.typed[2]);
        op.words = s.words;
        op.texts.clear();
        op.wordBoxes = 0;
        // Only steps expecting exactly the success message send a request.
        const bool sends = s.messages == QStringList{ok};
        QSignalSpy handled(window->Driver(), &TExchangeDriver::ReplyHandled);
        (s.clear ? frm->BitBtn1 : frm->oneKeyoffset)->click();
        // A request sent starts the reply timer at once.
        EXPECT_EQ(window->Driver()->tmr1.isActive(), sends);
        if (sends) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !handled.isEmpty(); }, kWaitMs));
        }
        EXPECT_EQ(op.texts, s.messages) << op.Shown();
        // One input box per calibration, even when it is cancelled; none for clearing.
        EXPECT_EQ(op.wordBoxes, s.clear ? 0 : 1);
        // Read back after every step, including steps that sent nothing.
        EXPECT_EQ(ReadBack(frm), s.offsets);
    }
}

TEST_F(FastOffsetLinkTest, AnOperatorCalibratesFromADownload)
{
    TSimProcess sim;
    // Samples at second 17 of each minute, inside the minute that a moment names.
    ASSERT_TRUE(sim.Start(
        {"--model", "B", "--samples", "120", "--interval", "60", "--start", "2024-01-31T09:00:17", "--no-pacing"}))
        << sim.ErrorText().toStdString();
    Operator op;
    OpenFactoryWindow({sim.LinkPath()});
    ASSERT_TRUE(Connect()) << op.Shown();
    window->actFastOffSet->trigger();
    auto *frm = qobject_cast<TfastOffsetFrm *>(window->FastOffsetFrm.data());
    ASSERT_NE(frm, nullptr);
    EXPECT_EQ(frm->windowTitle(), "ZR907B");

    // The window stays usable while the main window downloads.
    window->actDownLoad->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->ChartView && window->ChartView->CurrentDataSet(); }, kWaitMs))
        << op.Shown();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->ActionsSuspended(); }, kWaitMs));
    // A sample from the middle of the downloaded set.
    const TAnalyValueRec sample = window->ChartView->CurrentDataSet()->Values.at(40);

    // The reference reads 0.7 °C above the logger and 1.3 %RH below it at that sample's moment.
    const QDateTime moment = DateTimeToQt(sample.Time);
    frm->Groups[0].dtpStdTimeg->setDateTime(moment);
    // References 0.7 above and 1.3 below the logger give deviations 0.7 and -1.3. The first is
    // outside the ±0.4 temperature band and the second is inside the ±2.4 humidity band.
    SetReferences(frm, 1, FormatFloat0_0(sample.TempC + 0.7), FormatFloat0_0(sample.Humidity - 1.3), "0");
    // Saved first; the calculation still reads the shown references.
    frm->btnPara->click();
    frm->calcPc->click();
    EXPECT_EQ(frm->Groups[0].edtTestTg->text(), FormatFloat0_0(sample.TempC));
    EXPECT_EQ(frm->Groups[0].edtPCTg->text(), "0.7");
    EXPECT_EQ(frm->Groups[0].edtPCRhg->text(), "-1.3");
    EXPECT_EQ(frm->Groups[0].lblTg->text(), "No_Pass");
    EXPECT_EQ(frm->Groups[0].lblRhg->text(), "pass");

    // Group 1's deviations are written, then read back.
    frm->SetRg1ItemIndex(0);
    op.words = {"vexo"};
    ASSERT_TRUE(PressAndWait(frm->oneKeyoffset)) << op.Shown();
    EXPECT_EQ(op.texts, QStringList{LangIniObj->offSetOk});
    // The logger's offsets now equal group 1's deviations.
    EXPECT_EQ(ReadBack(frm), QStringList({"0.7", "-1.3", "0.0"}));

    // A reference changed since: group 1's deviations are gone, and one-key calibration with it,
    // or with group 2 that was never computed, writes nothing.
    frm->Groups[0].edtStdTG->setText(FormatFloat0_0(sample.TempC + 0.2));
    EXPECT_EQ(frm->Groups[0].edtPCTg->text(), "");
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        frm->SetRg1ItemIndex(item);
        op.texts.clear();
        op.words = {"vexo"};
        frm->oneKeyoffset->click();
        // A group without computed deviations only gets this message, and the reply timer stays
        // idle, so no request went out.
        EXPECT_EQ(op.texts, QStringList{U("该组没有计算偏差!")});
        EXPECT_FALSE(window->Driver()->tmr1.isActive());
    }
    EXPECT_EQ(ReadBack(frm), QStringList({"0.7", "-1.3", "0.0"}));
    // Computed again, from the reference as shown, unsaved.
    frm->calcPc->click();
    EXPECT_EQ(frm->Groups[0].edtPCTg->text(), "0.2");
    frm->SetRg1ItemIndex(0);
    op.texts.clear();
    op.words = {"vexo"};
    ASSERT_TRUE(PressAndWait(frm->oneKeyoffset)) << op.Shown();
    EXPECT_EQ(ReadBack(frm), QStringList({"0.2", "-1.3", "0.0"}));

    // Once the link is down the window stays and computes, and its requests send nothing.
    window->actDisConn->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Linked(); }, kWaitMs));
    ASSERT_NE(window->FastOffsetFrm, nullptr);
    op.texts.clear();
    frm->Button1->click();
    frm->BitBtn1->click();
    EXPECT_FALSE(window->Driver()->tmr1.isActive());
    frm->Groups[0].edtPCTg->clear();
    frm->calcPc->click();
    EXPECT_EQ(frm->Groups[0].edtPCTg->text(), "0.2");
    EXPECT_TRUE(op.texts.isEmpty()) << op.Shown();
}

} // namespace
