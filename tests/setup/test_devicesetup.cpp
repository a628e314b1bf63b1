// The setup dialog on its own, without a logger: captions per language, what its fields let
// in, the status-bar hints and the enabling by model.
#include "MainTestUtil.h"

#include "uDeviceSetup.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

class DeviceSetupTest : public MainWindowTest
{
protected:
    // The dialog as Setup makes it, shown without its modal loop (nothing is linked, so its
    // showing sends nothing).
    void OpenDialog(int lang, int model, const QString &exeName = QStringLiteral("ZR907ABC"))
    {
        // The language is written before the window opens and the model is set before the dialog
        // is made, so the captions and the model-based enabling checked below come from these
        // values.
        WriteSysIni(lang);
        OpenWindow({}, exeName);
        InstallSetupWindows(*window);
        PubShareInfo->DeviceModel = model;
        // The static_cast relies on MakeSetupDialog returning a TDeviceSetupFrm; the dialog is
        // owned here by the unique_ptr.
        dialog.reset(static_cast<TDeviceSetupFrm *>(window->MakeSetupDialog(window.get())));
        dialog->show();
        // A failed exposure is a fatal failure inside a helper, so callers wrap OpenDialog in
        // ASSERT_NO_FATAL_FAILURE to stop the test there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void TearDown() override
    {
        // The dialog is released before the base tear-down closes the window it was made from, the
        // same order each looping test uses before CloseWindow.
        dialog.reset();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<TDeviceSetupFrm> dialog;
};

} // namespace

// Each language gets its own window and dialog, closed at the end of the pass, so the next pass
// reads its freshly written language file.
TEST_F(DeviceSetupTest, CaptionsPerLanguageAndNothingClipped)
{
    struct Case
    {
        int lang;
        // tab3 is the caption of the second tab, index 1 of PageControl1.
        const char *grp1, *tab1, *tab3, *noDelay, *factory, *reset;
    };
    for (const Case &c :
         {Case{LangEnglish, "Configuration", "Device Info", "OffSet", "No Delay", "Factory ReSet", "Reset OffSet"},
          Case{LangSimplifiedChinese, "配置信息", "设备参数", "偏移设置", "无延时", "厂商出厂设置", "恢复默认"},
          Case{LangTraditionalChinese, "配置資訊", "設備參數", "偏移設置", "無延時", "廠商出廠設置", "恢復默認"}}) {
        SCOPED_TRACE(c.lang);
        ASSERT_NO_FATAL_FAILURE(OpenDialog(c.lang, 2, QStringLiteral("ZR907Line")));
        TDeviceSetupFrm &d = *dialog;
        EXPECT_EQ(d.grp1->title(), QString::fromUtf8(c.grp1));
        EXPECT_EQ(d.PageControl1->tabText(0), QString::fromUtf8(c.tab1));
        EXPECT_EQ(d.PageControl1->tabText(1), QString::fromUtf8(c.tab3));
        EXPECT_EQ(d.cbbStartModel->itemText(0), QString::fromUtf8(c.noDelay));
        EXPECT_EQ(d.cbbStartModel->currentIndex(), -1); // nothing picked until a read
        EXPECT_EQ(d.btnFactoryReSet->text(), QString::fromUtf8(c.factory));
        EXPECT_EQ(d._btnresetOffSet->text(), QString::fromUtf8(c.reset));
        // Texts of the language file.
        EXPECT_EQ(d.btnRead->text(), LangIniObj->btnRead);
        EXPECT_EQ(d.btnRead->toolTip(), LangIniObj->btnRead);
        EXPECT_EQ(d.btnWriteoffset->text(), LangIniObj->bthWrite);
        EXPECT_EQ(d.lblCurDateTime->text(), LangIniObj->lblCurDateStr);
        EXPECT_EQ(d._lblCh2Offset->text(), LangIniObj->lblCH2offset);
        // With the ZR907Line name the ID serial row is still expected hidden, whatever its
        // visibility on a hidden page.
        EXPECT_FALSE(d.lblIDSerial->isVisibleTo(&d));
        EXPECT_FALSE(d.edtIDSerial->isVisibleTo(&d));

        // At its own size every caption fits, on both pages.
        for (int page : {0, 1}) {
            d.PageControl1->setCurrentIndex(page);
            // The short wait lets the newly shown page lay out, so widths are read after geometry
            // is set; only visible widgets are checked because the other page's children have no
            // laid-out size.
            QTest::qWait(20);
            for (QLabel *label : d.PageControl1->widget(page)->findChildren<QLabel *>()) {
                if (label->isVisible()) {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                }
            }
            for (QToolButton *button : d.PageControl1->widget(page)->findChildren<QToolButton *>()) {
                if (button->isVisible()) {
                    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                }
            }
            for (QGroupBox *group : d.PageControl1->widget(page)->findChildren<QGroupBox *>()) {
                if (group->isVisible()) {
                    // Group boxes are held to their minimum size hint rather than their size hint,
                    // which is the least they can show their contents in.
                    EXPECT_GE(group->width(), group->minimumSizeHint().width()) << group->title().toStdString();
                }
            }
        }
        // An upper bound on the dialog itself, so fitting every caption does not come from an
        // oversized window.
        EXPECT_LE(d.width(), 1000);
        EXPECT_LE(d.height(), 640);
        dialog.reset();
        CloseWindow();
    }
}

// Typing filters key by key, while a paste holding any refused character is dropped whole: "Lab 1"
// pasted leaves the name empty though typing it gives "Lab1".
TEST_F(DeviceSetupTest, FieldsLetInOnlyTheirCharactersTypedOrPasted)
{
    ASSERT_NO_FATAL_FAILURE(OpenDialog(LangEnglish, 2));
    TDeviceSetupFrm &d = *dialog;
    struct Case
    {
        QLineEdit *edit;
        const char *typed, *afterTyping, *pasted, *afterPaste;
    };
    // Worked rules: the name drops space, "-" and "_", keeps at most 10 characters and refuses
    // "ä"; the interval takes digits only, at most 8; the delay and CH2 low refuse the minus sign;
    // CH1 high and the offsets take one leading minus; "," and "+" are dropped.
    const Case cases[] = {
        {d.edtUserName, "Lab 1-_Z", "Lab1Z", "Lab 1", ""},
        {d.edtUserName, "abcdefghijkl", "abcdefghij", "ab\tc", ""},
        {d.edtUserName, "", "", "Lab2", "Lab2"},
        {d.edtUserName, "", "", "Läb", ""},
        {d.edtLogInterval, "12a3456789", "12345678", "60s", ""},
        {d.edtDelayTimer, "-3.5", "35", "3600", "3600"},
        {d.edtCH1High, "-4x0", "-40", "4 0", ""},
        {d.edtCH2Low, "-20", "20", "-5", ""},
        {d.edtTOffset, "-1,5a.3", "-15.3", "1e3", ""},
        {d._edtHOffset, "+0.5", "0.5", "-0.25", "-0.25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.edit->objectName().toStdString() << " " << c.typed);
        // Cleared before each half, so the typed and the pasted results are checked on their own.
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.afterTyping));
        c.edit->clear();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        c.edit->paste();
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.afterPaste));
    }
}

