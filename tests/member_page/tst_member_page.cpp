/*
 * Tests the member page as a shown widget over a record store with one small household, and once
 * over the sample register. The page asks for the whole family by key in a single query, which the
 * fixture answers itself so it can count the queries, fail them or serve its own values; the
 * form's fields and cells come from the store. Tests open the page for a person and a tenant, wait
 * until it shows its content, and read grids, tabs, list and pixels. One test works on the persons
 * list alone, with a clock set by hand.
 */
#include <QtTest>

#include <atomic>
#include <mutex>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "core.pb.h"
#include "core/auth/token_source_provider.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "member.pb.h"
#include "modules/member/helpers/person_state_helper.h"
#include "modules/member/presentation/main/family_fields_widget.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/main/person_fields_widget.h"
#include "modules/member/presentation/main/tabs/person_data_tab.h"
#include "modules/member/widgets/field_builder.h"
#include "modules/member/widgets/field_grid_builder.h"
#include "modules/member/widgets/person_status_avatar.h"
#include "modules/member/widgets/persons_list_widget.h"
#include "support/fixed_token_source.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

namespace {

constexpr int kTenant = 7;
// The tenant active after sign-in. A page for tenant 7 is thus opened while another tenant is
// active.
constexpr int kOtherTenant = 5;
// The household key equals the first person's key: the two number series
// overlap, and the page must keep their values apart.
constexpr int kHousehold = 500;
constexpr int kShared = 20; // a field in both parts of the form

// Without a sign-in there is no active tenant; the gateway calls still
// need a bearer token.
ResettableProviderScope::Configure fixedTokens() {
    return [](AppScope& scope) {
        scope.overrideWith(tokenSourceProvider, [](AppScope&) -> std::unique_ptr<TokenSource> {
            return std::make_unique<FixedTokenSource>();
        });
    };
}

// A signed-in life (or none) whose gateway answers from a record store with
// a small register of tenant 7: household 500 with persons 500, 501, 502.
struct PageFixture {
    // ui is built from life and files from store and dir, so these must stay declared first. Tests
    // create the page after the fixture, so it is destroyed before the scope it reads.
    SessionLife life;
    QTemporaryDir dir;
    RecordStore store;
    FileTransfers files{store, dir.path()};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    // Shared by the test and the query handler, which need not run on the same thread; that is why
    // these are atomic and family has the mutex.
    std::atomic<bool> familyFails{false};
    std::atomic<int> familyQueries{0};
    std::mutex mutex;
    member::ProtoHhBwFamily family;

    explicit PageFixture(bool signedIn)
        : life(signedIn ? ResettableProviderScope::Configure{} : fixedTokens()) {
        installCoreSample(store, files, {});
        store.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, [this](Records&, const StoreCall& call) {
            // Counts before it looks at familyFails, so a refused query is in the number as well:
            // a failed load and its repetition give 2.
            ++familyQueries;
            if (familyFails)
                return StoreAnswer::error(communicator::SYSTEM_UNAVAILABLE, "Wartung");
            std::lock_guard lock(mutex);
            communicator::ProtoQuery answer;
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(family);
            return StoreAnswer{Reply::answer(std::move(answer)), {}};
        });
        store.serve(life.gateway);
        seedRegister();
        if (signedIn) {
            life.addUser("dora", 21, maskClaims({{kOtherTenant, {2}}, {kTenant, {2}}}));
            life.seedTokensFor("dora");
            life.rememberTenant(kOtherTenant);
            // Tokens and the remembered tenant are stored first and the scope is reset last, so
            // the session made anew starts with them: dora signed in, tenant 5 active.
            life.root.reset();
        }
        if (!life.settled())
            qFatal("no session");
    }

