// One of several processes writing into one archive at once, for the concurrency test:
// archive_worker LOCATION WORKER COUNT stores COUNT sets of its own and one every worker stores,
// and appends COUNT logger changes. Exit 0 when every write succeeded.
#include "ArchiveTestUtil.h"
#include "uArchiveSetInfo.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 64;
    const QString location = QString::fromLocal8Bit(argv[1]);
    const int worker = atoi(argv[2]);
    const int count = atoi(argv[3]);
    QString error;
    auto archive = TArchive::Open(location, TestActor(), &error);
    if (!archive) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QByteArray logger = "W" + QByteArray::number(worker);
    for (int i = 0; i <= count; ++i) {
        // i == count: the set every worker has, stored at the same moment by all.
        const TAnalyRec set = i < count ? ArchiveTestSet(logger.constData(), 60, 1 + i % 28, worker * 1000 + i)
                                        : ArchiveTestSet("Shared", 60);
        if (!archive->StoreSet(EncodeLogFile(set), DescribeDataSet(set, {}, {}, "import"))) {
            fprintf(stderr, "store: %s\n", qPrintable(archive->Error()));
            return 1;
        }
        if (i == count)
            break;
        TAuditEvent change{QString::fromLatin1(logger),
                           "0000000" + QString::number(worker),
                           "write-info",
                           QJsonObject{{"interval", QJsonObject{{"old", i}, {"new", i + 1}}}},
                           {}};
        if (!archive->Append(change)) {
            fprintf(stderr, "append: %s\n", qPrintable(archive->Error()));
            return 1;
        }
    }
    return 0;
}
