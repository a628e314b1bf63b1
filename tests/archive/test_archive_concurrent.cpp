// Four processes importing sets and recording logger changes into one archive at once keep
// every row and one unbroken chain.
#include "ArchiveTestUtil.h"

#include <QProcess>

namespace {

class ArchiveConcurrent : public testing::TestWithParam<TEngine>
{
};

TEST_P(ArchiveConcurrent, FourWritersKeepEveryRowAndTheChain)
{
    TArchivePlace place(GetParam());
    if (!place.Make())
        return;
    constexpr int Workers = 4, Count = 12;
    // The archive is created by the workers themselves, all at once.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < Workers; ++w) {
        workers.push_back(std::make_unique<QProcess>());
        workers.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        workers.back()->start(ARCHIVE_WORKER, {place.Location(), QString::number(w), QString::number(Count)});
    }
    for (auto &worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
    }
    QString error;
    auto archive = TArchive::Open(place.Location(), TestActor(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_EQ(archive->ListSets({}).size(), size_t(Workers * Count + 1));
    const auto verdict = archive->Verify();
    ASSERT_TRUE(verdict) << archive->Error().toStdString();
    EXPECT_TRUE(verdict->Ok()) << verdict->Problem.toStdString();
    EXPECT_EQ(verdict->AuditRows, Workers * (2 * Count + 1));
    for (int w = 0; w < Workers; ++w)
        EXPECT_EQ(archive->ListAudit({QStringLiteral("W%1").arg(w), {}, {}}).size(), size_t(2 * Count));
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveConcurrent, testing::Values(TEngine::SQLite, TEngine::PostgreSQL), EngineName);

} // namespace
