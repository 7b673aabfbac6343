#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <ctime>
#include <limits>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/chip_selector.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "modules/key_management/presentation/form_kit/grid_section_header.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/form_kit/responsive_form_grid.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_form_widgets {

using Cells = QList<QList<int>>;

namespace {

// Each character becomes one item: it serves as the label, and a capital asks for the full width.
// "abFc" gives four items, the third of them full-width. The line edits start without a parent;
// once in a grid they are found below its fields.
QList<ResponsiveFieldItem> items(const QString& shape) {
    QList<ResponsiveFieldItem> list;
    for (QChar c : shape)
        list << ResponsiveFieldItem{QString(c), new QLineEdit, c.isUpper()};
    return list;
}

// What the owner of a grid header holds: the filter values it hands in and
// gets back, rebuilding the header with fresh options after each change.
struct Owner {
    QWidget window;
    QSet<QString> status;
    // Unset means that no date range is filtered.
    std::optional<GridDateRange> issued;
    QList<QString> searches;
    // The counters tell one report from several that carry the same value, which the stored values
    // alone cannot show.
    int statusReports = 0;
    int rangeReports = 0;
    // Belongs to window as its child, so it is not deleted here.
    GridSectionHeader* header = nullptr;

    // Building the header calls params(), which reads the members above, so they must already have
    // their initial values. Without filters the header offers only the search.
    explicit Owner(bool withFilters = true) {
        window.resize(900, 600);
        header = new GridSectionHeader(params(withFilters), &window);
        header->setGeometry(20, 20, 860, 120);
        window.show();
    }

    // Builds the options from the values held at this moment. The callbacks capture this, so an
    // Owner must not be copied or moved while its header lives.
    GridSectionHeader::Params params(bool withFilters) {
        GridSectionHeader::Params p{.title = QStringLiteral("Schlüsselübersicht"),
                                    .searchHint = QStringLiteral("Schlüssel suchen"),
                                    .onSearchChanged = [this](const QString& text) { searches << text; }};
        if (!withFilters)
            return p;
        p.filters << GridFilterOption{QStringLiteral("Status"),
                                      {QStringLiteral("Offen"), QStringLiteral("Zurückgegeben")},
                                      status,
                                      [this](const QSet<QString>& s) {
                                          ++statusReports;
                                          // Stored before the header gets its new options, because
                                          // params() reads status. The other way round, the menu
                                          // would show the previous choice.
                                          status = s;
                                          // This runs while the header is still reporting the
                                          // click, so the tests also cover new options arriving in
                                          // the middle of a callback.
                                          header->setParams(params(true));
                                      }};
        p.dateFilters << GridDateRangeFilterOption(
            QStringLiteral("Ausgabedatum"),
            [this](const std::optional<GridDateRange>& r) {
                ++rangeReports;
                // Stored first for the same reason as the status. An r without a value clears the
                // range.
                issued = r;
                header->setParams(params(true));
            },
            issued);
        return p;
    }

    // Null while no menu exists, so tests open it with the filter button before they use it.
    FilterMenuContent* menu() const { return header->filterMenu(); }
    // Both conditions count: after closing, the popup is gone and the pointer null, while during
    // date picking it still exists but is hidden.
    bool menuShown() const { return header->filterPopup() && header->filterPopup()->isVisible(); }
    // Searches the window's object tree, so it returns null once the dialog has been destroyed,
    // not merely hidden.
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    SuperMonthCalendar* calendar() const { return window.findChild<SuperMonthCalendar*>(); }
    // Needs an open dialog, as the result of dialog() is used unchecked. An unknown text gives
    // null.
    QAbstractButton* dialogButton(const QString& text) const {
        for (QAbstractButton* b : dialog()->actions()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // Looks only at the first filter, the status. Tests search for a chip again after a click,
    // because each click hands the header new options and nothing here relies on a chip surviving
    // that.
    ChoiceChip* chip(const QString& text) const {
        for (ChoiceChip* c : menu()->chips(0)) {
            if (c->text() == text)
                return c;
        }
        return nullptr;
    }
};

// Clicks the centre of the day's cell. Nothing here turns pages, so the day has to be in the month
// on display.
void clickDay(SuperMonthCalendar& calendar, QDate day) {
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(day).center());
}

// Opens the picker of the first date filter from a closed menu.
void openPicker(Owner& owner) {
    // The button comes first because the range box is part of the menu that this click creates.
    owner.header->filterButton()->click();
    owner.menu()->rangeBox(0)->click();
    // A failing QVERIFY leaves only this helper. The calling test goes on, although the failure is
    // recorded.
    QVERIFY(owner.dialog());
}

// The first click sets the start and the second the end; the range is handed over only with OK.
void pickThirdToFifthOfMarch(Owner& owner) {
    clickDay(*owner.calendar(), QDate(2025, 3, 3));
    clickDay(*owner.calendar(), QDate(2025, 3, 5));
    owner.dialogButton(QStringLiteral("OK"))->click();
}

// A drop-down of the form kit with the distribution form's types of use,
// shown in a window.
struct FormKitDropDown {
    QWidget window;
    // The initialiser uses window, so window has to stay declared above it. The box belongs to the
    // window.
    QComboBox* box = new QComboBox(&window);