TEST_F(DeviceSetupTest, EnteringAFieldShowsItsHint)
{
    ASSERT_NO_FATAL_FAILURE(OpenDialog(LangEnglish, 2, QStringLiteral("ZR907Line")));
    TDeviceSetupFrm &d = *dialog;
    // The dialog must be the active window, otherwise setFocus gives no focus-in and the hint is
    // never set.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const QString unchanged = QStringLiteral("<unchanged>");
    struct Case
    {
        QWidget *field;
        QString hint;
    };
    const Case cases[] = {
        {d.edtUserName, LangIniObj->DeviceNameHint},
        {d.edtLogInterval, LangIniObj->logIntervalHint},
        {d.edtDelayTimer, LangIniObj->delayHint},
        {d.edtCH1Low, LangIniObj->tempRang},
        {d.edtCH2High, LangIniObj->humiRang},
        {d.cbbStartModel, QString()},
        {d.edtTOffset, LangIniObj->offSetHint},
        {d._edtTOffset, LangIniObj->offSetHint},
        {d.edtCurH, QString()},
        {d.edtHOffset, unchanged},
        {d._edtPOffset, unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        // The page holding the field is brought to the front, since a widget on a hidden tab
        // cannot take focus.
        d.PageControl1->setCurrentWidget(d.TabSheet1->isAncestorOf(c.field) ? d.TabSheet1 : d.TabSheet3);
        // The sentinel tells a field that sets no hint (left as "<unchanged>") apart from one that
        // clears the status text (cbbStartModel and edtCurH give an empty string).
        d.stat1Panel->setText(unchanged);
        // Focus goes to the dialog first so the field gets a fresh focus-in even when it already
        // held focus.
        d.setFocus();
        // Enabled by hand because a disabled field cannot take focus.
        c.field->setEnabled(true);
        c.field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.field->hasFocus(); }, 2000));
        EXPECT_EQ(d.stat1Panel->text(), c.hint);
    }
}

// Models 1 and 2 enable the humidity fields, only model 2 the pressure offsets, and models 0 and 3
// neither; the temperature fields stay enabled for every model listed.
TEST_F(DeviceSetupTest, EnablingFollowsTheModel)
{
    struct Case
    {
        int model;
        bool humidity, pressure;
    };
    for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}, Case{3, false, false}}) {
        SCOPED_TRACE(c.model);
        ASSERT_NO_FATAL_FAILURE(OpenDialog(LangEnglish, c.model, QStringLiteral("ZR907Line")));
        TDeviceSetupFrm &d = *dialog;
        for (QWidget *w : {d.edtCH2High, d.edtCH2Low, d.edtHOffset, d._edtHOffset})
            EXPECT_EQ(w->isEnabled(), c.humidity) << w->objectName().toStdString();
        for (QWidget *w : {d.edtPOffset, d._edtPOffset})
            EXPECT_EQ(w->isEnabled(), c.pressure) << w->objectName().toStdString();
        for (QWidget *w : {d.edtTOffset, d._edtTOffset, d.edtCH1High, d.edtCH1Low})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        dialog.reset();
        CloseWindow();
    }
}