    void seedRegister() {
        store.withRecords([](Records& r) {
            auto txt = [&](const char* kind, int id, const char* name, const char* sys) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_art(kind);
                t.set_txt_name(name);
                t.set_txt_sys(sys);
                r.insert(kTenant, "txt", t);
            };
            txt("bw_geschlecht", 1, "männlich", "m");
            txt("bw_geschlecht", 2, "weiblich", "W");
            txt("hhbw_status", 10, "Aktiv", "aktiv");
            txt("hhbw_status", 11, "Andere Konfession", "andere konfession");
            auto field = [&](int id, const char* sys, const char* label, const char* type) {
                core::ProtoField f;
                f.set_id(id);
                f.set_field_sys(sys);
                f.set_field_label(label);
                f.set_field_type_name(type);
                r.insert(kTenant, "field", f);
            };
            field(1, "vorname", "Vorname", "text");
            field(2, "name", "Name", "text");
            field(kShared, "bemerkung", "Bemerkung", "text");
            // The value of a combo field is the id of a list entry and the grid shows that entry's
            // name: 11 appears as Andere Konfession.
            field(30, "hhbw_status", "Status", "combo");
            int cellId = 0;
            auto cell = [&](int fieldId, int row, int column, bool household) {
                core::ProtoViewField v;
                v.set_id(++cellId);
                v.set_field_id(fieldId);
                v.set_row(row);
                v.set_column(column);
                v.set_row_span(1);
                v.set_column_span(1);
                v.set_is_hh(household);
                r.insert(kTenant, "view_field", v);
            };
            // The last argument puts a cell in the household's or the person's part. Read row by
            // row, the person grid is Vorname, Name, Bemerkung, Status, which is the order the
            // expected lists follow.
            cell(kShared, 0, 0, true);
            cell(1, 0, 0, false);
            cell(2, 0, 1, false);
            cell(kShared, 1, 0, false);
            cell(30, 1, 1, false);
        });
        std::lock_guard lock(mutex);
        // A value is found by key, by the household flag and by field. The key alone is not
        // enough, since 500 names a household and a person.
        auto data = [&](int key, bool hh, int fieldId, const char* value) {
            member::ProtoData* d = family.add_datas();
            d->set_key_id(key);
            d->set_is_hh(hh);
            d->set_field_id(fieldId);
            d->set_value(value);
        };
        const struct {
            int key;
            int state;
            const char* first;
        } persons[] = {{500, 10, "Anna"}, {501, 11, "Beat"}, {502, 99, "Chiara"}};
        for (const auto& p : persons) {
            member::ProtoHhBw* m = family.add_entries();
            m->set_id(p.key);
            m->set_key_id_hh(kHousehold);
            m->set_key_id_bw(p.key);
            m->set_state_id(p.state);
            data(p.key, false, 1, p.first);
            data(p.key, false, 2, "Muster");
            data(p.key, false, 30, std::to_string(p.state).c_str());
        }
        // Both values belong to key 500 and field 20 and differ in the flag alone. No other person
        // has a value here, so the field is empty for 501.
        data(kHousehold, true, kShared, "Haushaltswert");
        data(kHousehold, false, kShared, "Personenwert");
    }

    // The caller owns the page and has to let it go before the fixture. The page is returned when
    // shown, not when loaded, so tests can catch it still waiting.
    std::unique_ptr<MembersMain> open(int person, int tenant = kTenant) {
        auto page =
            std::make_unique<MembersMain>(life.scope(), person, tenant, QStringLiteral("Anna Muster"));
        page->resize(1100, 700);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("page not shown");
        return page;
    }
};

// The texts the fields of a grid show, in the grid's order.
QStringList shownValues(const FieldGridBuilder* grid) {
    QStringList out;
    for (QWidget* w : grid->cellWidgets()) {
        const auto* f = qobject_cast<const FieldBuilder*>(w);
        // Cells that are not fields are skipped; an empty field gives an empty text and keeps its
        // place, so positions in the expected lists stay right.
        if (f)
            out.append(f->comboBox() ? f->comboBox()->currentText() : f->lineEdit()->text());
    }
    return out;
}

bool loaded(const MembersMain& page) {
    return page.showing() == MembersMain::Showing::page;
}

} // namespace

class TestMemberPage : public QObject {
    Q_OBJECT

private slots:
    void waitsForItsTenant() {
        PageFixture f(true);
        auto page = f.open(500);
        QCOMPARE(page->showing(), MembersMain::Showing::waiting);
        // Lets queued events run, so a request that was merely postponed would be on record before
        // the checks.
        QTest::qWait(0);
        QCOMPARE(f.familyQueries.load(), 0);
        // Neither the household nor the tenant's lists, cells or fields.
        for (const RecordedRequest& r : f.life.gateway.takeRecords())
            QVERIFY2(r.action() != communicator::MEM_QUERY_FAMILY_BY_KEY &&
                         (r.action() < 800 || r.action() > 804),
                     qPrintable(QString::number(r.action())));

        f.life.session().setActiveTenant(kTenant);
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(f.familyQueries.load(), 1);
    }

    void loadsAtOnceWithoutAnActiveTenant() {
        PageFixture f(false);
        auto page = f.open(500);
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(f.familyQueries.load(), 1);
    }