    FormKitDropDown() {
        window.resize(420, 260);
        KeyManagementFormFields::applyDecoration(box, KeyManagementFormFields::decoration(box));
        // The pointer test needs three entries: the first is current from the start, the second
        // gets the pointer, and the third shows the resting colour.
        box->addItems(
            {QStringLiteral("Dauerhaft"), QStringLiteral("Befristet"), QStringLiteral("Vertretung")});
        box->setGeometry(20, 20, 300, 36);
        window.show();
    }
};

// The colour most pixels of the rectangle have.
QRgb mostCommonColour(const QImage& image, const QRect& rect) {
    // Counts exact colours. In a patch of text on an even fill the fill wins, since the glyphs
    // cover less area and their smoothed edges are spread over many shades.
    QHash<QRgb, int> counts;
    // The rectangle must lie within the image, because each of its points is read without a check.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    // Returned as it is for an empty rectangle. When two colours are equally frequent, the hash
    // order decides.
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            std::tie(common, most) = std::pair(it.key(), it.value());
    return common;
}

// Adds up the differences of the three channels and ignores alpha: 0 for equal colours, 765
// between black and white.
int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The pixels of the rectangle that stand out from its background as text
// does: at least a third of the way from black to white apart.
int contrastingPixels(const QImage& image, const QRect& rect) {
    // The limit of 255 used below is strict. On white, a grey of 170 differs by 3 * 85 = 255 and
    // does not count, while 169 differs by 258 and does.
    const QRgb background = mostCommonColour(image, rect);
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += distance(image.pixel(x, y), background) > 255 ? 1 : 0;
    return n;
}

// Noon in Zurich on 20 March 2025.
const QDateTime kNow(QDate(2025, 3, 20), QTime(11, 0), Qt::UTC);

} // namespace

class TestKeyFormWidgets : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and also before each data row, so nothing kept in the context carries
    // over. cleanup() follows once the test function has returned and its local widgets are
    // destroyed.
    void init() { m_ui = std::make_unique<UiTestContext>(); }
    void cleanup() { m_ui.reset(); }

    void columnsForWidth_data();
    void columnsForWidth();
    void rows_data();
    void rows();
    void narrowGridStaysWideEnoughAndStacks();
    void lastRowEndsAtTheRightEdge();
    void widthChangesRelayoutAndKeepTheControls();

    void searchReportsNormalisedText();
    void filterButtonOnlyWithFilters();
    void chipsAndResetReachTheOwnerAtOnce();
    void dateRangePickedCancelledAndReopened();
    void answerAfterTheMenuClosedIsDropped();

    void dropDownEntryUnderThePointerReads();
    void dropDownBorderRunsRoundTheField();

private:
    std::unique_ptr<UiTestContext> m_ui;
};

// The limits fit columns of at least 320 px with gaps of 16 px: two need 2 * 320 + 16 = 656, three
// need 3 * 320 + 2 * 16 = 992, and four need 4 * 320 + 3 * 16 = 1328. Each limit is tested at the
// exact value and just below it.
void TestKeyFormWidgets::columnsForWidth_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("just below four") << 1327.9 << 3;
    QTest::newRow("four") << 1328.0 << 4;
    QTest::newRow("three") << 992.0 << 3;
    QTest::newRow("just below three") << 991.9 << 2;
    QTest::newRow("just below two") << 655.9 << 1;
    QTest::newRow("two") << 656.0 << 2;
    QTest::newRow("narrow") << 200.0 << 1;
    // Four is the upper limit. Without one, an endless width would have no usable number of
    // columns.
    QTest::newRow("unbounded") << std::numeric_limits<double>::infinity() << 4;
}

