#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "dialog_window.h"
#include "modules/document/actions/actions_fixture.h"
#include "modules/document/presentation/dialogs/document_sync_overview_dialog.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "support/editor_simulator.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_sync_overview_dialog {

namespace {

using State = DocumentSyncState;
constexpr int kTenant = SyncFixture::kTenant;
constexpr int kWait = 30000;
const QByteArray v1 = "server version 1";
const QDateTime kMorning = QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);

void setModified(const QString& file, const QDateTime& when) {
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(when, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(file));
}

// The overview over the working copies of the actions fixture, shown in a
// window as the documents screen shows it.
struct OverviewFixture {
    ActionsFixture f;
    DialogWindow w; // after f: the window goes first
    QPointer<DocumentSyncOverview> overview;
    bool closed = false;

    // A working copy of a new server document in the given state, its file
    // last changed at when.
    QString copy(const QString& name, State state, const QDateTime& when = kMorning,
                 DocumentModel* made = nullptr) {
        const DocumentModel d = f.seed(name, u"docx"_qs, v1);
        const std::optional<QString> file = f.openCopy(d);
        if (!file)
            qFatal("no copy of %s", qPrintable(name));
        if (state == State::localNewer || state == State::conflict)
            WorkingCopyFixture::write(*file, "edited here: " + name.toUtf8());
        if (state == State::serverNewer || state == State::conflict)
            f.serverEdit(d, "edited on the server");
        setModified(*file, when);
        if (made)
            *made = d;
        return *file;
    }

    // The tenant's drawer tree, built, as on the documents screen.
    void buildTree() {
        DocumentTreeUi& tree = f.scope->read(documentTreeUiProvider, kTenant);
        if (!QTest::qWaitFor([&] { return !tree.state().isLoading() && tree.state().hasValue(); }, kWait))
            qFatal("the tree was not built");
    }

    void open() {
        showDocumentSyncOverviewDialog(w.page, *f.scope, kTenant, [this](Unit) { closed = true; });
        overview = w.window->findChild<DocumentSyncOverview*>();
        if (!overview)
            qFatal("no overview shown");
        settle();
    }

    void settle() {
        if (!QTest::qWaitFor([this] { return !overview->state().isLoading(); }, kWait))
            qFatal("the overview kept loading");
    }

    DocumentSyncOverviewState& state() const { return overview->state(); }
    _DocumentSyncTable* table() const { return overview->content()->table(); }
    QList<QStringList> rows() const { return table()->rowTexts(); }
    QStringList column(int c) const {
        QStringList out;
        for (const QStringList& r : rows())
            out << r[c];
        return out;
    }
    QStringList pills() const {
        QStringList texts;
        for (SummaryPill* p : overview->content()->pills())
            texts << p->text();
        return texts;
    }
    int selectedRow() const { return table()->grid()->selectedSourceRow(); }
    QString selectedTitle() const {
        return state().selectedItem() ? DocumentNameCell::title(*state().selectedItem()) : QString();
    }

    // Clicks the row's cell in the given column, as the user would.
    void clickRow(int row, int column = 2) {
        SuperDataGrid* grid = table()->grid();
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void clickRowByTitle(const QString& title) {
        const int row = int(column(0).indexOf(title));
        QVERIFY2(row >= 0, qPrintable(title));
        clickRow(row);
    }

    // The one open question above the overview.
    AppDialog* question() const {
        for (AppDialog* d : w.dialogs()) {
            if (!d->body()->findChild<DocumentSyncOverview*>() && d->body() != overview)
                return d;
        }
        return nullptr;
    }
    AppDialog* overviewDialog() const {
        for (AppDialog* d : w.dialogs()) {
            if (d->body() == overview)
                return d;
        }
        return nullptr;
    }

    bool buttonsEnabled() const {
        return overview->finishButton()->isEnabled() && overview->openButton()->isEnabled() &&
               overview->revealButton()->isEnabled();
    }
};

} // namespace

class SyncOverviewDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The order of the list, by state rank and then the newest local file;
    // files that cannot be read go last within their state.
    void displayOrder_data() {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QList<int>>("minutes");  // file time after 08:00, -1: no file
        QTest::addColumn<QList<int>>("expected"); // input positions in display order
        const int synced = int(State::synced), local = int(State::localNewer),
                  server = int(State::serverNewer), conflict = int(State::conflict);
        QTest::newRow("by state") << QList<int>{synced, local, server, conflict} << QList<int>{0, 0, 0, 0}
                                  << QList<int>{3, 2, 1, 0};
        QTest::newRow("newest first within a state")
            << QList<int>{local, local, local} << QList<int>{5, 30, 10} << QList<int>{1, 2, 0};
        QTest::newRow("missing file after those with a time")
            << QList<int>{local, local, local} << QList<int>{-1, 5, 30} << QList<int>{2, 1, 0};
        QTest::newRow("state before time")
            << QList<int>{synced, conflict} << QList<int>{60, -1} << QList<int>{1, 0};
    }
    void displayOrder() {
        QFETCH(QList<int>, states);
        QFETCH(QList<int>, minutes);
        QFETCH(QList<int>, expected);
        QTemporaryDir dir;
        QList<DocumentSyncItem> items;
        for (int i = 0; i < states.size(); ++i) {
            DocumentSyncItem item;
            item.documentId = i;
            item.state = State(states[i]);
            item.file = dir.filePath(QStringLiteral("copy%1/file.docx").arg(i));
            if (minutes[i] >= 0) {
                WorkingCopyFixture::write(item.file, "x");
                setModified(item.file, kMorning.addSecs(minutes[i] * 60));
            }
            items.append(item);
        }
        QList<int> order;
        for (const DocumentSyncItem& item : overviewItems(items, {}))
            order.append(int(item.documentId));
        QCOMPARE(order, expected);
    }

    // No copies: counts of zero, the empty text, nothing to act on.
    void noCopies() {
        OverviewFixture o;
        o.open();
        QCOMPARE(o.overview->content()->heading()->text(), u"In Arbeit"_qs);
        QCOMPARE(o.pills(), (QStringList{u"Synchron: 0"_qs, u"Lokal geändert: 0"_qs, u"Server neuer: 0"_qs,
                                         u"Konflikte: 0"_qs}));
        QVERIFY(o.table()->emptyLabel()->isVisible());
        QCOMPARE(o.table()->emptyLabel()->text(), u"Keine Dokumente in Arbeit."_qs);
        QVERIFY(!o.overview->finishButton()->isEnabled());
        QVERIFY(!o.overview->openButton()->isEnabled());
        QVERIFY(!o.overview->revealButton()->isEnabled());
        SyncActionButtons* sync = o.overview->syncButtons();
        QVERIFY(sync->useServerButton()->isVisible() && !sync->useServerButton()->isEnabled());
        QVERIFY(sync->uploadLocalButton()->isVisible() && !sync->uploadLocalButton()->isEnabled());
        QVERIFY(!sync->upToDateButton()->isVisible());
    }

    // The texts follow the user's language.
    void languages_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("texts"); // heading, first pill, empty list, finish, show, upload
        QTest::newRow("de") << AppLanguage::de << QStringList{u"In Arbeit"_qs,
                                                              u"Synchron: 0"_qs,
                                                              u"Keine Dokumente in Arbeit."_qs,
                                                              u"Arbeit beenden"_qs,
                                                              u"Im Explorer zeigen"_qs,
                                                              u"Lokal hochladen"_qs};
        QTest::newRow("en") << AppLanguage::en
                            << QStringList{
                                   u"In progress"_qs, u"Synchronized: 0"_qs,  u"No documents in progress."_qs,
                                   u"Finish work"_qs, u"Show in Explorer"_qs, u"Upload local version"_qs};
        QTest::newRow("fr") << AppLanguage::fr
                            << QStringList{u"En cours"_qs,
                                           u"Synchronisé: 0"_qs,
                                           u"Aucun document en cours."_qs,
                                           u"Terminer le travail"_qs,
                                           u"Afficher dans l’Explorateur"_qs,
                                           u"Téléverser la version locale"_qs};
        QTest::newRow("it") << AppLanguage::it << QStringList{u"In elaborazione"_qs,
                                                              u"Sincronizzato: 0"_qs,
                                                              u"Nessun documento in elaborazione."_qs,
                                                              u"Termina lavoro"_qs,
                                                              u"Mostra in Esplora file"_qs,
                                                              u"Carica versione locale"_qs};
    }
    void languages() {
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, texts);
        OverviewFixture o;
        o.w.ui.scopes.scope().read(appLocaleProvider).set(language);
        o.open();
        QCOMPARE((QStringList{o.overview->content()->heading()->text(), o.pills().first(),
                              o.table()->emptyLabel()->text(), o.overview->finishButton()->text(),
                              o.overview->revealButton()->text(),
                              o.overview->syncButtons()->uploadLocalButton()->text()}),
                 texts);
    }

    // A file beside the copy that holds the version before the draft went
    // up reads "Ältere Version" and is counted under no state.
    void olderVersionCountedUnderNoState() {
        OverviewFixture o;
        const DocumentModel d = o.f.seed(u"Brief"_qs, u"docx"_qs, v1);
        const std::optional<QString> copy = o.f.openCopy(d);
        QVERIFY(copy);
        const SyncFixture::DraftBeside two =
            o.f.draftBeside(o.f.mine(), d, *copy, "Memo", false, "the draft");
        const DocumentSyncResult uploaded = o.f.overview([&](QObject* c, Callback<DocumentSyncResult> done) {
            o.f.workingCopies().syncDocument(o.f.item(two.renamed, two.draft), c, done);
        });
        QCOMPARE(uploaded, DocumentSyncResult::synced);
        o.open();
        QStringList states = o.column(1);
        states.sort();
        QCOMPARE(states, (QStringList{u"Synchron"_qs, u"Ältere Version"_qs}));
        QCOMPARE(o.pills(), (QStringList{u"Synchron: 1"_qs, u"Lokal geändert: 0"_qs, u"Server neuer: 0"_qs,
                                         u"Konflikte: 0"_qs}));
    }

    // Four copies, one per state: the counts, the order, the first row
    // selected and what can be done with it; a synchronised row offers
    // only "Aktuell".
    void fourStates() {
        OverviewFixture o;
        o.copy(u"Synchron"_qs, State::synced);
        o.copy(u"Lokal"_qs, State::localNewer);
        o.copy(u"Server"_qs, State::serverNewer);
        o.copy(u"Konflikt"_qs, State::conflict);
        o.open();
        o.w.keep(u"sync_overview_four_states"_qs);
        QCOMPARE(o.pills(), (QStringList{u"Synchron: 1"_qs, u"Lokal geändert: 1"_qs, u"Server neuer: 1"_qs,
                                         u"Konflikte: 1"_qs}));
        QCOMPARE(o.column(0), (QStringList{u"Konflikt.docx"_qs, u"Server.docx"_qs, u"Lokal.docx"_qs,
                                           u"Synchron.docx"_qs}));
        QCOMPARE(o.column(1),
                 (QStringList{u"Konflikt"_qs, u"Server neuer"_qs, u"Lokal geändert"_qs, u"Synchron"_qs}));
        const QString morning = DocumentSyncOverviewHelpers::formatDate(kMorning, AppLocalizations::german());
        QCOMPARE(o.column(2), QStringList(4, morning));
        QVERIFY(!o.table()->emptyLabel()->isVisible());
        QCOMPARE(o.selectedRow(), 0);
        QVERIFY(o.buttonsEnabled());
        SyncActionButtons* sync = o.overview->syncButtons();
        QVERIFY(sync->useServerButton()->isEnabled() && sync->uploadLocalButton()->isEnabled());
        const QImage shot = o.w.window->grab().toImage();
        QVERIFY(hasColorIn(shot, QRect(QPoint(0, 0), shot.size()),
                           toQColor(DocumentSyncOverviewHelpers::statusColor(
                               State::conflict, BuildContextX::colors(o.overview)))));

        // Clicking the same row again, or its selection box, keeps it.
        o.clickRow(3);
        QCOMPARE(o.selectedTitle(), u"Synchron.docx"_qs);
        o.clickRow(3);
        QCOMPARE(o.selectedRow(), 3);
        QVERIFY(sync->upToDateButton()->isVisible() && !sync->upToDateButton()->isEnabled());
        QVERIFY(!sync->useServerButton()->isVisible() && !sync->uploadLocalButton()->isVisible());
        SuperDataGrid* grid = o.table()->grid();
        QWidget* boxes = grid->verticalHeader()->viewport();
        QTest::mouseClick(
            boxes, Qt::LeftButton, {},
            QPoint(boxes->width() / 2, grid->visualRect(grid->model()->index(1, 0)).center().y()));
        QCOMPARE(o.selectedTitle(), u"Server.docx"_qs);
        QVERIFY(o.buttonsEnabled());
    }

    // Uploading the local version: the same document stays selected and
    // turns synchronised.
    void uploadLocal() {
        OverviewFixture o;
        o.copy(u"Andere"_qs, State::serverNewer, kMorning.addSecs(600));
        DocumentModel d;
        o.copy(u"Angebot"_qs, State::localNewer, kMorning, &d);
        o.open();
        o.clickRowByTitle(u"Angebot.docx"_qs);
        QPushButton* upload = o.overview->syncButtons()->uploadLocalButton();
        QTest::mouseClick(upload, Qt::LeftButton);
        QTRY_VERIFY(o.question());
        QAbstractButton* confirm = buttonOf(o.question(), u"Hochladen"_qs);
        QVERIFY(confirm);
        confirm->click();
        QTRY_COMPARE_WITH_TIMEOUT(o.f.puts(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!o.state().isBusy() && !o.state().isLoading() &&
                                     o.selectedTitle() == u"Angebot.docx"_qs &&
                                     o.state().selectedItem()->state == State::synced,
                                 kWait);
        QCOMPARE(o.f.serverBytes(d), QByteArray("edited here: Angebot"));
        QCOMPARE(o.column(1).at(o.selectedRow()), u"Synchron"_qs);
        QVERIFY(o.overview->syncButtons()->upToDateButton()->isVisible());
        QVERIFY(!o.question());
    }

    // A resolve that fails names the file in the failure dialog.
    void failedResolve() {
        OverviewFixture o;
        DocumentModel d;
        const QString file = o.copy(u"Weg"_qs, State::conflict, kMorning, &d);
        o.open();
        // Gone on the server after the list was built: the server version
        // cannot be fetched.
        QVERIFY(o.f.backEnd.store.withRecords([&](devserver::Records& records) {
            return records.remove(kTenant, devserver::FileTransfers::documentKind, d.id);
        }));
        QTest::mouseClick(o.overview->syncButtons()->useServerButton(), Qt::LeftButton);
        QTRY_VERIFY(o.question());
        buttonOf(o.question(), u"Übernehmen"_qs)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            o.question() && o.question()->titleLabel() &&
                bodyTexts(o.question())
                    .contains(QFileInfo(file).fileName() + u" konnte nicht synchronisiert werden."_qs),
            kWait);
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!o.state().isBusy());
    }

    // Finishing: a synchronised copy goes without a question; any other
    // asks, "Zurück" keeps everything, and confirming removes even a copy
    // edited after the list was first built.
    void finishWork_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("answer"); // "" when nothing is asked
        QTest::addColumn<bool>("removed");
        QTest::newRow("synced") << int(State::synced) << QString() << true;
        QTest::newRow("locally modified, back") << int(State::localNewer) << u"Zurück"_qs << false;
        QTest::newRow("locally modified, confirmed")
            << int(State::localNewer) << u"Trotzdem beenden"_qs << true;
        QTest::newRow("conflict, confirmed") << int(State::conflict) << u"Trotzdem beenden"_qs << true;
    }
    void finishWork() {
        QFETCH(int, state);
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        OverviewFixture o;
        o.copy(u"Bleibt"_qs, State::synced, kMorning.addSecs(-3600));
        const QString file = o.copy(u"Fertig"_qs, State(state), kMorning.addSecs(3600));
        o.open();
        o.clickRowByTitle(u"Fertig.docx"_qs);
        // Edited after the list was built, and shown so: only a confirmed
        // finish removes it.
        if (State(state) != State::synced) {
            WorkingCopyFixture::write(file, "edited after the list");
            QTRY_VERIFY_WITH_TIMEOUT(o.state().selectedItem() &&
                                         o.state().selectedItem()->signature == FileSignature::of(file),
                                     kWait);
        }
        const QList<QStringList> before = o.rows();
        QTest::mouseClick(o.overview->finishButton(), Qt::LeftButton);
        if (answer.isEmpty()) {
            QVERIFY(!o.question());
        } else {
            QTRY_VERIFY(o.question());
            QCOMPARE(o.question()->titleLabel()->text(), u"Arbeit beenden?"_qs);
            buttonOf(o.question(), answer)->click();
        }
        if (removed) {
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFileInfo(file).absolutePath()), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!o.state().isLoading() && o.column(0) == QStringList{u"Bleibt.docx"_qs},
                                     kWait);
            QCOMPARE(o.selectedRow(), 0);
            QCOMPARE(o.selectedTitle(), u"Bleibt.docx"_qs);
        } else {
            QTRY_VERIFY(!o.question());
            QVERIFY(QFileInfo::exists(file));
            QCOMPARE(o.rows(), before);
            QCOMPARE(o.selectedTitle(), u"Fertig.docx"_qs);
        }
        QVERIFY(o.f.notices(AppMessageType::error).isEmpty());
        QVERIFY(!o.state().isBusy());
    }

    // A double click on "Arbeit beenden" finishes once: the second click
    // meets a disabled button and a busy overview.
    void finishOnce() {
        OverviewFixture o;
        const QString file = o.copy(u"Einmal"_qs, State::synced);
        o.open();
        QPushButton* finish = o.overview->finishButton();
        QTest::mouseClick(finish, Qt::LeftButton);
        QVERIFY(o.state().isBusy());
        QVERIFY(!finish->isEnabled() && !o.overview->openButton()->isEnabled() &&
                !o.overview->syncButtons()->upToDateButton()->isEnabled());
        QTest::mouseClick(finish, Qt::LeftButton);
        o.state()._finishWork(CopySignatures{});
        QTRY_VERIFY_WITH_TIMEOUT(!o.state().isBusy() && !o.state().isLoading(), kWait);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(o.table()->emptyLabel()->isVisible());
        QCOMPARE(o.f.notices(AppMessageType::error), QStringList());
    }

    // Labels: the folder path from the drawer tree, "Vorlagen" for a
    // template, the file name and no server time for a copy whose server
    // record is gone. Without a tree the list still shows, unlabelled.
    void namesAndLabels_data() {
        QTest::addColumn<bool>("withTree");
        QTest::newRow("with tree") << true;
        QTest::newRow("without tree") << false;
    }
    void namesAndLabels() {
        QFETCH(bool, withTree);
        OverviewFixture o;
        DocumentModel plain;
        DocumentModel form;
        DocumentModel gone;
        o.copy(u"Protokoll"_qs, State::synced, kMorning.addSecs(300), &plain);
        o.copy(u"Formular"_qs, State::synced, kMorning.addSecs(200), &form);
        const QString goneFile = o.copy(u"Entfernt"_qs, State::synced, kMorning.addSecs(100), &gone);
        o.f.backEnd.store.withRecords([&](devserver::Records& records) {
            auto record = records.get<document::ProtoDocument>(
                kTenant, devserver::FileTransfers::documentKind, form.id);
            record->set_type("template");
            records.put(kTenant, devserver::FileTransfers::documentKind, form.id, wire::pack(*record));
            records.remove(kTenant, devserver::FileTransfers::documentKind, gone.id);
        });
        QString folderPath;
        if (withTree) {
            o.buildTree();
            folderPath = o.f.scope->read(documentTreeUiProvider, kTenant)
                             .tree()
                             ->treeController->getPathByIdMap()
                             .value(plain.folderId);
            QVERIFY(folderPath.contains(u" / "_qs));
        }
        o.open();
        QCOMPARE(o.column(0),
                 (QStringList{u"Protokoll.docx"_qs, u"Formular.docx"_qs, QFileInfo(goneFile).fileName()}));
        const QList<DocumentSyncItem>& items = o.state().items();
        const AppLocalizations& de = AppLocalizations::german();
        QCOMPARE(DocumentNameCell::subtitle(items[0], de),
                 withTree ? std::optional<QString>(folderPath) : std::nullopt);
        QCOMPARE(DocumentNameCell::subtitle(items[1], de), std::optional<QString>(u"Vorlagen"_qs));
        QCOMPARE(DocumentNameCell::subtitle(items[2], de), std::nullopt);
        QCOMPARE(o.column(3).at(2), u"-"_qs);
        QVERIFY(o.column(3).at(0) != u"-"_qs);
        SuperDataGrid* grid = o.table()->grid();
        QCOMPARE(grid->model()->index(1, 0).data(Qt::ToolTipRole).toString(), u"Vorlagen"_qs);
        // The folder line is never larger than the name above it.
        const int nameSize = QFontInfo(grid->font()).pixelSize();
        const int folderSize = QFontInfo(DocumentNameCell::subtitleFont(grid->font())).pixelSize();
        QVERIFY2(folderSize <= nameSize, qPrintable(u"%1 px under %2 px"_qs.arg(folderSize).arg(nameSize)));
    }

    // A change of the sync status while the overview is open (an editor's
    // save uploaded) shows without the progress indicator and keeps the
    // selected document.
    void statusChangeWhileOpen() {
        OverviewFixture o;
        DocumentModel d;
        const QString file = o.copy(u"Bericht"_qs, State::synced, kMorning, &d);
        o.copy(u"Brief"_qs, State::synced, kMorning.addSecs(60));
        o.open();
        o.clickRowByTitle(u"Bericht.docx"_qs);
        bool loadingSeen = false;
        QObject::connect(&o.state(), &DocumentSyncOverviewState::changed, o.overview,
                         [&] { loadingSeen |= o.state().isLoading(); });
        WorkingCopyFixture::write(file, "saved in the editor");
        setModified(file, kMorning.addSecs(3600));
        o.f.scope->read(documentSyncStatusProvider, kTenant).refresh();
        QTRY_VERIFY_WITH_TIMEOUT(o.column(1).contains(u"Lokal geändert"_qs), kWait);
        QCOMPARE(o.column(0), (QStringList{u"Bericht.docx"_qs, u"Brief.docx"_qs}));
        QCOMPARE(o.selectedTitle(), u"Bericht.docx"_qs);
        QCOMPARE(o.selectedRow(), 0);
        QVERIFY(!loadingSeen);
        QVERIFY(!o.overview->progressIndicator()->isVisible());
    }

    // An edit made to a copy while the overview is open (no upload, nobody
    // refreshes anything) shows by itself, in place and in a rename over
    // the copy, as editors save.
    void followsTheStore_data() {
        QTest::addColumn<bool>("viaRename");
        QTest::newRow("in place") << false;
        QTest::newRow("renamed over the copy") << true;
    }
    void followsTheStore() {
        QFETCH(bool, viaRename);
        OverviewFixture o;
        const QString file = o.copy(u"Bericht"_qs, State::synced);
        o.copy(u"Brief"_qs, State::synced, kMorning.addSecs(60));
        o.open();
        QCOMPARE(o.column(1), (QStringList{u"Synchron"_qs, u"Synchron"_qs}));
        EditorSimulator editor(file);
        if (viaRename)
            editor.writeViaRename("saved in the editor");
        else
            editor.writeInPlace("saved in the editor");
        QTRY_COMPARE_WITH_TIMEOUT(o.column(1), (QStringList{u"Lokal geändert"_qs, u"Synchron"_qs}), kWait);
        // And back, written in place into whichever file is the copy now.
        editor.writeInPlace(v1);
        QTRY_COMPARE_WITH_TIMEOUT(o.column(1), (QStringList{u"Synchron"_qs, u"Synchron"_qs}), kWait);
        QVERIFY(!o.overview->progressIndicator()->isVisible());
    }

    // A draft beside the copy that went up (renamed while open, the draft
    // kept under the new name, the editor's later save under the old one
    // uploaded): each file is a row with its own state, never hidden behind
    // the synchronised one, and the draft can be discarded on its own.
    void draftBesideSyncedCopy() {
        OverviewFixture o;
        const QString brief = o.copy(u"Brief"_qs, State::synced);
        const QString memo = QFileInfo(brief).absolutePath() + u"/Memo.docx"_qs;
        WorkingCopyFixture::write(memo, "draft under the new name");
        setModified(memo, kMorning.addSecs(-600));
        o.open();
        o.w.keep(u"sync_overview_draft_beside"_qs);
        QCOMPARE(o.column(0), (QStringList{u"Memo.docx"_qs, u"Brief.docx"_qs}));
        QCOMPARE(o.column(1), (QStringList{u"Lokal geändert"_qs, u"Synchron"_qs}));
        QCOMPARE(o.pills(), (QStringList{u"Synchron: 1"_qs, u"Lokal geändert: 1"_qs, u"Server neuer: 0"_qs,
                                         u"Konflikte: 0"_qs}));
        o.clickRow(1);
        QCOMPARE(o.selectedRow(), 1);
        QCOMPARE(o.state().selectedItem()->file, brief);
        QVERIFY(o.overview->syncButtons()->upToDateButton()->isVisible());
        o.clickRow(0);
        QCOMPARE(o.selectedRow(), 0);
        QCOMPARE(o.state().selectedItem()->file, memo);

        // "Server übernehmen" on the draft, named in the question: the
        // draft goes, the copy stays.
        QTest::mouseClick(o.overview->syncButtons()->useServerButton(), Qt::LeftButton);
        QTRY_VERIFY(o.question());
        QVERIFY(bodyTexts(o.question()).contains(u"Datei: Memo.docx"_qs));
        buttonOf(o.question(), u"Übernehmen"_qs)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!o.state().isBusy() && !o.state().isLoading() && o.rows().size() == 1,
                                 kWait);
        QVERIFY(!QFileInfo::exists(memo));
        QCOMPARE(WorkingCopyFixture::read(brief), v1);
        QCOMPARE(o.column(0), QStringList{u"Brief.docx"_qs});
        QCOMPARE(o.column(1), QStringList{u"Synchron"_qs});
    }

    // "Lokal hochladen" of a draft beside the synchronised copy: the draft
    // has no known base version, so the upload is the conflict's question,
    // naming the draft, its time, the server's version and the rename the
    // upload makes. Only "Meine Version hochladen" sends it.
    void extraFileUploadAsks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("upload") << u"Meine Version hochladen"_qs << true;
        QTest::newRow("keep") << u"Lokal behalten"_qs << false;
        QTest::newRow("cancel") << u"Abbrechen"_qs << false;
    }
    void extraFileUploadAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, uploaded);
        OverviewFixture o;
        DocumentModel d;
        const QString brief = o.copy(u"Brief"_qs, State::synced, kMorning, &d);
        const QString memo = QFileInfo(brief).absolutePath() + u"/Memo.docx"_qs;
        WorkingCopyFixture::write(memo, "draft under the new name");
        setModified(memo, kMorning.addSecs(-600));
        o.open();
        o.clickRowByTitle(u"Memo.docx"_qs);
        QTest::mouseClick(o.overview->syncButtons()->uploadLocalButton(), Qt::LeftButton);
        QTRY_VERIFY(o.question());
        QCOMPARE(o.question()->titleLabel()->text(), u"Dokument wurde geändert"_qs);
        const AppLocalizations& l10n = BuildContextX::l10n(o.question());
        const auto text = [&](const char* name) {
            auto* label = o.question()->body()->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
        QCOMPARE(text("conflictFile"), u"Datei: Memo.docx · "_qs + DocumentSyncOverviewHelpers::formatDate(
                                                                       kMorning.addSecs(-600), l10n));
        QVERIFY2(text("conflictServerVersion").startsWith(u"Server-Version: "_qs),
                 qPrintable(text("conflictServerVersion")));
        QCOMPARE(text("conflictRename"), u"Beim Hochladen wird das Dokument in „Memo“ umbenannt."_qs);
        o.w.keep(u"sync_overview_extra_file_upload_"_qs + QString::fromUtf8(QTest::currentDataTag()));
        buttonOf(o.question(), answer)->click();
        if (uploaded) {
            QTRY_COMPARE_WITH_TIMEOUT(o.f.puts(), 1, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!o.state().isBusy() && !o.state().isLoading(), kWait);
            QCOMPARE(o.f.serverBytes(d), QByteArray("draft under the new name"));
        } else {
            QTRY_VERIFY(!o.question());
            QVERIFY(!o.state().isBusy());
            QCOMPARE(o.f.puts(), 0);
            QCOMPARE(WorkingCopyFixture::read(memo), QByteArray("draft under the new name"));
        }
        QCOMPARE(WorkingCopyFixture::read(brief), v1);
    }

    // A file of another type beside the copy is never uploaded as the
    // document: "Lokal hochladen" of its row says why at once, with no
    // question whose answer could not be carried out and no failure.
    void otherTypeUploadSaysWhyWithoutAsking() {
        OverviewFixture o;
        DocumentModel d;
        const QString copy = o.copy(u"Protokoll"_qs, State::synced, kMorning, &d);
        const QString odt = QFileInfo(copy).absolutePath() + u"/Protokoll.odt"_qs;
        WorkingCopyFixture::write(odt, "saved as odt");
        o.open();
        o.clickRowByTitle(u"Protokoll.odt"_qs);
        QSignalSpy failed(&o.state(), &DocumentSyncOverviewState::syncFailed);
        QTest::mouseClick(o.overview->syncButtons()->uploadLocalButton(), Qt::LeftButton);
        const QString why = u"„Protokoll.odt“ wird nicht hochgeladen: Die Endung .odt passt nicht zum "
                            u"Dokument (.docx). Die Datei bleibt im Ordner der Arbeitskopie."_qs;
        QTRY_VERIFY2_WITH_TIMEOUT(
            o.f.notices(AppMessageType::error).contains(why),
            qPrintable(o.f.notices(AppMessageType::error).join(u" | "_qs) +
                       (o.question() ? u" / asked: "_qs + o.question()->titleLabel()->text() : QString())),
            kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!o.state().isBusy() && !o.state().isLoading(), kWait);
        QVERIFY(!o.question());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(o.f.puts(), 0);
        QCOMPARE(o.f.serverBytes(d), v1);
        QCOMPARE(WorkingCopyFixture::read(odt), QByteArray("saved as odt"));
        QCOMPARE(WorkingCopyFixture::read(copy), v1);
    }

    // "Arbeit beenden" on either row of a draft beside the synchronised
    // copy: the question lists both files, and confirming removes each file
    // still as listed. One saved while the question was open stays, listed
    // as changed, and the user is told which.
    void finishWithDraftBeside_data() {
        QTest::addColumn<QString>("row");   // the row selected: "draft" or "synced"
        QTest::addColumn<QString>("saved"); // saved while asked: "draft", "synced" or nothing
        QTest::newRow("draft's row") << u"draft"_qs << QString();
        QTest::newRow("synchronised row") << u"synced"_qs << QString();
        QTest::newRow("draft's row, draft saved meanwhile") << u"draft"_qs << u"draft"_qs;
        QTest::newRow("draft's row, the other saved meanwhile") << u"draft"_qs << u"synced"_qs;
        QTest::newRow("synchronised row, draft saved meanwhile") << u"synced"_qs << u"draft"_qs;
    }
    void finishWithDraftBeside() {
        QFETCH(QString, row);
        QFETCH(QString, saved);
        OverviewFixture o;
        DocumentModel d;
        const QString brief = o.copy(u"Brief"_qs, State::synced, kMorning, &d);
        const SyncFixture::DraftBeside two =
            o.f.draftBeside(o.f.mine(), d, brief, "Memo", true, "draft under the old name");
        const QString folder = QFileInfo(brief).absolutePath();
        o.open();
        QCOMPARE(o.column(0), (QStringList{u"Brief.docx"_qs, u"Memo.docx"_qs}));
        o.clickRowByTitle(QFileInfo(row == u"draft"_qs ? two.draft : two.synced).fileName());
        QTest::mouseClick(o.overview->finishButton(), Qt::LeftButton);
        QTRY_VERIFY(o.question());
        o.w.keep(u"sync_overview_finish_two_files"_qs);
        QCOMPARE(o.question()->titleLabel()->text(), u"Arbeit beenden?"_qs);
        const QString asked = bodyTexts(o.question()).join(u'\n');
        const QString savedFile = saved == u"draft"_qs    ? two.draft
                                  : saved == u"synced"_qs ? two.synced
                                                          : QString();
        if (!savedFile.isEmpty())
            WorkingCopyFixture::writeDated(savedFile, "saved while asked", 8);
        buttonOf(o.question(), u"Trotzdem beenden"_qs)->click();
        if (savedFile.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!o.state().isLoading() && o.table()->emptyLabel()->isVisible(), kWait);
            QCOMPARE(o.f.notices(AppMessageType::error), QStringList());
        } else {
            const QString name = QFileInfo(savedFile).fileName();
            QTRY_VERIFY_WITH_TIMEOUT(!o.state().isBusy() && !o.state().isLoading(), kWait);
            QCOMPARE(WorkingCopyFixture::copiesIn(folder),
                     (QMap<QString, QByteArray>{{name, "saved while asked"}}));
            QTRY_COMPARE_WITH_TIMEOUT(o.column(0), QStringList{name}, kWait);
            QCOMPARE(o.column(1), QStringList{u"Lokal geändert"_qs});
            QCOMPARE(o.f.notices(AppMessageType::error),
                     QStringList{u"Nicht entfernt, da seit der Rückfrage geändert: "_qs + name});
        }
        QVERIFY(!o.state().isBusy());
        QVERIFY2(asked.contains(u"Brief.docx"_qs) && asked.contains(u"Memo.docx"_qs), qPrintable(asked));
    }

    // "Öffnen" hands the copy to the default application; "Im Explorer
    // zeigen" the folder that holds it to the file manager.
    void openAndReveal() {
        OverviewFixture o;
        const QString file = o.copy(u"Zeigen"_qs, State::synced);
        o.open();
        o.f.opened.clear();
        QCOMPARE(o.overview->revealButton()->text(), u"Im Explorer zeigen"_qs);
        QTest::mouseClick(o.overview->revealButton(), Qt::LeftButton);
        QTRY_COMPARE(o.f.shownFolders, QStringList{QFileInfo(file).absolutePath()});
        QTest::mouseClick(o.overview->openButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(o.f.opened, QStringList{file}, kWait);
    }

    // Closing while an upload is held: nothing arrives late, and the sync
    // status is loaded afresh after the close.
    void closeDuringResolve() {
        OverviewFixture o;
        o.copy(u"Halten"_qs, State::localNewer);
        DocumentSyncStatusNotifier& status = o.f.scope->read(documentSyncStatusProvider, kTenant);
        o.open();
        o.f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, true);
        QTest::mouseClick(o.overview->syncButtons()->uploadLocalButton(), Qt::LeftButton);
        QTRY_VERIFY(o.question());
        buttonOf(o.question(), u"Hochladen"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(o.f.net.rest.heldCount(), 1, kWait);
        QVERIFY(o.state().isBusy());
        QVERIFY(!o.overview->syncButtons()->uploadLocalButton()->isEnabled());
        const int runs = status.runs();
        QVERIFY(!o.closed);
        QTest::keyClick(o.overviewDialog(), Qt::Key_Escape);
        QTRY_VERIFY(o.closed);
        QTRY_VERIFY(!o.overview);
        QCOMPARE(status.runs(), runs + 1);
        o.f.net.rest.setHoldReplies(devserver::FileTransfers::uploadPath, false);
        o.f.net.rest.releaseHeld();
        // The upload ends after the dialog: the data side reloads the status
        // once more, and nothing else happens on screen.
        QTRY_COMPARE_WITH_TIMEOUT(status.runs(), runs + 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(status.state().hasValue(), kWait);
        QCOMPARE(status.state().value().items.first().state, State::synced);
        QVERIFY(o.w.dialogs().isEmpty());
    }
};

ORV_TEST_MAIN(SyncOverviewDialogTest)

} // namespace tst_sync_overview_dialog

#include "tst_sync_overview_dialog.moc"