    void showsHouseholdTabsListAndPerson() {
        PageFixture f(false);
        auto page = f.open(501);
        QTRY_VERIFY(loaded(*page));
        QTabWidget* tabs = page->tabs();
        QStringList labels;
        for (int i = 0; i < tabs->count(); ++i)
            labels.append(tabs->tabText(i));
        QCOMPARE(labels,
                 (QStringList{"Personen", "Gruppe", "Journal", "Dokumente", "Historie", "Mutationen"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!tabs->tabIcon(0).isNull());

        // Household value in the household grid, the selected person's in
        // the person grid; each only in its own.
        QCOMPARE(shownValues(page->familyFields()->grid()), QStringList{"Haushaltswert"});
        PersonFieldsWidget* person = page->personTab()->wrapper()->fields();
        QVERIFY(person);
        QCOMPARE(person->objectName(), "person_501");
        QCOMPARE(shownValues(person->grid()), (QStringList{"Beat", "Muster", "", "Andere Konfession"}));

        PersonsListWidget* list = page->personTab()->list();
        QCOMPARE(list->parentWidget()->parentWidget()->width(), PersonDataTab::listWidth);
        QCOMPARE(list->entryViews().size(), 3);
        QCOMPARE(list->entryViews()[0]->entry().name(), "Anna Muster");
        QVERIFY(list->entryViews()[1]->entry().selected);

        tabs->setCurrentIndex(2);
        // The journal tab holds a plain label with a notice. If a real view takes its place the
        // cast gives null and the test stops at the check.
        auto* notice = qobject_cast<QLabel*>(tabs->currentWidget());
        QVERIFY(notice);
        QCOMPARE(notice->text(), "Der Journalbereich ist noch nicht verfügbar.");
        QVERIFY(notice->isVisible());
    }

    // The sharpest case: a lookup that ignored the household flag would show the same remark in
    // both grids, as key and field are equal.
    void householdAndPersonValuesStayApart() {
        PageFixture f(false);
        auto page = f.open(kHousehold); // the person whose key equals the household's
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(shownValues(page->familyFields()->grid()), QStringList{"Haushaltswert"});
        QCOMPARE(shownValues(page->personTab()->wrapper()->fields()->grid()),
                 (QStringList{"Anna", "Muster", "Personenwert", "Aktiv"}));
    }

    void failedLoadShowsItsTextAndLoadsWhenShownAgain() {
        PageFixture f(false);
        f.familyFails = true;
        auto page = f.open(500);
        QTRY_COMPARE(page->showing(), MembersMain::Showing::failure);
        QCOMPARE(page->failureLabel()->text(), "Die Mitgliederverwaltung konnte nicht geladen werden.");
        QVERIFY(page->failureLabel()->isVisible());

        f.familyFails = false;
        // Being shown again is what starts the second load; the total of 2 also rules out other
        // attempts in between.
        page->hide();
        page->show();
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(f.familyQueries.load(), 2);
    }

    void selectingAnotherMemberShowsItInThePersonGridOnly() {
        PageFixture f(false);
        auto page = f.open(500);
        QTRY_VERIFY(loaded(*page));
        // The widget pointers are kept to prove later that the widgets are reused: the person grid
        // gets new values and the household's is not touched at all.
        FieldGridBuilder* household = page->familyFields()->grid();
        const QList<QWidget*> householdCells = household->cellWidgets();
        PersonFieldsWidget* person = page->personTab()->wrapper()->fields();
        QVERIFY(person);
        // Scrolled aside in the first person, the next one starts at the
        // left (the narrow page leaves less than the grid's minimum width).
        page->resize(450, page->height());
        QScrollBar* aside = person->grid()->scrollArea()->horizontalScrollBar();
        // The layout follows the resize later; until the range is above 0 there is nothing to
        // scroll and the reset to 0 would prove nothing.
        QTRY_VERIFY(aside->maximum() > 0);
        aside->setValue(aside->maximum());

        PersonListEntryView* beat = page->personTab()->list()->entryViews()[1];
        QTest::mouseClick(beat, Qt::LeftButton, {}, beat->rect().center());

        QTRY_VERIFY(beat->entry().selected);
        QVERIFY(!page->personTab()->list()->entryViews()[0]->entry().selected);
        QTRY_COMPARE(person->objectName(), "person_501");
        QCOMPARE(page->personTab()->wrapper()->fields(), person);
        QCOMPARE(shownValues(person->grid()).first(), "Beat");
        QCOMPARE(aside->value(), 0);
        QCOMPARE(page->familyFields()->grid(), household);
        QVERIFY(household->cellWidgets() == householdCells);
        // The first answer held all persons of the household, so the change needs no further
        // query.
        QCOMPARE(f.familyQueries.load(), 1);
    }

    void anotherPersonKeyReturnsToTheFirstTab() {
        PageFixture f(false);
        auto page = f.open(500);
        QTRY_VERIFY(loaded(*page));
        page->tabs()->setCurrentIndex(3);
        page->setPersonKey(502);
        // Checked without waiting: the tab goes back with the call itself, whatever the loading of
        // the new person still has to do.
        QCOMPARE(page->tabs()->currentIndex(), 0);
        QTRY_VERIFY(loaded(*page));
        QTRY_COMPARE(page->personTab()->wrapper()->fields()->objectName(), "person_502");
    }

    // The sample register as a new user sees it: the selected entry on the
    // primary-container colour, status dots in their colours.
    void sampleRegisterPaintsSelectionAndStatus() {
        // Built here without PageFixture, whose own handler would answer the family query with the
        // small register.
        SessionLife life(fixedTokens());
        QTemporaryDir dir;
        RecordStore store;
        FileTransfers files{store, dir.path()};
        UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
        installCoreSample(store, files, {});
        installMemberSample(store, files, {});
        store.serve(life.gateway);
        QVERIFY(life.settled());
        const int tenant = SampleData::tenants().first().id;

        MembersMain page(life.scope(), 1, tenant);
        page.resize(1200, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(loaded(page));
        QVERIFY(!shownValues(page.familyFields()->grid()).join("").isEmpty());

        const QList<PersonListEntryView*> views = page.personTab()->list()->entryViews();
        QVERIFY(!views.isEmpty());
        PersonListEntryView* selected = views.first();
        QVERIFY(selected->entry().selected);
        QVERIFY(!selected->entry().firstPart.isEmpty());
        // Waits until the colour is reached, since the picture taken next would otherwise hold an
        // earlier one.
        QTRY_COMPARE(selected->background(), selected->selectedBackground());

        const QImage shot = page.grab().toImage();
        keepScreenshot(shot, "member_page_sample.png");
        const qreal dpr = shot.devicePixelRatio();
        // Turns a point of w into a square of 3 by 3 device pixels around it. With a ratio of 2
        // the page point (10, 20) gives a square from (19, 39) to (21, 41).
        auto at = [&](QWidget* w, QPointF p) {
            const QPoint g = w->mapTo(&page, p.toPoint());
            return QRect(int(g.x() * dpr) - 1, int(g.y() * dpr) - 1, 3, 3);
        };
        // Right of the name, inside the rounded background.
        QVERIFY(hasColorIn(shot, at(selected, QPointF(selected->width() - 12, selected->height() / 2)),
                           selected->selectedBackground(), 6));
        for (PersonListEntryView* v : views) {
            PersonStatusAvatar* avatar = v->avatar();
            QVERIFY(hasColorIn(shot, at(avatar, avatar->dotCentre()), toQColor(v->entry().statusColor), 30));
            QVERIFY(v->entry().statusColor == PersonStateHelper::active ||
                    v->entry().statusColor == PersonStateHelper::otherDenomination);
        }
    }

    // The icon follows the clock: a person born 66 years before "now" is elderly.
    void iconsFollowTheClock() {
        // On 1 June 2030 the person born on 1 January 1964 is 66 and the one born on 1 January
        // 2028 is 2. With the real clock the result would change with the day of the run.
        ManualClock clock(AppTime::dateTime(2030, 6, 1));
        ScopedAppClock scoped(clock);
        PersonsListWidget list;
        const QList<HouseholdMemberModel> members{{1, 9, 1, 0}, {2, 9, 2, 0}};
        // Field 3 holds the birth date, field 5 the id of a list entry, here 2 for the woman
        // below. The second person has none and still gets the child's icon.
        const QList<DataModel> values{
            {0, 1, false, 3, "01.01.1964"}, {0, 1, false, 5, "2"}, {0, 2, false, 3, "01.01.2028"}};
        TxtModel woman;
        woman.id = 2;
        woman.txtSys = QStringLiteral("w");
        list.setPersons(members, values, {woman}, {}, 1);
        QCOMPARE(list.entryViews()[0]->avatar()->look().icon, "elderly_woman");
        QCOMPARE(list.entryViews()[1]->avatar()->look().icon, "child_care");
        // The only entry handed over is the woman's, so no status is found and the colour is the
        // one for other.
        QCOMPARE(list.entryViews()[0]->avatar()->look().statusColor, toQColor(PersonStateHelper::other));
    }
};

QTEST_MAIN(TestMemberPage)
#include "tst_member_page.moc"