void TestKeyFormWidgets::columnsForWidth() {
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(ResponsiveFormGrid::columnsForWidth(width), columns);
}

// Each inner list is a row of item indices, with -1 for an empty cell; a full-width item makes a
// row with a single cell. The widths 1400, 1000, 700 and 400 stand for four, three, two and one
// columns.
void TestKeyFormWidgets::rows_data() {
    QTest::addColumn<QString>("shape"); // capitals: full-width items
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("alignLastRowEnd");
    QTest::addColumn<Cells>("cells");
    QTest::newRow("five in four") << "abcde" << 1400 << false << Cells{{0, 1, 2, 3}, {4, -1, -1, -1}};
    QTest::newRow("five in four, end aligned")
        << "abcde" << 1400 << true << Cells{{0, 1, 2, 3}, {-1, -1, -1, 4}};
    // A full-width item ends the row before it, so "ab" leaves its third cell empty instead of
    // pulling "c" forward.
    QTest::newRow("full width between") << "abFc" << 1000 << false << Cells{{0, 1, -1}, {2}, {3, -1, -1}};
    // End alignment moves only the last row. The row cut short by the full-width item keeps its
    // gap on the right.
    QTest::newRow("full width between, end aligned")
        << "abFc" << 1000 << true << Cells{{0, 1, -1}, {2}, {-1, -1, 3}};
    QTest::newRow("full width first and last") << "AbcdE" << 700 << false << Cells{{0}, {1, 2}, {3, -1}, {4}};
    // With one column there is nothing to align, and full-width items look like the others.
    QTest::newRow("one column") << "abFc" << 400 << true << Cells{{0}, {1}, {2}, {3}};
}

void TestKeyFormWidgets::rows() {
    QFETCH(QString, shape);
    QFETCH(int, width);
    QFETCH(bool, alignLastRowEnd);
    QFETCH(Cells, cells);
    shape.remove(QLatin1Char(' '));
    ResponsiveFormGrid grid(items(shape), alignLastRowEnd);
    // Sized before it is shown, since the expected rows depend on the width.
    grid.resize(width, 400);
    grid.show();
    QCOMPARE(grid.cells(), cells);
}

void TestKeyFormWidgets::narrowGridStaysWideEnoughAndStacks() {
    QWidget window;
    auto* grid = new ResponsiveFormGrid(items(QStringLiteral("aB")), false, &window);
    grid->resize(200, 300);
    window.show();
    // The resize asked for 200, but the grid does not go below 320, the width of a single column.
    // A narrower parent cuts it off instead of squeezing the fields.
    QCOMPARE(grid->width(), 320);
    QCOMPARE(grid->columns(), 1);
    QVERIFY(grid->isStacked());
    // Every item, full-width or not, shows its label above its control.
    for (int i = 0; i < 2; ++i) {
        QWidget* field = grid->fieldOf(i);
        QVERIFY(field);
        auto* label = field->findChild<QLabel*>();
        // Waits, because the positions inside a field may be settled only when the event loop has
        // run.
        QTRY_VERIFY(label->geometry().bottom() < field->findChild<QLineEdit*>()->geometry().top());
        QCOMPARE(label->x(), 0);
    }
}

void TestKeyFormWidgets::lastRowEndsAtTheRightEdge() {
    ResponsiveFormGrid grid(items(QStringLiteral("abcde")), true);
    grid.resize(1400, 300);
    grid.show();
    // Positions are mapped to the grid because a field sits inside another widget, and its own x()
    // would be relative to that one.
    const auto x = [&grid](int item) { return grid.fieldOf(item)->mapTo(&grid, QPoint(0, 0)).x(); };
    const auto y = [&grid](int item) { return grid.fieldOf(item)->mapTo(&grid, QPoint(0, 0)).y(); };
    // Waits for the layout: the fourth column belongs beyond 1000, and before that the positions
    // mean nothing yet.
    QTRY_VERIFY(x(3) > 1000);
    QTRY_COMPARE(x(4), x(3));
    QVERIFY(y(4) > y(3));
    // Equal columns: the fourth starts three cells and three gaps in.
    const int cell = (1400 - 3 * ResponsiveFormGrid::kColumnGap) / 4;
    // With the 16 px gap implied by the width table, a cell is (1400 - 48) / 4 = 338 wide and the
    // fourth starts at 3 * 354 = 1062. Two pixels are allowed for rounding.
    QVERIFY(std::abs(x(3) - 3 * (cell + ResponsiveFormGrid::kColumnGap)) <= 2);
    // Beside its control, the label takes the 110 px column.
    QCOMPARE(grid.fieldOf(0)->findChild<QLabel*>()->width(), 110);
    keepScreenshot(grid.grab().toImage(), QStringLiteral("key_form_grid.png"));
}

