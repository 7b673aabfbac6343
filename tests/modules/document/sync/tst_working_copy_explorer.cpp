#include <QtTest>

#include "support/test_main.h"
#include "working_copy_world.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_working_copy_explorer {

class WorkingCopyExplorerTest : public QObject {
    Q_OBJECT

private slots:
    // Random sequences of a user's, a colleague's, the server's steps and
    // restarts of the program on one document's working copies: after every
    // step, every content the user saved is the server's version, a file on
    // disk, or was dropped by an answer to a question that named its file;
    // no colleague's version is overwritten unseen; the record stays .docx.
    // The fixed seeds here; ORV_EXPLORE_SECONDS runs new ones (scripts/explore).
    void nothingSavedIsLost() {
        QStandardPaths::setTestModeEnabled(true);
        const explore::Explorer<WorkingCopyWorld> explorer =
            WorkingCopyWorld::explorer(std::make_shared<ActionsFixture>());
        QList<quint64> seeds;
        for (quint64 seed = 1; seed <= 8; ++seed)
            seeds.append(seed);
        const explore::Summary summary = explorer.explore(seeds, 25);
        qInfo("%d sequences, %lld steps", summary.sequences, summary.steps);
        QStringList broken;
        for (const explore::Outcome& failure : summary.failures)
            broken.append(explorer.report(failure));
        // A failure printed here, shrunk, becomes a row of
        // tst_working_copy_faults' explored sequences.
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    }
};

ORV_TEST_GUILESS_MAIN(WorkingCopyExplorerTest)

} // namespace tst_working_copy_explorer

#include "tst_working_copy_explorer.moc"
