/*
 * Checks the result list shown inside a module: its header and placeholder, taps, selection,
 * dragging, context menu, keyboard focus and its cost with many rows. Each test fills a Params
 * value, and Host adds tap recorders and puts the view into a shown window. Later changes copy
 * view->params(), alter a few fields and hand the copy back through setParams, so the recorders
 * stay connected. Rows are painted by a delegate and have no widgets, which is why the tests find
 * them by key through rowRect and click on the viewport.
 */
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_context_menu.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_inside_result_view {

namespace {

// The first name is fixed and the key follows the id, so two calls with the same id and different
// last names give separate entries for the same row.
ResultEntry person(int id, const QString& last) {
    PersonSummaryModel p;
    p.id = id;
    p.firstName = QStringLiteral("Anna");
    p.lastName = last;
    return ResultPersonModel::fromModel(p);
}

// Ids run from 1, not 0: persons(3)[1] is "Anna Muster 2" with id 2. A count of 0 gives an empty
// list.
QList<ResultEntry> persons(int count) {
    QList<ResultEntry> hits;
    hits.reserve(count);
    for (int i = 1; i <= count; ++i)
        hits.append(person(i, QStringLiteral("Muster %1").arg(i)));
    return hits;
}

// A module's menu with one entry everywhere; it keeps what it was asked for.
struct RecordingMenu : SuperContextMenuDataSource<int, ResultEntry> {
    // Mutable because actionsForContext is const yet has to note each call. An entry without a
    // value stands for a request made on empty space.
    mutable QList<std::optional<ResultEntry>> asked;
    QList<SuperContextMenuAction<int>>
    actionsForContext(const std::optional<ResultEntry>& item) const override {
        // Noted before the actions are returned, so the list also shows how often the menu was
        // asked, not only for what.
        asked.append(item);
        return {{.value = 1, .label = QStringLiteral("Öffnen")}};
    }
    // The tests close the menu without choosing an entry, so there is nothing to do here.
    void onActionSelected(const std::optional<ResultEntry>&, const int&) override {}
};

// Holds the window and the recorded taps for one test. The callbacks capture this, so a Host must
// stay where it was built and must not be copied or moved.
struct Host {
    ResettableProviderScope root;
    UiContext ui{root, UiContext::Options{true, Brightness::light}};
    // Declared after root and ui, so it is destroyed before them and takes the view with it while
    // the theme context still exists.
    QWidget window;
    QList<ResultEntry> taps;
    QList<ResultEntry> doubleTaps;
    InsideResultView* view;

    // Overwrites onTap and onDoubleTap in the given params before they are moved into the view;
    // handlers set by a test would be lost.
    explicit Host(InsideResultView::Params params) {
        params.onTap = [this](const ResultEntry& e) { taps.append(e); };
        params.onDoubleTap = [this](const ResultEntry& e) { doubleTaps.append(e); };
        view = new InsideResultView(std::move(params), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // The width of 480 matters to the drag test: it makes the rows wider than the 420 limit of
        // the drag picture.
        window.resize(480, 600);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("not shown");
    }

    // In the viewport's coordinates, which is why the clicks go to viewport() and not to the view
    // or the list. The key must belong to a row that is already laid out.
    QPoint centreOf(const QString& key) const { return view->rowRect(key).center(); }
    QWidget* viewport() const { return view->list()->viewport(); }
};

// A hidden placeholder counts as none, so an empty result means the user sees no placeholder. A
// missing label gives an empty string in its place, which keeps title and message at fixed
// positions.
QStringList placeholderTexts(const InsideResultView& view) {
    const EmptySelectionPlaceholder* p = view.placeholder();
    if (!p || !p->isVisibleTo(&view))
        return {};
    return {p->titleLabel() ? p->titleLabel()->text() : QString(),
            p->messageLabel() ? p->messageLabel()->text() : QString()};
}

// Samples one pixel near the left edge at mid height, where the row shows its background and no
// picture or text. Comparing it between rows therefore tells the tint apart from the content.
QColor paddingColour(const Host& host, const QString& key) {
    const QRect row = host.view->rowRect(key);
    return host.viewport()->grab().toImage().pixelColor(row.left() + 4, row.center().y());
}

} // namespace

class TestInsideResultView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Node types are passed as int, since int needs no metatype declaration for the table. An
    // empty emptyTitle means that the test leaves the field unset.
    void headerAndPlaceholderFollowTheList_data() {
        QTest::addColumn<bool>("searchMode");
        QTest::addColumn<QString>("headerTitle");
        QTest::addColumn<int>("nodeType");
        QTest::addColumn<QString>("emptyTitle");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("texts");
        const auto folder = int(ResultNodeType::folder);
        // With no title of its own the header falls back to "Ordner"; the other rows with a title
        // show it unchanged as long as search mode is off.
        QTest::newRow("folder without title")
            << false << "" << folder << ""
            << "Ordner"
            << QStringList{"Dieser Ordner ist leer",
                           "Erstellen Sie ein neues Dokument oder laden Sie eine Datei hoch."};
        QTest::newRow("group") << false << "Chor" << int(ResultNodeType::groupHeader) << ""
                               << "Chor"
                               << QStringList{"Keine Mitglieder", "Diese Gruppe enthält keine Personen."};
        QTest::newRow("group folder")
            << false << "Vereine" << int(ResultNodeType::groupFolder) << ""
            << "Vereine"
            << QStringList{"Keine Mitglieder", "Dieser Ordner enthält keine Gruppen mit Personen."};
        QTest::newRow("root") << false << "Alle" << int(ResultNodeType::groupFolderRoot) << ""
                              << "Alle"
                              << QStringList{"Keine Mitglieder",
                                             "Diese Personen- oder Haushaltsgruppe enthält keine Personen."};
        // The header fallback does not depend on the node type: "Ordner" also appears here, while
        // the placeholder uses its general text.
        QTest::newRow("nothing known")
            << false << "" << int(ResultNodeType::none) << ""
            << "Ordner" << QStringList{"Keine Daten", "Hier gibt es aktuell keine Inhalte."};
        // Search mode wins over both the title "Chor" and the folder type: neither the header nor
        // the placeholder speaks of them.
        QTest::newRow("search") << true << "Chor" << folder << ""
                                << "Suchergebnisse"
                                << QStringList{"Keine Ergebnisse",
                                               "Probieren Sie ein anderes Schlüsselwort aus."};
        // Only the title is replaced; the advice below it stays the same as in the plain search
        // row.
        QTest::newRow("search with own title")
            << true << "Chor" << folder << "Kein passender Dokumentinhalt gefunden."
            << "Suchergebnisse"
            << QStringList{"Kein passender Dokumentinhalt gefunden.",
                           "Probieren Sie ein anderes Schlüsselwort aus."};
    }

    void headerAndPlaceholderFollowTheList() {
        QFETCH(bool, searchMode);
        QFETCH(QString, headerTitle);
        QFETCH(int, nodeType);
        QFETCH(QString, emptyTitle);
        QFETCH(QString, header);
        QFETCH(QStringList, texts);
        InsideResultView::Params params;
        params.state.headerTitle = headerTitle;
        params.state.resultNodeType = ResultNodeType(nodeType);
        // The list's own rows do not count in search mode, and the reverse.
        params.state.results = searchMode ? persons(2) : QList<ResultEntry>{};
        params.searchResults = searchMode ? QList<ResultEntry>{} : persons(2);
        params.isSearchMode = searchMode;
        // Left unset and not set to an empty string, so that the default title applies.
        if (!emptyTitle.isEmpty())
            params.searchEmptyTitle = emptyTitle;
        Host host(std::move(params));
        QCOMPARE(host.view->headerText(), header);
        QCOMPARE(placeholderTexts(*host.view), texts);
        QVERIFY(!host.view->list()->isVisibleTo(host.view));

        // Rows replace the placeholder in the same view.
        InsideResultView::Params next = host.view->params();
        next.state.results = persons(3);
        next.searchResults = persons(3);
        host.view->setParams(next);
        QVERIFY(placeholderTexts(*host.view).isEmpty());
        QVERIFY(host.view->list()->isVisibleTo(host.view));
        QCOMPARE(host.view->model()->rowCount(), 3);
    }

    // Runs selection, taps, drag data, drag picture and dimming on one host. The later steps rely
    // on the selection and on the narrowed window left by the earlier ones.
    void rowsAreTappedSelectedAndDragged() {
        const QList<ResultEntry> hits = persons(3);
        InsideResultView::Params params;
        params.state.results = hits;
        params.draggable = true;
        Host host(std::move(params));
        const QString second = hits[1]->key();
        // Rows have no rectangle until the list is laid out, and a pixel sample or click before
        // that would hit nothing.
        QTRY_VERIFY(!host.view->rowRect(second).isEmpty());

        // The selected key is tinted, the others are not; a tap does not
        // select by itself, the module's state does.
        const QColor plain = paddingColour(host, second);
        QCOMPARE(paddingColour(host, hits[0]->key()), plain);
        InsideResultView::Params selected = host.view->params();
        selected.selectedItem = person(2, QStringLiteral("anders geladen")); // same key, other entry
        host.view->setParams(selected);
        // The selected entry was built separately and has another last name, so a match proves
        // that the view compares keys and not entries.
        QVERIFY(paddingColour(host, second) != plain);
        QCOMPARE(paddingColour(host, hits[0]->key()), plain);
        keepScreenshot(host.window.grab().toImage(), QStringLiteral("result_pane_rows.png"));

        QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, host.centreOf(second));
        // The tap hands over the row's own entry from the list, not the entry set as selectedItem,
        // although both have the same key.
        QCOMPARE(host.taps, QList<ResultEntry>{hits[1]});
        // A double tap: the first tap counts as one, then the double tap.
        const QPoint third = host.centreOf(hits[2]->key());
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, third);
        // Depending on how the double click is delivered, the third row may report more than one
        // tap. The test therefore fixes the number of double taps and looks only at the first and
        // last tap.
        QTest::mouseDClick(host.viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(host.doubleTaps, QList<ResultEntry>{hits[2]});
        QCOMPARE(host.taps.first(), hits[1]);
        QCOMPARE(host.taps.last(), hits[2]);

        // The drag carries the hit; its picture is the row, 220 to 420 px
        // wide, held where it was grabbed, at 85 %.
        const QModelIndex index = host.view->model()->index(1);
        // mimeData() gives the object to its caller, which is normally the drag; here the
        // unique_ptr takes that part.
        std::unique_ptr<QMimeData> data(host.view->model()->mimeData({index}));
        auto* carried = qobject_cast<ResultMimeData*>(data.get());
        QVERIFY(carried);
        QCOMPARE(carried->entry(), hits[1]);
        // The text holds the key, so a drop target that reads only text can still tell which row
        // it was.
        QCOMPARE(carried->text(), second);
        QVERIFY(host.view->model()->flags(index).testFlag(Qt::ItemIsDragEnabled));

        const QRect row = host.view->rowRect(second);
        QPoint hotSpot;
        // A point 30 right of and 7 below the row's corner. The hot spot must come back as the
        // same offset, so the picture does not jump under the pointer.
        const QPoint grab = row.topLeft() + QPoint(30, 7);
        QImage image = host.view->list()->dragImage(index, grab, &hotSpot).toImage();
        // The picture is in device pixels, so dividing by the ratio gives the logical width: on a
        // screen with ratio 2 it would be 840 / 2 = 420.
        QCOMPARE(image.width() / image.devicePixelRatio(), 420.0); // the row is wider
        QCOMPARE(hotSpot, QPoint(30, 7));
        // With 8 bits, 0.85 cannot be stored exactly: 217 / 255 is about 0.851, well inside the
        // tolerance of 0.02.
        QVERIFY(qAbs(image.pixelColor(2, 2).alphaF() - 0.85f) < 0.02f); // 8-bit alpha
        // Now the row is narrower than the lower limit, so the picture must be widened to 220 and
        // not shrink with the row.
        host.window.resize(180, 600);
        QTRY_VERIFY(host.view->rowRect(second).width() < 220);
        image = host.view->list()->dragImage(index, grab, &hotSpot).toImage();
        QCOMPARE(image.width() / image.devicePixelRatio(), 220.0);

        // The row left behind shows dimmed while it is dragged.
        auto* rows = qobject_cast<InsideResultDelegate*>(host.view->list()->itemDelegate());
        QVERIFY(rows);
        const QImage before = host.viewport()->grab(host.view->rowRect(second)).toImage();
        rows->setDraggedKey(second);
        const QImage during = host.viewport()->grab(host.view->rowRect(second)).toImage();
        // An empty key ends the dimming, so the following steps see normal rows again.
        rows->setDraggedKey({});
        QVERIFY(before != during);

        // Without dragging, rows are not draggable.
        InsideResultView::Params still = host.view->params();
        still.draggable = false;
        host.view->setParams(still);
        QVERIFY(!host.view->model()->flags(index).testFlag(Qt::ItemIsDragEnabled));
    }

    void theMenuOpensForTheRowUnderThePointer() {
        const QList<ResultEntry> hits = persons(2);
        // Shared between the test and the view's menu, so the test can read asked while the view
        // uses the same object.
        auto menu = std::make_shared<RecordingMenu>();
        InsideResultView::Params params;
        params.state.results = hits;
        params.contextMenu = ResultContextMenu::over<int>(menu);
        Host host(std::move(params));
        QTRY_VERIFY(!host.view->rowRect(hits[1]->key()).isEmpty());

        // Sends press and release separately, then closes the popups, because an open one could
        // take the next click. The menu must be gone before the lambda returns.
        auto rightClick = [&](QWidget* target, QPoint at) {
            QTest::mousePress(target, Qt::RightButton, {}, at);
            QTest::mouseRelease(target, Qt::RightButton, {}, at);
            for (auto* popup : host.window.findChildren<SuperContextMenuPopup*>())
                popup->close();
            QTRY_VERIFY(host.window.findChildren<SuperContextMenuPopup*>().isEmpty() ||
                        !host.window.findChildren<SuperContextMenuPopup*>().first()->isVisible());
        };
        rightClick(host.viewport(), host.centreOf(hits[1]->key()));
        // Exactly one request for each click: asking on both press and release would give 2 here.
        QCOMPARE(menu->asked.size(), 1);
        QCOMPARE(menu->asked.last(), std::optional<ResultEntry>(hits[1]));
        // Below the last row: the menu of empty space.
        rightClick(host.viewport(), QPoint(20, host.viewport()->height() - 10));
        QCOMPARE(menu->asked.size(), 2);
        QVERIFY(!menu->asked.last().has_value());
        // A primary click is a tap, no menu.
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, host.centreOf(hits[0]->key()));
        // The count is unchanged, so the left click did not ask for any actions.
        QCOMPARE(menu->asked.size(), 2);

        // An empty list: the placeholder opens the menu of empty space.
        InsideResultView::Params empty = host.view->params();
        // Only the rows are cleared; the contextMenu in the copied params stays, so the
        // placeholder has a menu to open.
        empty.state.results = {};
        host.view->setParams(empty);
        QVERIFY(host.view->placeholder());
        QTRY_VERIFY(host.view->placeholder()->isVisible() && !host.view->placeholder()->size().isEmpty());
        // The click goes to the placeholder itself, since the list is not shown when there are no
        // rows.
        rightClick(host.view->placeholder(), host.view->placeholder()->rect().center());
        QCOMPARE(menu->asked.size(), 3);
        QVERIFY(!menu->asked.last().has_value());
    }

    // A module may give a new menu with every state (a tap selects): the
    // list moves to a new page and keeps the keyboard; no other widget of
    // the window, such as a search field, gets it.
    void theListKeepsTheKeyboardWhenItsMenuChanges() {
        const QList<ResultEntry> hits = persons(3);
        InsideResultView::Params params;
        params.state.results = hits;
        params.contextMenu = ResultContextMenu::over<int>(std::make_shared<RecordingMenu>());
        Host host(std::move(params));
        // Gives the focus somewhere else to go: when a focused widget is hidden, Qt may pass the
        // focus to another one in the window, and this field would be a candidate.
        auto* field = new QLineEdit(&host.window);
        qobject_cast<QVBoxLayout*>(host.window.layout())->insertWidget(0, field);
        field->show();
        host.window.activateWindow();
        // A widget reports hasFocus() only in the active window, so without this wait the focus
        // checks would fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        host.view->list()->setFocus();
        QTRY_VERIFY(host.view->list()->hasFocus());

        InsideResultView::Params next = host.view->params();
        next.selectedItem = hits[1];
        // A new menu object, not the one already set, since it is the change of menu that moves
        // the list.
        next.contextMenu = ResultContextMenu::over<int>(std::make_shared<RecordingMenu>());
        host.view->setParams(next);
        // Checked right after setParams with no wait, so the focus must be kept within the call
        // and not come back later.
        QVERIFY(!field->hasFocus());
        QVERIFY(host.view->list()->hasFocus());
        QVERIFY(host.view->list()->isVisible());
    }

    // Compares the number of widgets for 10 and for 40000 rows. Equal numbers mean that memory and
    // layout time do not grow by a widget for each row.
    void aLongListHoldsNoWidgetPerRow() {
        InsideResultView::Params params;
        params.state.results = persons(10);
        Host host(std::move(params));
        // Counts all descendants of the view at the time of the call, including the list's own
        // parts such as its viewport, so only the comparison of two counts has a meaning.
        const auto widgetsWith = [&host] { return host.view->findChildren<QWidget*>().size(); };
        // Lets pending layout work finish first; widgets created late would otherwise be missing
        // from the first count and spoil the comparison.
        QCoreApplication::processEvents();
        const qsizetype few = widgetsWith();
        InsideResultView::Params many = host.view->params();
        many.state.results = persons(40000);
        host.view->setParams(many);
        // Makes the list show rows far from the start, so that widgets created only when a row
        // comes into view would be counted too.
        host.view->list()->scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(host.view->model()->rowCount(), 40000);
        QCOMPARE(widgetsWith(), few);
    }
};

ORV_TEST_MAIN(TestInsideResultView)

} // namespace tst_inside_result_view

#include "tst_inside_result_view.moc"