void TestKeyFormWidgets::widthChangesRelayoutAndKeepTheControls() {
    QList<ResponsiveFieldItem> list = items(QStringLiteral("abc"));
    // Turns null if the control is deleted during a relayout. It is checked before edit, a plain
    // pointer, is used again.
    QPointer<QWidget> control = list[2].child;
    auto* edit = qobject_cast<QLineEdit*>(control.data());
    edit->setText(QStringLiteral("bleibt"));
    ResponsiveFormGrid grid(list);
    grid.resize(1400, 300);
    grid.show();
    // Three items still get four columns: the count follows from the width, not from the number of
    // items.
    QCOMPARE(grid.columns(), 4);
    grid.resize(700, 300);
    QCOMPARE(grid.columns(), 2);
    QCOMPARE(grid.cells(), (Cells{{0, 1}, {2, -1}}));
    grid.resize(500, 300);
    QCOMPARE(grid.cells(), (Cells{{0}, {1}, {2}}));
    QVERIFY(control);
    QCOMPARE(edit->text(), QStringLiteral("bleibt"));
    // Qt hides a widget that is given a new parent until it is shown again, so surviving the
    // relayout is not enough; the control must also be visible.
    QTRY_VERIFY(edit->isVisible());
    // Exactly one widget lies between a field and the grid, also after two relayouts. Nesting that
    // grew with each change would fail here.
    QCOMPARE(grid.fieldOf(2)->parentWidget()->parentWidget(), &grid);
}

void TestKeyFormWidgets::searchReportsNormalisedText() {
    Owner owner;
    GridSectionHeader& header = *owner.header;
    QVERIFY(!header.searchField()->isVisible());
    QCOMPARE(header.searchToggle()->toolTip(), QStringLiteral("Suche"));
    header.searchToggle()->click();
    QVERIFY(header.searchField()->isVisible());
    // Focus depends on the window becoming active, which may take a few events.
    QTRY_VERIFY(header.searchField()->lineEdit()->hasFocus());
    QCOMPARE(header.searchToggle()->toolTip(), QStringLiteral("Suche schließen"));
    QCOMPARE(header.searchField()->lineEdit()->placeholderText(), QStringLiteral("Schlüssel suchen"));
    QVERIFY(!header.clearSearchAction()->isVisible());

    QTest::keyClicks(header.searchField()->lineEdit(), QStringLiteral("  ABC "));
    // Each key reports on its own, so only the last report counts. It is trimmed and in lower
    // case, while the field keeps the text as typed, as the check after setParams() shows.
    QCOMPARE(owner.searches.last(), QStringLiteral("abc"));
    QVERIFY(header.clearSearchAction()->isVisible());
    keepScreenshot(owner.window.grab().toImage(), QStringLiteral("key_grid_header_search.png"));

    // The owner rebuilds with fresh options: the search stays.
    header.setParams(owner.params(true));
    QCOMPARE(header.searchField()->text(), QStringLiteral("  ABC "));
    QVERIFY(header.isSearchOpen());

    header.clearSearchAction()->trigger();
    QCOMPARE(owner.searches.last(), QString());
    QVERIFY(!header.clearSearchAction()->isVisible());

    QTest::keyClicks(header.searchField()->lineEdit(), QStringLiteral("Xy"));
    QCOMPARE(owner.searches.last(), QStringLiteral("xy"));
    // Closing a search that holds text must report the empty text exactly once. The count catches
    // a second report, which the last value alone would hide.
    const qsizetype reports = owner.searches.size();
    header.searchToggle()->click();
    QCOMPARE(owner.searches.size(), reports + 1);
    QCOMPARE(owner.searches.last(), QString());
    QVERIFY(!header.searchField()->isVisible());
    QVERIFY(!header.clearSearchAction()->isVisible());
}

