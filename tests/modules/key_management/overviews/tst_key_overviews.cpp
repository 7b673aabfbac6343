/*
 * Tests the overviews of key sets on two levels. The summary, detail and filter functions are
 * called directly with a small hand-made Tenant, while the widgets are shown in windows and
 * checked by their texts, columns, rows and clicks. For rooms, a Fixture puts a scope over a
 * gateway and a record store, so that a click travels to the store as a command and comes back as
 * changed tiles. Those answers arrive through the event loop, which is why such checks wait with
 * QTRY macros or waitFor. Each test makes its own data, so none depends on another.
 */
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/live/failed_load_retry.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/presentation/form_kit/grid_section_header.h"
#include "modules/key_management/presentation/widgets/key_detail_summary.h"
#include "modules/key_management/presentation/widgets/key_summary_overview.h"
#include "modules/key_management/presentation/widgets/room_assignment_section.h"
#include "modules/key_management/services/key_overview_rows.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/module_permissions.h"
#include "support/open_dialogs.h"
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_overviews {

namespace {

constexpr int kTenant = 1;
// These texts are also what the status filter is made of: it holds the label itself, so the filter
// function needs the same labels to make out which status is meant.
const KeyStatusLabels kLabels{QStringLiteral("Ausgeliehen"), QStringLiteral("Zurückgegeben")};

// The active flag is stored as the number 1 or 0. The fixed schluesselAnzahl of 4 is what the
// detail's chip "Anzahl Schlüssel=4" shows later.
KeyModel key(qint64 id, const QString& number, bool active = true, const QString& description = {}) {
    return KeyModel{.schluesselId = id,
                    .schluesselNummer = number,
                    .schluesselBeschreibung = description,
                    .schluesselActiv = active ? 1 : 0,
                    .schluesselAnzahl = 4};
}

// The parameter keyId fills schluesselId, the set, and leaves the field keyId at its default.
// Small numbers do for the instants, since only their order matters and whether returned is 0,
// which means open.
KeyDistribution distribution(qint64 id, qint64 keyId, qint64 issued, qint64 returned = 0,
                             const QString& firstName = QStringLiteral("Anna")) {
    return KeyDistribution{.schluesselausgabeId = id,
                           .schluesselId = keyId,
                           .schluesselausgabeAusgabe = issued,
                           .schluesselausgabeZurueck = returned,
                           .schluesselausgabeVorname = firstName};
}

QStringList numbers(const QList<KeyModel>& keys) {
    QStringList out;
    for (const KeyModel& k : keys)
        out.append(k.schluesselNummer);
    return out;
}

QStringList headers(const SuperDataGrid* grid) {
    QStringList out;
    for (const GridColumn& c : grid->gridModel()->columns())
        out.append(c.header);
    return out;
}

// Key set 1 "B": two open, one returned; 2 "a": inactive with an open one;
// 3 "A": never handed out; 4 "C": all returned. Distribution 9 names the
// first set only through its keyId (a member key), so it belongs to no set
// shown.
struct Tenant {
    // Sets 2 and 3 have numbers that differ only in case, which pins down both the sort order and
    // a search that ignores case. "keller" occurs in a description only.
    QList<KeyModel> keys{key(1, QStringLiteral("B"), true, QStringLiteral("Tür Nord")),
                         key(2, QStringLiteral("a"), false), key(3, QStringLiteral("A")),
                         key(4, QStringLiteral("C"), true, QStringLiteral("keller"))};
    QList<KeyDistribution> distributions{distribution(11, 1, 1000),
                                         distribution(12, 1, 2000),
                                         distribution(13, 1, 500, 900),
                                         distribution(21, 2, 1000),
                                         distribution(41, 4, 100, 200),
                                         [] {
                                             KeyDistribution d = distribution(9, 99, 100);
                                             d.keyId = 1;
                                             return d;
                                         }()};
};

// A scope over a gateway answered by the devserver's samples, with the
// rooms, buildings and assignments replaced by a small known set.
struct Fixture : RepositoryFixture<> {
    // Members are built from the top down: files takes dir.path(), so dir has to stay above it. On
    // the way out the scope goes first, before files, dir and the base, whose client holds the
    // gateway that the scope's repositories use.
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    AppScope scope;
    qint64 parish = 0, church = 0, hall = 0, office = 0, sacristy = 0;

    // The samples come first, then their addresses, rooms and assignments are replaced by known
    // ones; only after that is the scope wired to the gateway and given its permissions.
    explicit Fixture(int permissionLevel = 2) {
        installEventSample(store, files, {});
        installKeyManagementSample(store, files, {});
        store.withRecords([&](Records& r) {
            for (const char* kind : {"address", "room", "raumschluessel"}) {
                // The ids are gathered before anything is removed, so no record disappears from
                // under the loop that walks them.
                std::vector<qint64> ids;
                for (const auto& [id, record] : r.all(kTenant, kind))
                    ids.push_back(id);
                for (qint64 id : ids)
                    r.remove(kTenant, kind, id);
            }
            parish = address(r, "Pfarrhaus");
            church = address(r, "Kirche");
            hall = room(r, parish, "Saal");
            office = room(r, parish, "Büro");
            sacristy = room(r, church, "Sakristei");
            // Set 77 gets one known room with a remark and one assignment to an id that no room
            // has. The tests count on exactly these two.
            assign(r, 77, hall, "Hinten am Brett");
            assign(r, 77, 99999, "");
        });
        // The lambdas capture this, so a Fixture must stay where it was built. The overrides stand
        // before the first read from the scope, so that whatever this read creates finds the test
        // gateway.
        scope.overrideWith(keyManagementRepositoryProvider, [this](AppScope&) {
            return std::make_unique<KeyManagementRepository>(client.gateway);
        });
        scope.overrideWith(coreRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<CoreRepository>(client.gateway); });
        scope.overrideWith(failedLoadRetryProvider, [this](AppScope& s) {
            return std::make_unique<FailedLoadRetry>(s, client.gateway);
        });
        // Bit 10 alone lets the rooms be read; with 11 the add and remove buttons appear. Level 1
        // therefore grants {10} and level 2 {10, 11}.
        QList<int> bits{10};
        if (permissionLevel >= 2)
            bits.append(11);
        // qFatal ends the run at once. A QVERIFY would only return from the helper and let the
        // test go on with a half-built fixture.
        if (!grantModuleBits(scope.read(actionPermissionsManagerProvider), {{kTenant, bits}}))
            qFatal("permissions did not load");
    }

    static qint64 address(Records& r, const std::string& name) {
        event::ProtoAddress a;
        a.set_tenant_id(kTenant);
        a.set_name(name);
        return r.insert(kTenant, "address", a);
    }
    static qint64 room(Records& r, qint64 adrId, const std::string& name) {
        event::ProtoRoom m;
        m.set_tenant_id(kTenant);
        m.set_adr_id(int(adrId));
        m.set_name(name);
        return r.insert(kTenant, "room", m);
    }
    // The id of an assignment sits in raumschluessel_id, so insert is told the name of that field,
    // which addresses and rooms do without.
    static void assign(Records& r, qint64 keyId, qint64 roomId, const std::string& remark) {
        key_management::ProtoRaumschluessel a;
        a.set_pfarrei_id(kTenant);
        a.set_schluessel_id(int(keyId));
        a.set_raum_id(int(roomId));
        a.set_raumschluessel_bem(remark);
        r.insert(kTenant, "raumschluessel", a, "raumschluessel_id");
    }

    // The rooms of key set 77 in a shown window, once the assignments,
    // rooms and buildings arrived.
    RoomAssignmentSection* showRooms(QWidget& window) {
        // The window owns the section as its parent. The tests declare the window after the
        // fixture, so both are gone before the scope the section was built with.
        window.resize(900, 800);
        auto* section = new RoomAssignmentSection(scope, kTenant, 77, &window);
        section->resize(800, 400);
        window.show();
        // Tiles alone are not enough, as their labels also need the rooms and buildings, which
        // load separately. The 2 stands for the fixture's two assignments; with a third one there,
        // this wait would run out and end the run.
        if (!QTest::qWaitForWindowExposed(&window) || !TestGateway::waitFor([&] {
                return section->tiles().size() == 2 &&
                       scope.read(keyRoomOptionsProvider, kTenant).state().hasValue() &&
                       scope.read(keyBuildingOptionsProvider, kTenant).state().hasValue();
            }))
            qFatal("rooms did not load");
        return section;
    }

    // Returns copies of the room assignment commands recorded so far, in order. The result does
    // not grow, so it has to be fetched again after a further click. Requests without a command
    // are skipped before action() is asked.
    std::vector<communicator::ProtoCommand> roomCommands() const {
        std::vector<communicator::ProtoCommand> out;
        for (const RecordedRequest& r : server.requests()) {
            if (r.command && r.action() == communicator::KEY_COMMAND_RAUMSCHLUESSEL)
                out.push_back(*r.command);
        }
        return out;
    }
};

// UnpackTo fails when the Any holds another message type. Stopping there keeps a test from
// comparing against an empty assignment.
key_management::ProtoRaumschluessel payloadOf(const communicator::ProtoCommand& command) {
    key_management::ProtoRaumschluessel a;
    if (!command.data().UnpackTo(&a))
        qFatal("not a room assignment");
    return a;
}

QStringList tileRooms(const RoomAssignmentSection& section) {
    QStringList out;
    for (RoomAssignmentTile* t : section.tiles())
        out.append(t->roomLabel()->text());
    return out;
}

// Searches the whole tree below the window and gives null when there is no dialog. A closed dialog
// that is not deleted yet is still found, so the tests wait for null before they open the next
// one.
AddRoomAssignmentDialog* openDialog(QWidget* window) {
    return window->findChild<AddRoomAssignmentDialog*>();
}

QPushButton* dialogButton(QWidget* window, const QString& text) {
    return openDialogButton(window, text);
}

// Whether a label shows that glyph of the icon font, 48 px at 30 % of the
// text colour, and the font has the glyph (an unknown name would draw the
// fallback circle).
bool showsIcon(QLabel* label, const QString& name) {
    // The expected glyph is drawn anew in the label's own colours and device pixel ratio; at
    // another ratio the images would differ in size and never be equal.
    const QColor color = toQColor(argbWithOpacity(BuildContextX::colors(label).onSurface, 0.3));
    const qreal ratio = label->devicePixelRatioF();
    const QImage shown = label->pixmap().toImage();
    // Because of the last comparison the name "circle" itself can never pass.
    return !shown.isNull() && shown == materialIconPixmap(name, 48, color, ratio).toImage() &&
           shown != materialIconPixmap(QStringLiteral("circle"), 48, color, ratio).toImage();
}

} // namespace

