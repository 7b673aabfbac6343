#include <QtTest>

#include <atomic>
#include <mutex>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>

#include "core.pb.h"
#include "core/auth/token_source_provider.h"
#include "core/l10n/app_locale.h"
#include "core/theme/ui/ui_context.h"
#include "core/widgets/elided_label.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "features/person_search/services/person_search_details_loader.h"
#include "features/search/models/result_person_model.h"
#include "member.pb.h"
#include "modules/member/data/member_search_source.h"
#include "modules/member/member_registration.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/await_answer.h"
#include "support/fixed_token_source.h"
#include "support/screenshot.h"
#include "support/seed_records.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;
using namespace Qt::StringLiterals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_person_search_dialog {

namespace {

constexpr int kTenant = 7;
constexpr int kSearch = communicator::MEM_QUERY_STREAM_SEARCH_RESULTS;
constexpr int kFamily = communicator::MEM_QUERY_FAMILY_BY_KEY;
constexpr int kBroken = 9; // a person whose household cannot be loaded

ResettableProviderScope::Configure fixedTokens() {
    return [](AppScope& scope) {
        scope.overrideWith(tokenSourceProvider, [](AppScope&) -> std::unique_ptr<TokenSource> {
            return std::make_unique<FixedTokenSource>();
        });
        // The persons' search source, as the members module registers it.
        addMemberSearchSource(scope);
    };
}

// The members module plugged in as the program plugs it in: the households
// come from its register. Without it nothing gives them.
ResettableProviderScope::Configure configuration(bool withMembers) {
    return [withMembers](AppScope& scope) {
        fixedTokens()(scope);
        if (withMembers)
            registerMembersModule(scope);
    };
}

communicator::ProtoQuery envelope(const google::protobuf::Message& m) {
    communicator::ProtoQuery q;
    *q.mutable_data() = wire::pack(m);
    return q;
}

// A gateway over a small register of tenant 7: the persons the search
// lists are set by the test; person n lives in household 1000 + n with the
// street and place the test set for it.
struct Fixture {
    // What the gateway's handlers read comes first, so it goes last: a call
    // still being served while the fixture goes finds it in place.
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> hits;                // person key, last name
    std::map<int, std::pair<std::string, std::string>> addresses; // street, place
    std::atomic<bool> holdSearch{false};
    std::atomic<bool> searchFails{false};
    std::atomic<bool> fieldsFail{false};
    SessionLife life;
    QTemporaryDir dir;
    RecordStore store;
    FileTransfers files{store, dir.path()};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};

    explicit Fixture(bool withMembers = true) : life(configuration(withMembers)) {
        installCoreSample(store, files, {});
        store.onQueryStream(communicator::PROF_QUERY_STREAM_FIELDS,
                            [this, list = RecordStore::listOf("field")](Records& r, const StoreCall& call) {
                                if (fieldsFail)
                                    return StoreAnswer::error(communicator::SYSTEM_UNAVAILABLE, "Wartung");
                                return list(r, call);
                            });
        store.onQueryStream(kSearch, [this](Records&, const StoreCall&) {
            if (searchFails)
                return StoreAnswer::error(communicator::SYSTEM_UNAVAILABLE, "Wartung");
            std::vector<communicator::ProtoQuery> items;
            std::lock_guard lock(mutex);
            for (const auto& [id, last] : hits) {
                member::ProtoMemberSummary p;
                p.set_bw_id(id);
                p.set_first_name("Anna");
                p.set_last_name(last);
                items.push_back(envelope(p));
            }
            Reply reply = Reply::stream(std::move(items));
            if (holdSearch)
                reply.held();
            return StoreAnswer{std::move(reply), {}};
        });
        store.onQuery(kFamily, [this](Records&, const StoreCall& call) {
            const int person = call.query->get_id();
            if (person == kBroken)
                return StoreAnswer::error(communicator::DATA_NOT_FOUND, "weg");
            member::ProtoHhBwFamily family;
            member::ProtoHhBw* m = family.add_entries();
            m->set_key_id_hh(1000 + person);
            m->set_key_id_bw(person);
            auto data = [&](int key, bool hh, int field, const std::string& value) {
                member::ProtoData* d = family.add_datas();
                d->set_key_id(key);
                d->set_is_hh(hh);
                d->set_field_id(field);
                d->set_value(value);
            };
            std::lock_guard lock(mutex);
            const auto [street, place] = addresses[person];
            data(1000 + person, true, 1, street);
            data(1000 + person, true, 2, place);
            data(person, false, 3, "2");
            data(person, false, 4, "079 123 45 67");
            communicator::ProtoQuery answer;
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(family);
            return StoreAnswer{Reply::answer(std::move(answer)), {}};
        });
        store.serve(life.gateway);
        store.withRecords([](Records& r) {
            insertFields(r, kTenant,
                         {{1, "adrline1", "Strasse"},
                          {2, "place", "Ort"},
                          {3, "bw_geschlecht", "Geschlecht"},
                          {4, "natel", "Mobil"}});
            insertTxts(r, kTenant, {{"place", 17, "3000 Bern"}, {"bw_geschlecht", 2, "weiblich"}});
        });
        if (!life.settled())
            qFatal("no session");
    }

    void setHits(std::vector<std::pair<int, std::string>> list) {
        std::lock_guard lock(mutex);
        hits = std::move(list);
    }
    void setAddress(int person, std::string street, std::string place) {
        std::lock_guard lock(mutex);
        addresses[person] = {std::move(street), std::move(place)};
    }

    std::vector<std::string> searches() const {
        std::vector<std::string> texts;
        for (const RecordedRequest& r : life.gateway.requests()) {
            core::ProtoSearchText text;
            if (r.action() == kSearch && !wire::unpackInto(r.query->data(), text))
                texts.push_back(text.contains_text());
        }
        return texts;
    }
    std::size_t count(int action) const {
        std::size_t n = 0;
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.action() == action ? 1 : 0;
        return n;
    }
    std::vector<int> familiesAsked() const {
        std::vector<int> ids;
        for (const RecordedRequest& r : life.gateway.requests()) {
            if (r.action() == kFamily)
                ids.push_back(r.query->get_id());
        }
        return ids;
    }
};

// Stands in for the key management form: a window that opens the person
// search with its names and copies the chosen person into its fields.
struct Caller {
    QWidget window;
    std::optional<PersonSearchSelection> chosen;
    int answers = 0;

    Caller() {
        window.resize(900, 760);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("no window");
    }

    PersonSearchDialog* open(Fixture& f, const QString& query) {
        showPersonSearchDialog(&window, f.life.scope(), query, kTenant,
                               [this](std::optional<PersonSearchSelection> s) {
                                   ++answers;
                                   chosen = std::move(s);
                               });
        auto* dialog = window.findChild<PersonSearchDialog*>();
        if (!dialog)
            qFatal("no dialog");
        return dialog;
    }
    AppDialog* frame() const { return window.findChild<AppDialog*>(); }
};

void tap(QListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

int rows(const QListView* list) {
    return list->model()->rowCount();
}

// The lines the list draws for its rows under one role, the empty ones left
// out as the rows leave them out.
QStringList shownLines(const QListView* list, int role) {
    QStringList shown;
    for (int row = 0; row < rows(list); ++row) {
        const QString line = list->model()->index(row, 0).data(role).toString();
        if (!line.isEmpty())
            shown.append(line);
    }
    return shown;
}

QStringList names(const QListView* list) {
    QStringList shown = shownLines(list, PersonSearchDialog::nameRole);
    shown.sort();
    return shown;
}

} // namespace

class TestPersonSearchDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QWidget|QObject|QLayout")));
    }

    void shortInitialQueryWaitsForMore() {
        Fixture f;
        f.setHits({{1, "Muster"}});
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"M"_s);
        QCOMPARE(dialog->contentKey(), u"min-query"_s);
        QCOMPARE(dialog->messageLabel()->text(), u"Mindestens 2 Zeichen eingeben."_s);
        // Typing on: the second character searches once the typing pauses,
        // and a third within the pause makes it one search.
        dialog->queryField()->setText(u"Mu"_s);
        dialog->queryField()->setText(u"Mus"_s);
        QTRY_COMPARE(dialog->contentKey(), u"results"_s);
        QCOMPARE(f.searches(), std::vector<std::string>{"Mus"});
        QCOMPARE(names(dialog->resultsList()), QStringList{u"Anna Muster"_s});
    }

    void initialQueryIsSearchedAtOnce() {
        Fixture f;
        f.setHits({{1, "Muster"}, {2, "Müller"}});
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u" Mu "_s);
        QTRY_VERIFY(dialog->isSearching());
        QTRY_COMPARE(rows(dialog->resultsList()), 2);
        QCOMPARE(f.searches(), std::vector<std::string>{"Mu"});
        QCOMPARE(caller.frame()->titleLabel()->text(), u"Person suchen"_s);
    }

    void shorteningDropsTheRunningSearch() {
        Fixture f;
        f.setHits({{1, "Muster"}});
        f.holdSearch = true;
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"Mu"_s);
        QTRY_COMPARE(f.life.gateway.heldCount(), 1);
        QCOMPARE(dialog->contentKey(), u"loading"_s);
        dialog->queryField()->setText(u"M"_s);
        QCOMPARE(dialog->contentKey(), u"min-query"_s);
        f.holdSearch = false;
        f.setHits({{2, "Moser"}});
        bool staleShown = false;
        connect(dialog, &PersonSearchDialog::rebuilt, this,
                [&] { staleShown = staleShown || names(dialog->resultsList()).contains(u"Anna Muster"_s); });
        f.life.gateway.releaseHeld();
        // The next search's answer comes after the dropped one.
        dialog->queryField()->setText(u"Mo"_s);
        QTRY_COMPARE(names(dialog->resultsList()), QStringList{u"Anna Moser"_s});
        QCOMPARE(f.searches(), (std::vector<std::string>{"Mu", "Mo"}));
        QCOMPARE(dialog->contentKey(), u"results"_s);
        QVERIFY(!staleShown);
    }

    void newSearchKeepsTheListUnderAProgressBar() {
        Fixture f;
        f.setHits({{1, "Muster"}});
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"Mu"_s);
        QTRY_COMPARE(dialog->contentKey(), u"results"_s);
        QVERIFY(!dialog->searchProgressShown());
        f.holdSearch = true;
        f.setHits({{1, "Muster"}, {2, "Mustermann"}});
        QTest::keyClick(dialog->queryField(), Qt::Key_S);
        QTest::keyClick(dialog->queryField(), Qt::Key_Return);
        QTRY_COMPARE(f.life.gateway.heldCount(), 1);
        QCOMPARE(dialog->contentKey(), u"results"_s);
        QVERIFY(dialog->searchProgressShown());
        QCOMPARE(rows(dialog->resultsList()), 1);
        f.life.gateway.releaseHeld();
        QTRY_COMPARE(rows(dialog->resultsList()), 2);
        QVERIFY(!dialog->searchProgressShown());
        QCOMPARE(f.searches(), (std::vector<std::string>{"Mu", "Mus"}));
    }

    // Previews come one after the other in list order; a household without
    // an address shows none, and a street equal to the place shows once.
    void previewsFillInOneByOne() {
        Fixture f;
        f.setHits({{1, "Muster"}, {3, "Leer"}, {2, "Gleich"}});
        f.setAddress(1, "Hauptweg 1", "17");
        f.setAddress(2, "3000 Bern", "17");
        f.setAddress(3, "", "");
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"Mu"_s);
        QList<int> shown;
        connect(dialog, &PersonSearchDialog::rebuilt, this, [&] {
            const int n =
                int(!dialog->addressPreview(1).isEmpty()) + int(!dialog->addressPreview(2).isEmpty());
            if (shown.isEmpty() || shown.last() != n)
                shown.append(n);
        });
        QTRY_COMPARE(dialog->addressPreview(2), u"3000 Bern"_s);
        QCOMPARE(dialog->addressPreview(1), u"Hauptweg 1, 3000 Bern"_s);
        QCOMPARE(dialog->addressPreview(3), QString());
        QCOMPARE(shown, (QList<int>{0, 1, 2}));
        QCOMPARE(f.familiesAsked(), (std::vector<int>{1, 3, 2}));
        QStringList lines;
        for (int role : {PersonSearchDialog::nameRole, PersonSearchDialog::subtitleRole,
                         PersonSearchDialog::addressRole})
            lines += shownLines(dialog->resultsList(), role);
        QCOMPARE(lines.count(u"3000 Bern"_s), 1);
        keepScreenshot(caller.window.grab().toImage(), u"person_search_dialog.png"_s);
    }

    // A failed read of the field definitions fails the preview and is not
    // kept: the next preview asks again, and a loaded list is kept.
    void failedFieldsAreReadAgain() {
        Fixture f;
        f.setAddress(1, "Hauptweg 1", "17");
        f.fieldsFail = true;
        PersonSearchDetailsLoader loader(f.life.scope(), kTenant);
        const auto person = ResultPersonModel::fromModel({1, u"Anna"_s, u"Muster"_s, std::nullopt});
        const auto preview = [&] {
            return awaitOne<Result<QString>>(
                [&](Callback<Result<QString>> done) { loader.loadAddressPreview(*person, &loader, done); });
        };
        QVERIFY(!preview());
        f.fieldsFail = false;
        for (int round = 2; round <= 3; ++round) {
            const Result<QString> shown = preview();
            QVERIFY(shown);
            QCOMPARE(shown.value(), u"Hauptweg 1, 3000 Bern"_s);
        }
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_FIELDS), 2u);
        QCOMPARE(f.familiesAsked(), (std::vector<int>{1, 1, 1}));
    }

    void tapReturnsTheSelection() {
        Fixture f;
        f.setHits({{kBroken, "Kaputt"}, {1, "Muster"}});
        f.setAddress(1, "Hauptweg 1", "17");
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"Mu"_s);
        QTRY_COMPARE(rows(dialog->resultsList()), 2);
        // A household that cannot be loaded: the message replaces the list
        // until the next edit brings the list back, tappable.
        tap(dialog->resultsList(), 0);
        QTRY_COMPARE(dialog->contentKey(), u"error"_s);
        QCOMPARE(dialog->messageLabel()->text(), u"Personendaten konnten nicht geladen werden."_s);
        QVERIFY(!dialog->isSelecting());
        QTest::keyClick(dialog->queryField(), Qt::Key_S);
        QCOMPARE(dialog->contentKey(), u"results"_s);
        QVERIFY(dialog->resultsList()->isEnabled());
        QPointer<AppDialog> frame = caller.frame();
        tap(dialog->resultsList(), 1);
        QTRY_COMPARE(caller.answers, 1);
        QVERIFY(caller.chosen);
        QCOMPARE(caller.chosen->displayName(), u"Anna Muster"_s);
        QCOMPARE(caller.chosen->street(), u"Hauptweg 1"_s);
        QCOMPARE(caller.chosen->postalCodeAndCity(), u"3000 Bern"_s);
        QCOMPARE(caller.chosen->salutation(), u"Frau"_s);
        QCOMPARE(caller.chosen->mobile(), u"079 123 45 67"_s);
        QTRY_VERIFY(!frame);
    }

    // Without the members module no household is asked for: the hits show
    // no address and a tap fails as for a household that cannot be had.
    void withoutTheMembersModuleNoHouseholdIsRead() {
        Fixture f(false);
        f.setHits({{1, "Muster"}});
        f.setAddress(1, "Hauptweg 1", "17");
        Caller caller;
        QPointer<PersonSearchDialog> dialog = caller.open(f, u"Mu"_s);
        QTRY_COMPARE(rows(dialog->resultsList()), 1);
        tap(dialog->resultsList(), 0);
        // A choice made would close the dialog.
        QTRY_VERIFY(caller.answers > 0 || (dialog && dialog->contentKey() == u"error"_s));
        QCOMPARE(caller.answers, 0);
        QCOMPARE(dialog->messageLabel()->text(), u"Personendaten konnten nicht geladen werden."_s);
        QVERIFY(!dialog->isSelecting());
        QCOMPARE(dialog->addressPreview(1), QString());
        QVERIFY(f.familiesAsked().empty());
    }

    void closingReturnsNothing_data() {
        QTest::addColumn<bool>("outside");
        QTest::newRow("close button") << false;
        QTest::newRow("click outside") << true;
    }
    void closingReturnsNothing() {
        QFETCH(bool, outside);
        Fixture f;
        Caller caller;
        caller.open(f, QString());
        QPointer<AppDialog> frame = caller.frame();
        QVERIFY(frame);
        QCOMPARE(frame->closeButton()->toolTip(), u"Schließen"_s);
        if (outside)
            QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(4, 4));
        else
            frame->closeButton()->click();
        QTRY_COMPARE(caller.answers, 1);
        QVERIFY(!caller.chosen);
        QTRY_VERIFY(!frame);
    }

    void searchFailureShowsItsMessage() {
        Fixture f;
        f.searchFails = true;
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"Mu"_s);
        QTRY_COMPARE(dialog->contentKey(), u"error"_s);
        QCOMPARE(dialog->messageLabel()->text(), u"Personensuche fehlgeschlagen."_s);
        // The next edit clears it.
        f.searchFails = false;
        QTest::keyClick(dialog->queryField(), Qt::Key_S);
        QVERIFY(dialog->contentKey() != u"error"_s);
        QTRY_COMPARE(dialog->contentKey(), u"empty"_s);
        QCOMPARE(dialog->messageLabel()->text(), u"Keine Personen gefunden."_s);
    }

    void englishTitle() {
        Fixture f;
        f.life.scope().read(appLocaleProvider).set(AppLanguage::en);
        Caller caller;
        PersonSearchDialog* dialog = caller.open(f, u"M"_s);
        QCOMPARE(caller.frame()->titleLabel()->text(), u"Find person"_s);
        QCOMPARE(dialog->messageLabel()->text(), u"Enter at least 2 characters."_s);
        QCOMPARE(dialog->queryField()->placeholderText(), u"Search name"_s);
    }
};

ORV_TEST_MAIN(TestPersonSearchDialog)

} // namespace tst_person_search_dialog

#include "tst_person_search_dialog.moc"