void TestKeyFormWidgets::filterButtonOnlyWithFilters() {
    Owner plain(false);
    // isVisibleTo() asks whether the button would show along with the header, so the answer does
    // not depend on the window's state.
    QVERIFY(!plain.header->filterButton()->isVisibleTo(plain.header));
    QVERIFY(plain.header->searchToggle()->isVisibleTo(plain.header));
    Owner filtered(true);
    QVERIFY(filtered.header->filterButton()->isVisibleTo(filtered.header));
    QCOMPARE(filtered.header->filterButton()->toolTip(), QStringLiteral("Filter"));
}

void TestKeyFormWidgets::chipsAndResetReachTheOwnerAtOnce() {
    Owner owner;
    GridSectionHeader& header = *owner.header;
    QVERIFY(!header.hasActiveFilters());
    header.filterButton()->click();
    QVERIFY(owner.menuShown());
    // A popup 300 to 340 wide just below the button.
    const QRect panel = header.filterPopup()->panelGeometry();
    QVERIFY(panel.width() >= GridSectionHeader::kMenuMinWidth &&
            panel.width() <= GridSectionHeader::kMenuMaxWidth);
    // The panel's position is in screen coordinates, so the button's lower edge is mapped to the
    // screen before the two are compared.
    QCOMPARE(panel.top(), header.filterButton()->mapToGlobal(QPoint(0, header.filterButton()->height())).y());
    QVERIFY(!owner.menu()->resetButton()->isEnabled());
    QCOMPARE(owner.menu()->rangeText(0), QStringLiteral("Zeitraum wählen…"));
    QVERIFY(!owner.menu()->rangeClearButton(0)->isVisibleTo(owner.menu()));

    // This click runs the whole loop at once: the chip reports, the owner stores the set and
    // rebuilds the options, and the menu shows them. The checks that follow therefore need no
    // waiting.
    owner.chip(QStringLiteral("Offen"))->click();
    QCOMPARE(owner.status, QSet<QString>{QStringLiteral("Offen")});
    QVERIFY(header.hasActiveFilters());
    QVERIFY(owner.chip(QStringLiteral("Offen"))->isChosen());
    QVERIFY(owner.menu()->resetButton()->isEnabled());
    owner.chip(QStringLiteral("Zurückgegeben"))->click();
    QCOMPARE(owner.status, (QSet<QString>{QStringLiteral("Offen"), QStringLiteral("Zurückgegeben")}));
    // A second click on a chosen chip takes it out of the set again and leaves the other choice
    // alone.
    owner.chip(QStringLiteral("Offen"))->click();
    QCOMPARE(owner.status, QSet<QString>{QStringLiteral("Zurückgegeben")});
    QCOMPARE(owner.statusReports, 3);
    // The menu grew with the chosen chip, which keeps its whole label.
    QCoreApplication::processEvents();
    ChoiceChip* returned = owner.chip(QStringLiteral("Zurückgegeben"));
    QCOMPARE(returned->width(), returned->sizeHint().width());
    // The chip's geometry is relative to its parent, so it is shifted by the parent's position to
    // compare it with the menu's area.
    QVERIFY(owner.menu()->rect().contains(returned->geometry().translated(returned->parentWidget()->pos())));
    keepScreenshot(header.filterPopup()->grab().toImage(), QStringLiteral("key_grid_filter_menu.png"));

    owner.menu()->resetButton()->click();
    QVERIFY(owner.status.isEmpty());
    QVERIFY(!owner.issued);
    QCOMPARE(owner.statusReports, 4);
    // Reset reports once for each filter, including the date range that was never set: three
    // status reports become four, and the range gets its first.
    QCOMPARE(owner.rangeReports, 1);
    QVERIFY(owner.menuShown());
    QVERIFY(!owner.menu()->resetButton()->isEnabled());
    QVERIFY(!owner.chip(QStringLiteral("Zurückgegeben"))->isChosen());
    QVERIFY(!header.hasActiveFilters());

    // Reopening starts from the owner's values.
    owner.chip(QStringLiteral("Offen"))->click();
    owner.menu()->doneButton()->click();
    // The popup must be gone before the button is clicked again, so that the click builds a new
    // menu and its chips come from the owner's values.
    QTRY_VERIFY(!header.filterPopup());
    header.filterButton()->click();
    QVERIFY(owner.chip(QStringLiteral("Offen"))->isChosen());
    QVERIFY(!owner.chip(QStringLiteral("Zurückgegeben"))->isChosen());
}