// Expected texts given as plain literals are turned into QString as UTF-8, so with its umlauts
// this source has to stay encoded that way.
class TestKeyOverviews : public QObject {
    Q_OBJECT

private slots:
    // Counts by mode: only shown sets and, in activeOnly, only open
    // distributions count; a distribution counts for its schluesselId only.
    void summaryCountsByMode() {
        const Tenant t;
        const KeySummaryData active =
            buildKeySummary(t.keys, t.distributions, ActiveDataViewMode::activeOnly);
        // The inactive set "a" is left out, and with it its open distribution 21.
        QCOMPARE(numbers(active.keys), (QStringList{"A", "B", "C"}));
        // The counts run total, open, returned. In activeOnly the returned distribution 13 is not
        // even part of the total, hence {2, 2, 0} and not {3, 2, 1}.
        QCOMPARE(active.countsOf(t.keys[0]), (KeySummaryCounts{2, 2, 0}));
        // "C" stays listed with zeros: the mode hides inactive sets, not those with nothing lent
        // out.
        QCOMPARE(active.countsOf(t.keys[3]), (KeySummaryCounts{0, 0, 0}));
        QCOMPARE(active.overall, (KeySummaryCounts{2, 2, 0}));

        const KeySummaryData all = buildKeySummary(t.keys, t.distributions, ActiveDataViewMode::allData);
        // Capitals sort before small letters, so "a" comes after "C" and not next to "A".
        QCOMPARE(numbers(all.keys), (QStringList{"A", "B", "C", "a"}));
        QCOMPARE(all.countsOf(t.keys[0]), (KeySummaryCounts{3, 2, 1}));
        QCOMPARE(all.countsOf(t.keys[1]), (KeySummaryCounts{1, 1, 0}));
        // The five are 11, 12, 13, 21 and 41, of which 13 and 41 are returned. Distribution 9 is
        // in the list too, but its set 99 is not shown.
        QCOMPARE(all.overall, (KeySummaryCounts{5, 3, 2}));
    }

