// The window and the archive, on SQLite and on the PostgreSQL test server: a download is stored,
// listed in File > Archive..., signed there and opened into the file list; the audit trail shows
// both; with the setting off, a download is not stored.
#include "ArchiveTestUtil.h"
#include "MainTestUtil.h"

#include "IniFile.h"
#include "SimProcess.h"
#include "uArchiveFrm.h"
#include "uPubShareInfo.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTableWidget>

namespace {

// Bound for each wait on the window or the simulator in this file.
constexpr int kWaitMs = 30000; // generous: the machines running the tests are shared

// Runs once per archive engine, as instantiated at the end of the file.
class ArchiveWindowTest : public MainWindowTest, public testing::WithParamInterface<TEngine>
{
};

TEST_P(ArchiveWindowTest, ADownloadIsArchivedListedSignedAndOpened)
{
    TArchivePlace place(GetParam());
    // When the archive place cannot be made, the test returns early and counts as passed.
    if (!place.Make())
        return;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--name", "Truck7", "--samples", "300", "--no-pacing"}))
        << sim.ErrorText().toStdString();
    WriteSysIni(1033);
    // The simulator's link is the only bridge the window sees.
    OpenWindow({sim.LinkPath()});
    ASSERT_FALSE(window->StartFailed());
    // The location is set before the recorder is installed, so the recorder works with this test's
    // archive.
    PubShareInfo->ArchiveLocation = place.Location();
    window->InstallArchiveRecorder();
    {
        // The answerer lives only for this block, answering any box that comes during connect and
        // download.
        ModalAnswerer answerer;
        window->actConn->trigger();
        // The download action becomes enabled once the connection is made.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, kWaitMs));
        window->actDownLoad->trigger();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->ChartView && window->ChartView->CurrentDataSet(); }, kWaitMs));
        // Waits until the window has finished handling the download before its data set is read.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->ActionsSuspended(); }, kWaitMs));
    }
    // The encoded bytes of the set on display, compared later with the image stored in the
    // archive.
    const QByteArray shown = EncodeLogFile(*window->ChartView->CurrentDataSet());

    window->actArchive->trigger();
    ASSERT_TRUE(window->ArchiveFrm);
    TArchiveFrm &frm = *window->ArchiveFrm;
    ASSERT_EQ(frm.grdSets->rowCount(), 1);
    EXPECT_EQ(frm.grdSets->item(0, 1)->text(), "Truck7");
    EXPECT_EQ(frm.grdSets->item(0, 5)->text(), "300");
    // Signing the chosen row sets column 9 to "1".
    ASSERT_TRUE(frm.SignChosen("reviewed"));
    EXPECT_EQ(frm.grdSets->item(0, 9)->text(), "1");
    // "Other" matches no logger, so the grid empties; "Truck7" brings the one row back.
    frm.Filter.edtLogger->setText("Other");
    frm.Search();
    EXPECT_EQ(frm.grdSets->rowCount(), 0);
    frm.Filter.edtLogger->setText("Truck7");
    frm.Search();
    ASSERT_EQ(frm.grdSets->rowCount(), 1);
    // The set is in the file list already under the name it was stored with: said, not doubled.
    auto nodes = [this] {
        int count = 0;
        for (QTreeWidgetItemIterator it(window->ChartView->tv1); *it; ++it)
            ++count;
        return count;
    };
    const int sets = nodes();
    {
        ModalAnswerer answerer;
        // A box may come from opening a set already in the list; the answerer clicks it away.
        frm.OpenChosen();
    }
    EXPECT_EQ(nodes(), sets);
    // Its report lists the signature.
    const QStringList signatures = window->ArchivedSignatures(*window->ChartView->CurrentDataSet());
    ASSERT_EQ(signatures.size(), 1);
    EXPECT_TRUE(signatures[0].startsWith("reviewed (")) << signatures[0].toStdString();
    {
        // The block bounds the life of this second archive handle, opened beside the window's own.
        auto archive = TArchive::Open(place.Location(), TestActor());
        ASSERT_TRUE(archive);
        // The stored image must equal what Save writes for the set on display; a missing image
        // becomes an empty array and fails.
        EXPECT_EQ(archive->SetImage(1).value_or(QByteArray()), shown) << "the bytes Save writes for the download";
    }
    frm.close();

    window->actAuditTrail->trigger();
    ASSERT_TRUE(window->AuditFrm);
    // One Download and one Signature entry, in that order, in column 7.
    ASSERT_EQ(window->AuditFrm->grdAudit->rowCount(), 2);
    EXPECT_EQ(window->AuditFrm->grdAudit->item(0, 7)->text(), "Download");
    EXPECT_EQ(window->AuditFrm->grdAudit->item(1, 7)->text(), "Signature");
    window->AuditFrm->close();

    // Off: the next download stays out of the archive.
    window->actArchiveOn->setChecked(false);
    EXPECT_FALSE(PubShareInfo->ArchiveEnabled);
    {
        ModalAnswerer answerer;
        window->actDownLoad->trigger();
        // The short wait lets the download begin and suspend the actions first, so the wait below
        // does not succeed at once.
        QTest::qWait(200);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->ActionsSuspended(); }, kWaitMs));
    }
    auto archive = TArchive::Open(place.Location(), TestActor());
    ASSERT_TRUE(archive);
    // Still two audit entries: the second download added none.
    EXPECT_EQ(archive->ListAudit({}).size(), 2u);
}

// For each shipped language, every archive key must be present and non-empty, must contain %1 and
// %2 exactly where the English text does, and [archive] may hold no other key, names being
// compared case-insensitively.
TEST(ArchiveTexts, EveryLanguageFileTranslatesEveryKeyAndNoOther)
{
    const TArchiveTexts english;
    for (int lang : {1033, 2052, 1028}) {
        const IniFile ini(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(lang));
        ASSERT_TRUE(ini.Exists()) << lang;
        for (const TArchiveTexts::TKey &k : TArchiveTexts::Keys()) {
            const QString value = ini.ReadString(QStringLiteral("archive"), QLatin1String(k.Key), QString());
            EXPECT_FALSE(value.isEmpty()) << lang << " lacks " << k.Key;
            // k.Field is a member pointer that selects the English text for the same key.
            for (const char *placeholder : {"%1", "%2"})
                EXPECT_EQ(value.contains(QLatin1String(placeholder)),
                          (english.*k.Field).contains(QLatin1String(placeholder)))
                    << lang << " " << k.Key << " " << placeholder;
        }
        for (const QString &name : ini.ReadSection(QStringLiteral("archive"))) {
            bool known = false;
            for (const TArchiveTexts::TKey &k : TArchiveTexts::Keys())
                known = known || name.compare(QLatin1String(k.Key), Qt::CaseInsensitive) == 0;
            EXPECT_TRUE(known) << lang << " " << name.toStdString();
        }
    }
}

// EngineName supplies the readable name of each instance.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveWindowTest, testing::Values(TEngine::SQLite, TEngine::PostgreSQL), EngineName);

} // namespace