void TestKeyFormWidgets::dateRangePickedCancelledAndReopened() {
    // Fixes today at 20 March 2025. The days are clicked in the calendar's first view, so with the
    // real date the wrong month could be open.
    ManualClock clock(kNow);
    ScopedAppClock scoped(clock);
    Owner owner;
    openPicker(owner);
    QVERIFY(!owner.menuShown()); // steps aside for the picker
    const QList<QLabel*> texts = owner.dialog()->findChildren<QLabel*>();
    // The dialog must carry the filter's title, so that it is clear which date is being chosen.
    QVERIFY(std::any_of(texts.cbegin(), texts.cend(),
                        [](QLabel* l) { return l->text() == QStringLiteral("Ausgabedatum"); }));
    keepScreenshot(owner.window.grab().toImage(), QStringLiteral("key_grid_range_picker.png"));
    pickThirdToFifthOfMarch(owner);
    QTRY_COMPARE(owner.rangeReports, 1);
    QTRY_VERIFY(!owner.dialog());
    QVERIFY(owner.issued);
    QCOMPARE(owner.issued->start, AppTime::dateTime(2025, 3, 3));
    // The end is the midnight at which 5 March begins; gridDateInRange() is what makes that day
    // count in full.
    QCOMPARE(owner.issued->end, AppTime::dateTime(2025, 3, 5));
    QCOMPARE(owner.issued->start.timeZone(), AppTime::zone());
    QCOMPARE(owner.menu()->rangeText(0), QStringLiteral("03.03.2025 – 05.03.2025"));
    QVERIFY(owner.menuShown());
    QVERIFY(owner.menu()->rangeClearButton(0)->isVisibleTo(owner.menu()));
    QVERIFY(owner.header->hasActiveFilters());

    // Cancel changes nothing; the picker offers the current range.
    owner.menu()->rangeBox(0)->click();
    QVERIFY(owner.calendar());
    QCOMPARE(owner.calendar()->model().rangeStart(), QDate(2025, 3, 3));
    QCOMPARE(owner.calendar()->model().rangeEnd(), std::optional(QDate(2025, 3, 5)));
    owner.dialogButton(QStringLiteral("Abbrechen"))->click();
    QTRY_VERIFY(!owner.dialog());
    QTRY_VERIFY(owner.menuShown());
    // Still one report: a cancelled picker must not even repeat the old range.
    QCOMPARE(owner.rangeReports, 1);
    QCOMPARE(owner.menu()->rangeText(0), QStringLiteral("03.03.2025 – 05.03.2025"));

    // Clearing works straight from the menu, without the picker, and reports a range without a
    // value.
    owner.menu()->rangeClearButton(0)->click();
    QCOMPARE(owner.rangeReports, 2);
    QVERIFY(!owner.issued);
    QCOMPARE(owner.menu()->rangeText(0), QStringLiteral("Zeitraum wählen…"));
}

// Closes the menu while the picker is open, so that the answer arrives when the menu that asked
// for it no longer exists. It must then change nothing at the owner.
void TestKeyFormWidgets::answerAfterTheMenuClosedIsDropped() {
    ManualClock clock(kNow);
    ScopedAppClock scoped(clock);
    Owner owner;
    openPicker(owner);
    owner.header->filterPopup()->close();
    // Waits until the menu is really destroyed. Picking earlier could still reach it, and the case
    // would not be tested.
    QTRY_VERIFY(!owner.header->filterMenu());
    pickThirdToFifthOfMarch(owner);
    QTRY_VERIFY(!owner.dialog());
    QCOMPARE(owner.rangeReports, 0);
    QVERIFY(!owner.issued);
}