    void summaryFilter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << QString() << QStringList{} << QStringList{"A", "B", "C", "a"};
        // Each set falls under one of the two labels, so choosing both gives the same as choosing
        // none.
        QTest::newRow("both labels") << QString() << QStringList{"Ausgeliehen", "Zurückgegeben"}
                                     << QStringList{"A", "B", "C", "a"};
        // One open distribution is enough: "B" has a returned one as well and still counts as lent
        // out.
        QTest::newRow("lent out") << QString() << QStringList{"Ausgeliehen"} << QStringList{"B", "a"};
        // A set never handed out counts as returned.
        QTest::newRow("returned") << QString() << QStringList{"Zurückgegeben"} << QStringList{"A", "C"};
        // The descriptions add nothing here, as neither "Tür Nord" nor "keller" contains the
        // letter.
        QTest::newRow("number either case") << QStringLiteral("a") << QStringList{} << QStringList{"A", "a"};
        QTest::newRow("description") << QStringLiteral("keller") << QStringList{} << QStringList{"C"};
        // Both conditions must hold: the search leaves "A" and "a", and of these only "a" has
        // something open.
        QTest::newRow("search and status")
            << QStringLiteral("a") << QStringList{"Ausgeliehen"} << QStringList{"a"};
    }
    void summaryFilter() {
        QFETCH(QString, search);
        QFETCH(QStringList, status);
        QFETCH(QStringList, expected);
        const Tenant t;
        const KeySummaryData all = buildKeySummary(t.keys, t.distributions, ActiveDataViewMode::allData);
        const KeySummaryFilter filter{search, QSet<QString>(status.begin(), status.end())};
        QCOMPARE(numbers(filterKeySummary(all, filter, kLabels)), expected);
    }

    // The overview's columns, line, dimmed rows, grid height and empty texts.
    void summaryScreen() {
        const Tenant t;
        KeySummaryOverview overview;
        overview.resize(900, 900);
        overview.setData(t.keys, t.distributions, ActiveDataViewMode::activeOnly);
        overview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overview));
        QCOMPARE(headers(overview.grid()), (QStringList{"Nummer", "Beschreibung", "Gesamt", "Ausgeliehen"}));
        QCOMPARE(overview.summaryLine()->text(), QStringLiteral("2 aktuell ausgeliehen"));
        // 34 px for the header and 32 px for each of the rows A, B and C, 130 in all.
        QCOMPARE(overview.grid()->height(), 34 + 3 * 32);
        QVERIFY(overview.emptyNotice()->isHidden());
        QCOMPARE(overview.roomNotice()->text(), QStringLiteral("Raumzuweisung noch nicht verfügbar."));

        overview.setData(t.keys, t.distributions, ActiveDataViewMode::allData);
        // Changing the mode changes the columns too, so further down they are looked up by name
        // and not by position.
        QCOMPARE(headers(overview.grid()), (QStringList{"Nummer", "Beschreibung", "Gesamt", "Ausgaben gesamt",
                                                        "Ausgeliehen", "Zurückgegeben"}));
        QCOMPARE(overview.summaryLine()->text(),
                 QStringLiteral("5 Ausgaben insgesamt, 3 ausgeliehen, 2 zurückgegeben"));
        // Rows A, B, C, a: C is fully returned and steps back, A was never
        // handed out and does not.
        const SuperDataGridModel* model = overview.grid()->gridModel();
        QCOMPARE(model->sourceRowData(0).cell("nummer")->opacity.value_or(1.0), 1.0);
        QCOMPARE(model->sourceRowData(2).cell("nummer")->opacity.value_or(1.0), 0.4);
        // "B" has two distributions open, and that number is drawn in the theme's error colour.
        QCOMPARE(model->sourceRowData(1).cell("ausgeliehen")->color,
                 std::optional<Argb>(BuildContextX::colors(&overview).error));
        QCOMPARE(
            model->data(model->index(1, model->columnIndex("zurueckgegeben")), Qt::DisplayRole).toString(),
            QStringLiteral("1"));

        // There are sets, but none matches: the grid gives up its height and is hidden, and the
        // notice stands without an icon. The icon is kept for a list without any sets, as below.
        overview.setSearch(QStringLiteral("nichts"));
        QCOMPARE(overview.grid()->height(), 0);
        QVERIFY(overview.grid()->isHidden());
        QVERIFY(overview.emptyNotice()->isVisible());
        QCOMPARE(overview.emptyNotice()->text(), QStringLiteral("Keine Einträge gefunden."));

        QVERIFY(overview.emptyIcon()->isHidden());

        // The search was set before, yet with no sets at all the text speaks of the missing sets
        // and not of a search without result.
        overview.setData({}, {}, ActiveDataViewMode::allData);
        QCOMPARE(overview.emptyNotice()->text(), QStringLiteral("Noch keine Schlüsselsätze vorhanden."));
        QVERIFY(overview.emptyIcon()->isVisible());
        QVERIFY(showsIcon(overview.emptyIcon(), QStringLiteral("key_off")));
        QVERIFY(overview.roomIcon()->isVisible());
        QVERIFY(showsIcon(overview.roomIcon(), QStringLiteral("meeting_room")));
    }

    void summaryGridHeight() {
        QList<KeyModel> many;
        for (int i = 0; i < 25; ++i)
            many.append(key(i + 1, QString::number(100 + i)));
        KeySummaryOverview overview;
        overview.resize(900, 900);
        overview.setData(many, {}, ActiveDataViewMode::activeOnly);
        overview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overview));
        QCOMPARE(overview.rows().size(), 25);
        // The height stops growing at ten rows, 34 + 10 * 32 = 354, while all 25 stay in rows().
        QCOMPARE(overview.grid()->height(), 354);
        QCOMPARE(KeySummaryOverview::gridHeight(3), 130);
        // Without rows the header's 34 px go as well.
        QCOMPARE(KeySummaryOverview::gridHeight(0), 0);
    }

    // The set's own distributions, open first and newest first; a
    // distribution whose keyId merely equals the set's id is not one.
    void detailRows() {
        const Tenant t;
        const KeyDetailData all = buildKeyDetail(t.keys[0], t.distributions, ActiveDataViewMode::allData);
        QList<qint64> ids;
        for (const KeyDistribution& d : all.distributions)
            ids.append(d.schluesselausgabeId);
        // 12 and 11 are open, issued at 2000 and 1000; 13 is returned and comes last. Distribution
        // 9 is missing, although its keyId is 1.
        QCOMPARE(ids, (QList<qint64>{12, 11, 13}));
        QCOMPARE(all.counts, (KeySummaryCounts{3, 2, 1}));
        QCOMPARE(buildKeyDetail(t.keys[0], t.distributions, ActiveDataViewMode::activeOnly).counts,
                 (KeySummaryCounts{2, 2, 0}));

        // Nameless recipients are one person "Unbekannt", and searching for
        // that word does not find them.
        const QList<KeyDistribution> people{distribution(1, 1, 10, 0, QString()),
                                            distribution(2, 1, 20, 0, QString()),
                                            distribution(3, 1, 30, 0, QStringLiteral("Zora"))};
        const QString unknown = QStringLiteral("Unbekannt");
        QCOMPARE(keyRecipientOptions(people, unknown), (QStringList{"Unbekannt", "Zora"}));
        KeyDetailFilter search;
        search.search = QStringLiteral("unbekannt");
        // The text search looks at the stored names, which are empty here, and not at the word
        // shown in their place.
        QVERIFY(filterKeyDetail(people, search, kLabels, {}, unknown).isEmpty());
        KeyDetailFilter person;
        // The person filter, on the other hand, works with the shown word and finds both nameless
        // distributions.
        person.persons = {unknown};
        QCOMPARE(filterKeyDetail(people, person, kLabels, {}, unknown).size(), 2);
    }

    // Chips by mode, the empty text, the person filter and a tap after a sort.
    void detailScreen() {
        Fixture f;
        const Tenant t;
        // The callback writes here by reference, so this is declared before the widget and
        // outlives it.
        std::optional<KeyDistribution> tapped;
        KeyDetailSummary detail(f.scope, kTenant, [&](const KeyDistribution& d) { tapped = d; });
        detail.resize(1000, 900);
        detail.setData(t.keys[0], t.distributions, ActiveDataViewMode::activeOnly);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        QCOMPARE(detail.titleLabel()->text(), QStringLiteral("Schlüssel – B"));
        auto chips = [&] {
            QStringList out;
            for (const auto& [label, value] : detail.chips())
                out.append(label + "=" + value->text());
            return out;
        };
        // The 4 comes from the set's schluesselAnzahl, the 2 counts its open distributions. Total
        // and returned get their chips in allData only.
        QCOMPARE(chips(), (QStringList{"Anzahl Schlüssel=4", "Ausgeliehen=2"}));
        QVERIFY(detail.history());
        // Both open distributions are Anna's: one person, no person filter.
        QCOMPARE(detail.history()->personOptions(), QStringList{"Anna"});

        // The only distribution of set "C" is returned and left out in activeOnly. The history is
        // then gone, history() gives null, and the notice takes its place.
        detail.setData(t.keys[3], t.distributions, ActiveDataViewMode::activeOnly);
        QVERIFY(!detail.history());
        QCOMPARE(detail.emptyNotice()->text(),
                 QStringLiteral("Keine aktiven Ausgaben für diesen Schlüssel."));
        QVERIFY(detail.emptyIcon()->isVisible());
        QVERIFY(showsIcon(detail.emptyIcon(), QStringLiteral("key_off")));

        // Two more for set 1: 14 is open and the newest, 15 is returned and nameless. That makes
        // 11 to 15, five in all, with 14, 12 and 11 open and 13 and 15 returned.
        QList<KeyDistribution> list = t.distributions;
        list.append(distribution(14, 1, 3000, 0, QStringLiteral("Zora")));
        list.append(distribution(15, 1, 50, 60, QString()));
        detail.setData(t.keys[0], list, ActiveDataViewMode::allData);
        QCOMPARE(chips(), (QStringList{"Anzahl Schlüssel=4", "Ausgaben gesamt=5", "Ausgeliehen=3",
                                       "Zurückgegeben=2"}));
        // Fetched again after setData, since the call before had left no history at all.
        KeyDetailDistributionsSection* history = detail.history();
        QVERIFY(history);
        QCOMPARE(history->personOptions(), (QStringList{"Anna", "Unbekannt", "Zora"}));
        history->header()->openFilterMenu();
        QTRY_VERIFY(history->header()->filterMenu());
        QCOMPARE(history->header()->filterMenu()->chips(1).size(), 3);

        // Newest open first: Zora (14) leads the source rows; sorted by
        // name the first row shown is an Anna row further down.
        SuperDataGrid* grid = history->grid();
        QVERIFY(headers(grid).contains("Rückgabe"));
        const int nameColumn = grid->gridModel()->columnIndex("name");
        grid->gridModel()->sortBy(nameColumn, GridSortOrder::ascending);
        // From here on shown rows and source rows differ. Which of the rows with the same name
        // comes first does not matter, so the source row is asked for and only has to be other
        // than 0.
        const int shownFirstSource = grid->gridModel()->sourceRow(0);
        QVERIFY(shownFirstSource != 0);
        // Item views take mouse clicks on their viewport, and visualRect answers in the viewport's
        // coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, nameColumn)).center());
        QTRY_VERIFY(tapped.has_value());
        // rows() keeps the source order. A tap that used the shown row as an index would report
        // row 0, distribution 14, instead of the one clicked.
        QCOMPARE(tapped->schluesselausgabeId, history->rows()[shownFirstSource].schluesselausgabeId);
        QCOMPARE(tapped->empfaengerName(), QStringLiteral("Anna"));
        QCOMPARE(grid->selectedSourceRow(), shownFirstSource);
    }

    // The history in a pane as narrow as beside the drawer and the cards:
    // every header whole (the grid scrolls sideways instead) and every
    // row shown.
    void detailColumnsKeepTheirHeaders_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("beside drawer and cards") << 560;
    }
    void detailColumnsKeepTheirHeaders() {
        QFETCH(int, width);
        Fixture f;
        const Tenant t;
        KeyDetailSummary detail(f.scope, kTenant, [](const KeyDistribution&) {});
        detail.resize(width, 900);
        detail.setData(t.keys[0], t.distributions, ActiveDataViewMode::allData);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        SuperDataGrid* grid = detail.history()->grid();
        const QFontMetrics header(grid->horizontalHeader()->font());
        const QList<GridColumn> columns = grid->gridModel()->columns();
        // Each header text is measured in the header's own font, with 16 px added. The text is
        // printed on failure, so the log tells which column was too narrow.
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY2(grid->columnWidth(c) >= header.horizontalAdvance(columns[c].header) + 16,
                     qPrintable(columns[c].header));
        const int rows = grid->model()->rowCount();
        QVERIFY(rows > 0);
        // Three distributions need 3 * 32 = 96 px. The viewport is measured and not the grid,
        // because a horizontal scroll bar takes its height from the viewport and could hide the
        // last row.
        QTRY_VERIFY(grid->viewport()->height() >= rows * 32);
        keepScreenshot(detail.grab().toImage(), QStringLiteral("key-detail-%1.png").arg(width));
    }

    // Tiles with buildings, the unknown room still removable, and a remove
    // reaching the gateway.
    void roomTiles() {
        Fixture f;
        QWidget window;
        RoomAssignmentSection* section = f.showRooms(window);
        // No loaded room has the id 99999, so its tile shows a general text and no building; the
        // remark label is missing because that remark is empty.
        QCOMPARE(tileRooms(*section), (QStringList{"Saal", "Unbekannter Raum"}));
        QVERIFY(section->tiles()[0]->buildingLabel());
        QCOMPARE(section->tiles()[0]->buildingLabel()->text(), QStringLiteral("Pfarrhaus"));
        QCOMPARE(section->tiles()[0]->remarkLabel()->text(), QStringLiteral("Hinten am Brett"));
        QVERIFY(!section->tiles()[1]->buildingLabel());
        QVERIFY(!section->tiles()[1]->remarkLabel());

        // The tile may be gone once the removal is through, so no pointer to it is kept and
        // tiles() is asked again.
        section->tiles()[1]->removeButton()->click();
        QTRY_COMPARE(section->tiles().size(), 1);
        const auto commands = f.roomCommands();
        QCOMPARE(commands.size(), size_t(1));
        QCOMPARE(commands[0].operation(), communicator::CRUD_DELETE);
        // Both assignments belong to set 77, so only the room id shows that the clicked one was
        // sent and not the first.
        QCOMPARE(payloadOf(commands[0]).raum_id(), 99999);
    }

    // The dialog: only the chosen building's free rooms, the room cleared
    // with the building, no save without a room, cancel sends nothing.
    void roomDialog() {
        Fixture f;
        QWidget window;
        RoomAssignmentSection* section = f.showRooms(window);

        section->addButton()->click();
        QTRY_VERIFY(openDialog(&window));
        AddRoomAssignmentDialog* dialog = openDialog(&window);
        QCOMPARE(dialog->buildingBox()->count(), 2);
        // Without a building there are no rooms to offer, so the second box stays disabled until
        // one is chosen.
        QVERIFY(!dialog->roomBox()->isEnabled());
        dialog->selectBuilding(f.parish);
        QCOMPARE(dialog->roomBox()->count(), 1); // the hall is assigned already
        QCOMPARE(dialog->roomBox()->itemText(0), QStringLiteral("Büro"));
        dialog->selectRoom(f.office);
        QCOMPARE(dialog->roomBox()->currentIndex(), 0);
        dialog->selectBuilding(f.church);
        QCOMPARE(dialog->roomBox()->objectName(), QStringLiteral("room_%1").arg(f.church));
        // The index was 0 before, and the church has an entry 0 as well. Only -1 shows that the
        // choice was cleared and did not slip over to "Sakristei".
        QCOMPARE(dialog->roomBox()->currentIndex(), -1);
        QCOMPARE(dialog->roomBox()->itemText(0), QStringLiteral("Sakristei"));

        dialogButton(&window, "Speichern")->click();
        QVERIFY(openDialog(&window));
        QVERIFY(dialog->roomError()->isVisible());
        QCOMPARE(dialog->roomError()->text(), QStringLiteral("Bitte auswählen"));
        // Nothing was recorded, so the missing room is caught in the dialog before a request goes
        // out.
        QVERIFY(f.roomCommands().empty());

        dialog->selectRoom(f.sacristy);
        // The outer blanks are there to be trimmed: the command below carries "Schlüsselbrett".
        dialog->remarkEdit()->setPlainText(QStringLiteral("  Schlüsselbrett  "));
        dialogButton(&window, "Speichern")->click();
        // The third tile appears only after the add went through, so the commands read next
        // already contain it.
        QTRY_COMPARE(section->tiles().size(), 3);
        const auto commands = f.roomCommands();
        QCOMPARE(commands.size(), size_t(1));
        QCOMPARE(commands[0].operation(), communicator::CRUD_ADD);
        const auto sent = payloadOf(commands[0]);
        QCOMPARE(sent.raumschluessel_id(), 0);
        QCOMPARE(sent.raum_id(), int(f.sacristy));
        QCOMPARE(sent.schluessel_id(), 77);
        QCOMPARE(sent.raumschluessel_bem(), std::string("Schlüsselbrett"));
        QCOMPARE(tileRooms(*section).last(), QStringLiteral("Sakristei"));

        // The first dialog has to be gone before the next is opened, or findChild could return the
        // old one.
        QTRY_VERIFY(!openDialog(&window));
        section->addButton()->click();
        QTRY_VERIFY(openDialog(&window));
        dialogButton(&window, "Abbrechen")->click();
        QTRY_VERIFY(!openDialog(&window));
        QCOMPARE(f.roomCommands().size(), size_t(1));
        QCOMPARE(section->tiles().size(), 3);
    }

    // A refused remove is reported and the list stays.
    void roomRemoveRefused() {
        Fixture f;
        // Registered after the fixture installed the samples, so that this handler answers in
        // place of theirs. The refusal comes as an error envelope inside an answer, not as a
        // failed gRPC call.
        f.store.onCommand(communicator::KEY_COMMAND_RAUMSCHLUESSEL, [](Records&, const StoreCall&) {
            return StoreAnswer{Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Raum gesperrt"), {}};
        });
        QWidget window;
        RoomAssignmentSection* section = f.showRooms(window);
        section->tiles()[0]->removeButton()->click();
        const AppMessageBus& bus = f.scope.read(appMessageBusProvider);
        QTRY_COMPARE(bus.state().size(), 1);
        QVERIFY2(bus.state()[0].text.startsWith(QStringLiteral("Fehler beim Löschen: ")),
                 qPrintable(bus.state()[0].text));
        // The server's own text has to be part of the message; what else stands after the fixed
        // beginning is left open.
        QVERIFY(bus.state()[0].text.contains(QStringLiteral("Raum gesperrt")));
        QCOMPARE(tileRooms(*section), (QStringList{"Saal", "Unbekannter Raum"}));
    }

    // Rooms that did not load say why (no answer, no answer in time, the
    // server's refusal) and come back with "Erneut versuchen".
    void roomsThatFailedToLoadSayWhyAndComeBack_data() {
        QTest::addColumn<Reply>("failure");
        QTest::addColumn<QString>("text");
        // For a failed call the message has its own German wording, chosen by the status code. The
        // text is compared as a whole, so the English gRPC detail must not show up in it.
        QTest::newRow("server out of reach")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral("Räume konnten nicht geladen werden. Der Server ist nicht erreichbar.");
        QTest::newRow("no answer in time")
            << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded")
            << QStringLiteral(
                   "Räume konnten nicht geladen werden. Der Server hat nicht rechtzeitig geantwortet.");
        // Here the server did answer, so its own text follows the common beginning.
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Zugriff")
            << QStringLiteral("Räume konnten nicht geladen werden. Kein Zugriff");
    }
    void roomsThatFailedToLoadSayWhyAndComeBack() {
        QFETCH(Reply, failure);
        QFETCH(QString, text);
        Fixture f;
        // The handler holds its own copy of the shared pointer, so the flag lives as long as the
        // handler does. It is atomic, so the test can flip it even while a request is being
        // answered on another thread.
        auto failing = std::make_shared<std::atomic<bool>>(true);
        // While the flag is set this query fails. Afterwards the handler has to do the normal work
        // itself and stream the tenant's assignments of the requested set, because it stands in
        // front of the sample's answer.
        f.store.onQueryStream(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL,
                              [failing, failure](Records& r, const StoreCall& call) {
                                  if (*failing)
                                      return StoreAnswer{failure, {}};
                                  std::vector<communicator::ProtoQuery> items;
                                  for (const auto& [id, record] : r.all(call.tenantId, "raumschluessel")) {
                                      key_management::ProtoRaumschluessel a;
                                      if (record.UnpackTo(&a) && a.schluessel_id() == call.query->get_id())
                                          *items.emplace_back().mutable_data() = record;
                                  }
                                  return StoreAnswer{Reply::stream(std::move(items)), {}};
                              });
        // showRooms is of no use here: it waits for two tiles and ends the run when they do not
        // come.
        QWidget window;
        window.resize(900, 800);
        auto* section = new RoomAssignmentSection(f.scope, kTenant, 77, &window);
        section->resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<FailedLoadView> failed;
        // QTRY_VERIFY evaluates its expression repeatedly, so the view is looked up anew until it
        // exists and is visible. The QPointer turns null should the view be deleted.
        QTRY_VERIFY((failed = section->findChild<FailedLoadView*>()) && failed->isVisible());
        QCOMPARE(failed->text(), text);
        QPushButton* retry = failed->retryButton();
        QCOMPARE(retry->text(), QStringLiteral("Erneut versuchen"));
        QVERIFY(section->tiles().isEmpty());

        *failing = false;
        // The flag is cleared before the click; the other way round the retry could meet the
        // failure again.
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(tileRooms(*section), (QStringList{"Saal", "Unbekannter Raum"}));
        // A load that succeeds also has to clear the failure text, not only bring the tiles.
        QCOMPARE(section->loadState()->failureText(), QString());
    }

    // Read permission only: no add and no remove buttons.
    void roomsReadOnly() {
        Fixture f(1);
        QWidget window;
        // Both tiles still appear, as showRooms waits for them; reading is not affected. The
        // buttons are not created at all, so their accessors give null and callers have to check.
        RoomAssignmentSection* section = f.showRooms(window);
        QVERIFY(!section->addButton());
        for (RoomAssignmentTile* tile : section->tiles())
            QVERIFY(!tile->removeButton());
    }
};

// Widgets are shown here, so the GUILESS form of this macro would not do.
ORV_TEST_MAIN(TestKeyOverviews)

} // namespace tst_key_overviews

#include "tst_key_overviews.moc"