// The open list of a form-kit drop-down with the pointer over an entry:
// the entry is marked, and its text stands out from the mark.
void TestKeyFormWidgets::dropDownEntryUnderThePointerReads() {
    FormKitDropDown d;
    // Both the mouse handling and the grabbed picture need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    d.box->showPopup();
    QAbstractItemView* list = d.box->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex entry = list->model()->index(1, 0);
    const QRect entryRect = list->visualRect(entry);
    QTest::mouseMove(list->viewport(), entryRect.center());
    // The list makes the entry under the pointer its current one; waiting for that ensures that
    // the picture below includes the mark.
    QTRY_COMPARE(list->currentIndex().row(), 1);
    QWidget* popup = list->window();
    const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    keepScreenshot(shot, QStringLiteral("key-form-drop-down-open.png"));
    // The picture is in device pixels and the widget positions are in logical ones. At a ratio of
    // 2, an entry at y = 30 starts at row 60 of the picture.
    const qreal ratio = shot.devicePixelRatio();
    const QRect onShot(list->viewport()->mapTo(popup, entryRect.topLeft()) * ratio, entryRect.size() * ratio);
    // Scaling can push the rectangle over the picture's edge, and the colour helpers must not read
    // outside it.
    const QRect marked = onShot.intersected(shot.rect());
    // The entry under the pointer is marked as such, and is not the
    // resting colour of the other entries.
    const QRect other(list->viewport()->mapTo(popup, list->visualRect(list->model()->index(2, 0)).topLeft()) *
                          ratio,
                      entryRect.size() * ratio);
    QVERIFY(mostCommonColour(shot, marked) != mostCommonColour(shot, other.intersected(shot.rect())));
    // The colour check above proves only that there is a mark. This one asks for at least 20
    // pixels that stand out from it, so text in nearly the same colour as the mark fails.
    QVERIFY2(contrastingPixels(shot, marked) >= 20,
             qPrintable(QStringLiteral("%1 text pixels").arg(contrastingPixels(shot, marked))));
    d.box->hidePopup();
}

// The closed field's outline: its right edge, the rounded corners
// included, is the mirror of its left edge, with nothing drawn over it;
// and the arrow still shows.
void TestKeyFormWidgets::dropDownBorderRunsRoundTheField() {
    FormKitDropDown d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    const QImage shot = d.box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    keepScreenshot(shot, QStringLiteral("key-form-drop-down.png"));
    const KeyFieldDecoration decoration = KeyManagementFormFields::decoration(d.box);
    // The left edge is the outline, not the fill.
    QVERIFY(distance(shot.pixel(0, shot.height() / 2), toQColor(decoration.fill).rgb()) > 60);
    // The strip compared on each side is 4 logical pixels wide, rounded up to whole device pixels.
    const int edge = int(std::ceil(4 * shot.devicePixelRatio()));
    QStringList broken;
    // Anti-aliased corners may lie a pixel apart.
    const auto mirrored = [&](int k, int y, QRgb right) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (shot.valid(k + dx, y + dy) && distance(shot.pixel(k + dx, y + dy), right) <= 60)
                    return true;
        return false;
    };
    for (int y = 0; y < shot.height(); ++y) {
        for (int k = 0; k < edge; ++k) {
            // k counts inwards from both sides: in a picture 300 wide, k = 0 compares column 299
            // with column 0, and k = 3 compares 296 with 3.
            const QRgb right = shot.pixel(shot.width() - 1 - k, y);
            if (!mirrored(k, y, right))
                broken << QStringLiteral("(%1, %2) %3")
                              .arg(shot.width() - 1 - k)
                              .arg(y)
                              .arg(QColor(right).name());
        }
    }
    // Lists only the first six places, since a missing edge would break hundreds of them.
    QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 6).join(", ")));
    // The 24 logical pixels just inside the right edge strip. In a picture 300 wide at ratio 1
    // these are columns 272 to 295, so the outline is not mistaken for the arrow.
    const QRect arrow(shot.width() - edge - int(24 * shot.devicePixelRatio()), 0,
                      int(24 * shot.devicePixelRatio()), shot.height());
    QVERIFY(contrastingPixels(shot, arrow) >= 10);
}

static int keyFormWidgetsMain(int argc, char** argv) {
    // The machine's zone must not matter: the picked days are Zurich's.
    qputenv("TZ", "Asia/Tokyo");
    // Has to follow the change of TZ and come before the application object, so that nothing reads
    // local time in the machine's zone first.
    tzset();
    QApplication app(argc, argv);
    AppTime::initialize();
    TestKeyFormWidgets test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(keyFormWidgetsMain)

} // namespace tst_key_form_widgets

#include "tst_key_form_widgets.moc"
