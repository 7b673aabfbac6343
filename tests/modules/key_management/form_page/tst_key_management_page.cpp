/*
 * Runs the key management page in a shown window, signed in through a test session, with a gateway
 * that answers from an in-memory record store. A test seeds records, calls show(), and then
 * selects sets or distributions through the drawer's notifier, as the drawer would; it types and
 * clicks in the form and compares the recorded commands, the messages and what the widgets show.
 * Much of the page reacts only when the event loop turns, so such results are awaited with QTRY
 * checks. The form's sections do not exist until a key set or distribution was selected, so they
 * may be touched only after that.
 */
#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core.pb.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/l10n/app_locale.h"
#include "core/live/failed_load_retry.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "key_management.pb.h"
#include "member.pb.h"
#include "modules/key_management/presentation/form/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/key_form_sections.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/widgets/key_detail_summary.h"
#include "modules/key_management/presentation/widgets/key_summary_overview.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/member/member_registration.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/screenshot.h"
#include "support/seed_records.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "support/user_input.h"
#include "wire/any_codec.h"
#include "wire/ticks.h"

// Lets QTest carry lists of this type in a data column. The macro has to stand at global scope,
// outside the test's namespace.
Q_DECLARE_METATYPE(orv::TxtModel)

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_management_page {

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;

namespace {

// The sample data, the seeded records and the user's rights all have to name this same tenant, or
// the page would not find what a test inserted.
constexpr int kTenant = 3;
constexpr int kPerson = 41;
// Record kinds of the store; the seed helpers insert under these names.
const std::string kKeys = "schluessel";
const std::string kDistributions = "schluesselausgabe";

// The save dialog answered with the proposed name in the test's folder.
struct FolderPicker : KeySaveLocationPicker {
    QString folder;
    void pickSaveLocation(const QString& proposed, const KeyExportFileTypeGroup&, QObject* context,
                          Callback<std::optional<QString>> done) override {
        deliver(context, std::move(done), std::optional<QString>(QDir(folder).filePath(proposed)));
    }
};

// Keeps the receipt test from starting a real application and reports success, so no warning joins
// the messages.
struct QuietOpener : KeyExportFileOpener {
    bool openFile(const QString&) override { return true; }
};

// Carol in tenant 3 at the given level, over a gateway answering from the
// devserver's store; the register knows one person, Anna Muster, with
// every field the form takes over. The page in a shown window.
struct Fixture {
    // Stands still at this instant, so a draft's issue date is 02.06.2025 in every run and
    // instants can be compared exactly.
    ManualClock clock{AppTime::dateTime(2025, 6, 2, 15, 30)};
    // The person search reads the households of the members module's register.
    SessionLife life{registerMembersModule};
    // Hangs on the root scope of life and is therefore declared after it.
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    RecordStore store;
    QTemporaryDir dir;
    // Uses the store and the folder, so both are declared before it and outlive it.
    FileTransfers files{store, dir.path()};
    // Declared after life, store and ui so that it is destroyed before them: it owns the page,
    // which works with the scope until its end.
    QWidget window;
    // Null until show() has run; the window owns it.
    KeyManagementPage* page = nullptr;

    explicit Fixture(int level = 2) {
        installCoreSample(store, files, {});
        installKeyManagementSample(store, files, {});
        // Registered after the sample data, as is the receipt below, so the tests work with this
        // one person and with a receipt of a known name.
        servePerson();
        store.onQuery(communicator::KEY_QUERY_RECEIPT_AUSGABE, [](Records&, const StoreCall& call) {
            key_management::ProtoKeyPdfResponse response;
            response.set_pdf_bytes("%PDF-1.7\n%%EOF\n");
            response.set_suggested_filename("Quittung.pdf");
            communicator::ProtoQuery answer;
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(response);
            return StoreAnswer{Reply::answer(answer), {}};
        });
        store.serve(life.gateway);
        life.auth.server.setActionPermissions(moduleCatalogue());
        // Bit 11 makes the difference between reading and writing: level 1 lacks it, and the tests
        // expect no save button there.
        const QList<int> bits = level >= 2 ? QList<int>{2, 10, 11} : QList<int>{2, 10};
        life.addUser("carol", 11, maskClaims({{kTenant, bits}}));
        life.seedTokensFor("carol");
        // Without a session there is no state to test, so the run stops here instead of failing
        // later in an unrelated place.
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        // Set before show() builds the page, so no real dialog can be created first.
        scope().overrideWith(keySaveLocationPickerProvider, [this](AppScope&) {
            auto p = std::make_unique<FolderPicker>();
            p->folder = dir.path();
            return p;
        });
        scope().overrideWith(keyExportFileOpenerProvider,
                             [](AppScope&) { return std::make_unique<QuietOpener>(); });
    }

    AppScope& scope() { return life.scope(); }

    void servePerson() {
        // Answers with the same person whatever is searched for, so the tests check the query
        // field itself and not the server's matching.
        store.onQueryStream(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, [](Records&, const StoreCall&) {
            member::ProtoMemberSummary p;
            p.set_bw_id(kPerson);
            p.set_first_name("Anna");
            p.set_last_name("Muster");
            communicator::ProtoQuery item;
            *item.mutable_data() = wire::pack(p);
            return StoreAnswer{Reply::stream({item}), {}};
        });
        store.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, [](Records&, const StoreCall& call) {
            member::ProtoHhBwFamily family;
            member::ProtoHhBw* m = family.add_entries();
            m->set_key_id_hh(900);
            m->set_key_id_bw(kPerson);
            // Each value belongs either to the household, with key 900 and the flag set, or to the
            // person, with key 41. Street, place and telephone are stored with the household;
            // gender, mobile and e-mail with the person.
            auto data = [&](int key, bool hh, int field, const std::string& value) {
                member::ProtoData* d = family.add_datas();
                d->set_key_id(key);
                d->set_is_hh(hh);
                d->set_field_id(field);
                d->set_value(value);
            };
            data(900, true, 901, "Hauptweg 1");
            // Not a place but the id of a text: 917 is looked up among the texts inserted below
            // and gives "3000 Bern". In the same way 918 gives "weiblich", from which the form
            // makes the salutation "Frau".
            data(900, true, 902, "917");
            data(900, true, 905, "031 111 22 33");
            data(kPerson, false, 903, "918");
            data(kPerson, false, 904, "079 123 45 67");
            data(kPerson, false, 906, "anna@example.org");
            communicator::ProtoQuery answer;
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(family);
            return StoreAnswer{Reply::answer(std::move(answer)), {}};
        });
        store.withRecords([](Records& r) {
            // The field ids tie the values above to column names. If an id here and one above
            // drift apart, the form field stays empty and personSearchFillsTheFields fails.
            insertFields(r, kTenant,
                         {{901, "adrline1", "Strasse"},
                          {902, "place", "Ort"},
                          {903, "bw_geschlecht", "Geschlecht"},
                          {904, "natel", "Mobil"},
                          {905, "telefon", "Telefon"},
                          {906, "email", "E-Mail"}});
            insertTxts(r, kTenant, {{"place", 917, "3000 Bern"}, {"bw_geschlecht", 918, "weiblich"}});
        });
    }

    // Returns the id that the store assigned and wrote into schluessel_id; tests use it to find
    // the set again.
    qint64 seedKey(const std::string& number) {
        ProtoSchluessel k;
        k.set_pfarrei_id(kTenant);
        k.set_schluessel_nummer(number);
        k.set_schluessel_activ(1);
        k.set_schluessel_anzahl(5);
        return store.withRecords([&](Records& r) { return r.insert(kTenant, kKeys, k, "schluessel_id"); });
    }
    // The defaults give an unlinked, open record issued on 14 November 2023. A memberKey links it
    // to a person, and an issued value of 0 stands for a record without an issue instant.
    qint64 seedDistribution(qint64 keyId, const std::string& first, const std::string& last,
                            int memberKey = 0, qint64 issued = 1700000000000, int typeOfUse = 0) {
        ProtoSchluesselausgabe d;
        d.set_pfarrei_id(kTenant);
        d.set_schluesselausgabe_laufnummer(1);
        d.set_schluessel_id(int(keyId));
        d.set_key_id(memberKey);
        d.set_schluesselausgabe_vorname(first);
        d.set_schluesselausgabe_nachname(last);
        // Records on the wire hold ticks, while the client's models hold milliseconds since 1970,
        // hence the conversion here and in the comparisons.
        d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(issued));
        if (typeOfUse)
            d.set_txt_id_benutzungsart(typeOfUse);
        return store.withRecords(
            [&](Records& r) { return r.insert(kTenant, kDistributions, d, "schluesselausgabe_id"); });
    }

    // Call it after seeding and once per fixture. It returns only when the notifier has loaded,
    // since state(), key() and distribution() read the value without asking whether there is one.
    void show() {
        page = new KeyManagementPage(scope(), &clock, &window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(page);
        window.resize(1400, 1000);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) ||
            !TestGateway::waitFor([&] { return notifier().state().hasValue(); }))
            qFatal("page did not load: %s",
                   qPrintable(notifier().state().hasError() ? notifier().state().errorMessage()
                                                            : QStringLiteral("loading")));
    }

    KeyManagementDrawerNotifier& notifier() { return scope().read(keyManagementDrawerProvider, kTenant); }
    const KeyManagementDrawerState& state() { return notifier().state().value(); }
    // Looks in the page's loaded state, not in the store, so it also tells whether the client has
    // the record. startDraft and some tests dereference the result and need an id that is present.
    std::optional<KeyModel> key(qint64 id) {
        for (const KeyModel& k : state().keys) {
            if (k.schluesselId == id)
                return k;
        }
        return std::nullopt;
    }
    std::optional<KeyDistribution> distribution(qint64 id) {
        for (const KeyDistribution& d : state().distributions) {
            if (d.schluesselausgabeId == id)
                return d;
        }
        return std::nullopt;
    }
    // Selects the set and starts a draft of it, as the drawer does.
    void startDraft(qint64 keyId) {
        notifier().selectKey(key(keyId));
        // The draft takes its issue instant from the fixture's clock.
        notifier().startNewDistributionDraft(KeyDistribution::newDraft(*key(keyId), &clock));
    }
    void open(qint64 distributionId) { notifier().selectDistribution(distribution(distributionId)); }

    // Collects what really left the client, in the order sent: pairs of operation and record, with
    // queries and commands of other kinds skipped. An empty result proves that nothing was saved,
    // as long as the event loop had a chance to run.
    std::vector<std::pair<communicator::ProtoOperation, ProtoSchluesselausgabe>>
    distributionCommands() const {
        std::vector<std::pair<communicator::ProtoOperation, ProtoSchluesselausgabe>> out;
        for (const RecordedRequest& r : life.gateway.requests()) {
            if (!r.command || r.action() != communicator::KEY_COMMAND_SCHLUESSELAUSGABE)
                continue;
            ProtoSchluesselausgabe d;
            // An unreadable payload would otherwise pass for a record with default values.
            if (!r.command->data().UnpackTo(&d))
                qFatal("not a distribution");
            out.emplace_back(r.command->operation(), d);
        }
        return out;
    }
    // Texts of one type in the order they were posted. The list grows over the test, so later
    // checks count the earlier messages too.
    QStringList messages(AppMessageType type) {
        QStringList out;
        for (const AppMessage& m : scope().read(appMessageBusProvider).state()) {
            if (m.type == type)
                out << m.text;
        }
        return out;
    }
    // Null once no dialog is left in the window; tests wait for that before they click on the page
    // beneath it.
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    // Null until the form has been built, so wait for the form to be the current view before using
    // it.
    PersonSection* person() const { return page->personSection(); }
    DistributionSection* handout() const { return page->distributionSection(); }
};

// What a section shows in words: its title, labels, buttons and the
// drop-down's hint, sorted (a grid lays its labels out anew).
QStringList shownTexts(const QWidget* section) {
    QStringList texts;
    for (const QLabel* label : section->findChildren<QLabel*>()) {
        // Asks whether the label would show if the section did. A section built only for
        // comparison is never on screen, so isVisible() would drop all of its labels.
        if (label->isVisibleTo(section) && !label->text().isEmpty())
            texts << label->text();
    }
    for (const QPushButton* button : section->findChildren<QPushButton*>()) {
        // Date boxes are buttons too, but their text is a date of the record and would differ from
        // that of an empty section used for comparison.
        if (!button->text().isEmpty() && !qobject_cast<const KeyDateBox*>(button))
            texts << button->text();
    }
    for (const QComboBox* box : section->findChildren<QComboBox*>())
        texts << box->placeholderText();
    // Sorting makes the comparison independent of the order in which the widgets were created or
    // laid out.
    texts.sort();
    return texts;
}

void click(QAbstractButton* button) {
    // Returns from this helper only: a missing button marks the test as failed and is not clicked,
    // but the test itself goes on.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestKeyManagementPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Summary without a selection, the form for a draft; checks run only
    // on save and block it; the input filters drop characters as typed or
    // pasted.
    void checksAndInputFilters() {
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.show();
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->summary()));
        f.startDraft(set);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        QVERIFY(!f.page->keySection()->receiptButton()->isVisible());
        QCOMPARE(f.page->keySection()->serialNumber()->text(), QString());
        QCOMPARE(f.handout()->depot()->text(), QStringLiteral("0.0"));
        QCOMPARE(f.handout()->issueDate()->text(), QStringLiteral("02.06.2025"));
        QCOMPARE(f.handout()->returnDate()->text(), QStringLiteral("-"));
        QVERIFY(f.handout()->returnDate()->isDimmed());

        // Leaves the first name empty on purpose. The missing name must not be complained about
        // before the save is tried.
        f.person()->lastName()->setText(QStringLiteral("Muster"));
        QVERIFY(f.person()->errorOf(f.person()->firstName()).isEmpty());
        click(f.page->saveButton());
        QCOMPARE(f.person()->errorOf(f.person()->firstName()), QStringLiteral("Vorname ist erforderlich"));
        QVERIFY(f.person()->errorOf(f.person()->lastName()).isEmpty());
        // The draft has no serial number yet; one must be given.
        QCOMPARE(f.page->keySection()->errorOf(f.page->keySection()->serialNumber()),
                 QStringLiteral("Bitte eine Laufnummer ab 1 eingeben"));
        // Gives a wrongly sent command the chance to go out before the list is checked.
        QTest::qWait(0);
        QVERIFY(f.distributionCommands().empty());

        QLineEdit* serial = f.page->keySection()->serialNumber();
        serial->clear();
        // Pasting goes through the same filter as typing: the letter is dropped and the digits
        // around it close up to "123".
        QGuiApplication::clipboard()->setText(QStringLiteral("12a3"));
        serial->setFocus();
        serial->paste();
        QCOMPARE(serial->text(), QStringLiteral("123"));
        QTest::keyClicks(serial, QStringLiteral("x4"));
        QCOMPARE(serial->text(), QStringLiteral("1234"));
        for (QLineEdit* phone : {f.person()->phone(), f.person()->mobile()}) {
            // Digits, plus, brackets, slash, hyphen and blanks are kept and only the x is dropped.
            // The blank before it stays, so the text ends in "34 5".
            QTest::keyClicks(phone, QStringLiteral("+41 (0)79 / 12-34 x5"));
            QCOMPARE(phone->text(), QStringLiteral("+41 (0)79 / 12-34 5"));
        }
    }

    // An open form speaks the language chosen while it is open, as a form
    // opened in that language does, checks included.
    void anOpenFormFollowsTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("required");
        QTest::newRow("English") << int(AppLanguage::en) << "Function"
                                 << "First name is required";
        QTest::newRow("French") << int(AppLanguage::fr) << "Fonction"
                                << "Prénom est requis";
        QTest::newRow("Italian") << int(AppLanguage::it) << "Funzione"
                                 << "Nome è obbligatorio";
    }
    void anOpenFormFollowsTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, function);
        QFETCH(QString, required);
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.show();
        f.startDraft(set);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        // Proves that the form was German beforehand; without this a form that never showed German
        // could pass.
        QVERIFY(shownTexts(f.handout()).contains(QStringLiteral("Funktion")));

        f.scope().read(appLocaleProvider).set(AppLanguage(language));
        // These three are built after the change of language and show what a fresh form would say.
        // The open form has to show the same texts.
        KeySection key;
        PersonSection person;
        DistributionSection handout;
        // A grid lays its labels out anew; they show once the loop turns.
        QTRY_COMPARE(shownTexts(f.page->keySection()), shownTexts(&key));
        QCOMPARE(shownTexts(f.person()), shownTexts(&person));
        QCOMPARE(shownTexts(f.handout()), shownTexts(&handout));
        QVERIFY(shownTexts(f.handout()).contains(function));
        // Keeps an image of each language for looking at; nothing is compared with it.
        keepScreenshot(f.window.grab().toImage(),
                       QStringLiteral("key-form-%1.png").arg(QString::number(language)));

        // A check names its field in the new language.
        click(f.page->saveButton());
        QCOMPARE(f.person()->errorOf(f.person()->firstName()), required);
    }

    // The tab shows without the distribution form; the form is built once
    // a set is selected, after the set shows, and opens as one built with
    // the page would: in the language chosen before it was built, with what
    // the user may do.
    void theFormIsBuiltOnceASetIsSelected_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("save");
        QTest::newRow("German, may write") << int(AppLanguage::de) << 2 << "Speichern";
        QTest::newRow("French, may read") << int(AppLanguage::fr) << 1 << "Enregistrer";
    }
    void theFormIsBuiltOnceASetIsSelected() {
        QFETCH(int, language);
        QFETCH(int, level);
        QFETCH(QString, save);
        Fixture f(level);
        const qint64 set = f.seedKey("A");
        // Chosen before the form exists, so the form has to pick up the current language when it
        // is built and cannot rely on hearing of a change.
        f.scope().read(appLocaleProvider).set(AppLanguage(language));
        f.show();
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->summary()));
        // Neither the sections nor the scroll area's content exist yet. Other callers of
        // keySection() have to reckon with null in this state.
        QVERIFY(!f.page->keySection());
        QVERIFY(!f.page->form()->widget());

        f.notifier().selectKey(f.key(set));
        // Selecting a set is enough to build the form, yet the page keeps showing the set's
        // details until a draft is started.
        QTRY_VERIFY(f.page->keySection());
        QCOMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->detail()));

        f.notifier().startNewDistributionDraft(KeyDistribution::newDraft(*f.key(set), &f.clock));
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        DistributionSection handout;
        QCOMPARE(shownTexts(f.handout()), shownTexts(&handout));
        // The text is right even where the button is hidden: a reader's form is translated like
        // any other.
        QCOMPARE(f.page->saveButton()->text(), save);
        QCOMPARE(f.page->saveButton()->isVisible(), level >= 2);
    }

    // A draft is added once with id 0 and tick instants, then shows the
    // stored record with its receipt, which lands in the chosen folder.
    void draftSavedOnceThenReceipt() {
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.show();
        f.startDraft(set);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        // The draft carries an id of its own while it is local. It is remembered to show that the
        // stored record later has a different one.
        const qint64 draftId = f.state().selectedDistribution->schluesselausgabeId;
        f.page->keySection()->serialNumber()->setText(QStringLiteral("7"));
        f.person()->firstName()->setText(QStringLiteral("Anna"));
        f.person()->lastName()->setText(QStringLiteral("Muster"));
        f.person()->postalCodeCity()->setText(QStringLiteral("3000 Bern"));
        f.handout()->depot()->setText(QStringLiteral("12,50"));
        // A double click and a further click ask for several saves in a row. Only one may reach
        // the server, or the same handout would be stored more than once.
        QTest::mouseDClick(f.page->saveButton(), Qt::LeftButton);
        click(f.page->saveButton());
        QTRY_COMPARE(f.messages(AppMessageType::info), QStringList{"Formular gespeichert"});
        const auto commands = f.distributionCommands();
        QCOMPARE(commands.size(), size_t(1));
        QCOMPARE(commands[0].first, communicator::CRUD_ADD);
        const ProtoSchluesselausgabe& sent = commands[0].second;
        // The draft's local id is not sent; 0 leaves the numbering to the server.
        QCOMPARE(sent.schluesselausgabe_id(), 0);
        QCOMPARE(sent.schluessel_id(), set);
        // The full instant is stored, 15:30 included, although the form shows only the day.
        QCOMPARE(sent.schluesselausgabe_ausgabe(),
                 wire::epochMillisToTicks(AppTime::dateTime(2025, 6, 2, 15, 30).toMSecsSinceEpoch()));
        QCOMPARE(sent.schluesselausgabe_plz(), "3000");
        QCOMPARE(sent.schluesselausgabe_ort(), "Bern");
        QCOMPARE(sent.schluesselausgabe_depot(), 12.5);

        // The page swaps the draft for the stored record after the answer, so this is awaited and
        // not checked at once.
        QTRY_VERIFY(!f.state().isDraftNewDistribution);
        QVERIFY(f.state().selectedDistribution->schluesselausgabeId != draftId);
        QTRY_VERIFY(f.page->keySection()->receiptButton()->isVisible());
        // The field was filled again from the stored record: "12,50" was typed and "12.5" is what
        // the number gives.
        QCOMPARE(f.handout()->depot()->text(), QStringLiteral("12.5"));
        QCOMPARE(f.page->keySection()->receiptButton()->text(), QStringLiteral("Quittung herunterladen"));
        click(f.page->keySection()->receiptButton());
        QTRY_VERIFY(QFileInfo::exists(QDir(f.dir.path()).filePath("Quittung.pdf")));
    }

    // An edit stays in its own key set whatever set is selected, and saves
    // without any selected set too.
    void editKeepsItsKeySet() {
        Fixture f;
        const qint64 four = f.seedKey("Vier");
        const qint64 nine = f.seedKey("Neun");
        const qint64 lent = f.seedDistribution(four, "Anna", "Muster");
        f.show();
        // The selected set and the record's set differ deliberately. If the save took the selected
        // one, the record would move from set four to set nine.
        f.notifier().selectKey(f.key(nine));
        f.open(lent);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        QVERIFY(f.page->keySection()->receiptButton()->isVisible());
        f.handout()->function()->setText(QStringLiteral("Sigrist"));
        click(f.page->saveButton());
        QTRY_COMPARE(f.distributionCommands().size(), size_t(1));
        // A record that already exists is updated, not added a second time.
        QCOMPARE(f.distributionCommands()[0].first, communicator::CRUD_UPDATE);
        QCOMPARE(f.distributionCommands()[0].second.schluessel_id(), four);
        QCOMPARE(f.distributionCommands()[0].second.schluesselausgabe_funktion(), "Sigrist");
        // The save is over when its message is there; the second save further down relies on that.
        QTRY_COMPARE(f.messages(AppMessageType::info).size(), 1);
        // The form keeps what it shows after an update.
        QCOMPARE(f.handout()->function()->text(), QStringLiteral("Sigrist"));

        // Opens the same record with no set selected, so the save has nothing but the record to
        // take the set from.
        f.notifier().selectKey(std::nullopt);
        f.open(lent);
        QTRY_VERIFY(!f.state().selectedKey);
        click(f.page->saveButton());
        QTRY_COMPARE(f.distributionCommands().size(), size_t(2));
        QCOMPARE(f.distributionCommands()[1].second.schluessel_id(), four);
        // A warning here would mean that the page had demanded a selected set.
        QVERIFY(f.messages(AppMessageType::warning).isEmpty());
    }

    // The key return is stored with the next save, as the clock's instant;
    // a picked day is stored as its midnight in Zurich.
    void keyReturnAndPickedDays() {
        Fixture f;
        const qint64 set = f.seedKey("A");
        const qint64 lent = f.seedDistribution(set, "Anna", "Muster");
        f.show();
        f.open(lent);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        // There is no day to change before the key has come back; the button below sets the first
        // one.
        QVERIFY(!f.handout()->returnDate()->isEnabled());
        // Only fills the form. The check that follows makes sure that nothing is sent before the
        // user saves.
        click(f.handout()->returnKeyButton());
        QTest::qWait(0);
        QVERIFY(f.distributionCommands().empty());
        QCOMPARE(f.handout()->returnDate()->text(), QStringLiteral("02.06.2025"));
        QVERIFY(f.handout()->returnDate()->isEnabled());
        click(f.page->saveButton());
        QTRY_COMPARE(f.distributionCommands().size(), size_t(1));
        // The clock stands still, so the stored instant can be compared exactly; it carries the
        // time of day and not just the date.
        QCOMPARE(f.distributionCommands()[0].second.schluesselausgabe_zurueck(),
                 wire::epochMillisToTicks(f.clock.now().toMSecsSinceEpoch()));
        // A save runs until the server answers; the next one waits for that.
        QTRY_COMPARE(f.messages(AppMessageType::info).size(), 1);

        // The picker opens on the return day; the 10th is stored at 00:00.
        click(f.handout()->returnDate());
        QTRY_VERIFY(f.window.findChild<SuperMonthCalendar*>());
        SuperMonthCalendar* calendar = f.window.findChild<SuperMonthCalendar*>();
        QCOMPARE(calendar->model().selected(), QDate(2025, 6, 2));
        // Clicks the middle of the day's cell, as a user would, and so tests the calendar's hit
        // area as well.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(QDate(2025, 6, 10)).center());
        QTRY_COMPARE(f.handout()->returnDate()->text(), QStringLiteral("10.06.2025"));
        // The dialog has to be gone before the next click, which is meant for the save button
        // below it.
        QTRY_VERIFY(!f.dialog());
        click(f.page->saveButton());
        QTRY_COMPARE(f.distributionCommands().size(), size_t(2));
        // Midnight in Zurich: in June the offset is two hours, so the stored instant is 22:00 UTC
        // on the 9th. Taking midnight in UTC would be off by these two hours.
        QCOMPARE(f.distributionCommands()[1].second.schluesselausgabe_zurueck(),
                 wire::epochMillisToTicks(AppTime::dateTime(2025, 6, 10).toMSecsSinceEpoch()));
    }

    // The search opens on the typed name and fills the eight fields;
    // a cancelled search changes nothing.
    void personSearchFillsTheFields() {
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.show();
        f.startDraft(set);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        // Only the first name is typed, and the search has to open with exactly that. The second
        // search further down finds both names and joins them with a blank.
        f.person()->firstName()->setText(QStringLiteral("Anna"));
        click(f.person()->searchButton());
        PersonSearchDialog* search = f.window.findChild<PersonSearchDialog*>();
        QVERIFY(search);
        QCOMPARE(search->queryField()->text(), QStringLiteral("Anna"));
        QListView* list = search->resultsList();
        // The results arrive as a stream after the dialog has opened, so the row is awaited before
        // it is clicked.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(f.messages(AppMessageType::info), QStringList{"Person Anna Muster übernommen."});
        PersonSection* p = f.person();
        // Lists the fields in the order of the expected values below; the last name, for example,
        // comes from the search result and the street from the household's data.
        const QStringList filled{p->salutation()->text(), p->firstName()->text(),      p->lastName()->text(),
                                 p->street()->text(),     p->postalCodeCity()->text(), p->phone()->text(),
                                 p->mobile()->text(),     p->email()->text()};
        QCOMPARE(filled, (QStringList{"Frau", "Anna", "Muster", "Hauptweg 1", "3000 Bern", "031 111 22 33",
                                      "079 123 45 67", "anna@example.org"}));
        // The person was found in the register: the overview follows the
        // member, no notice says otherwise, and the record is saved linked.
        QTest::qWait(0);
        QVERIFY(!f.page->overview()->notFoundNotice()->isVisible());
        // The save refuses a draft without a serial number, and the search does not fill that
        // field.
        f.page->keySection()->serialNumber()->setText(QStringLiteral("3"));
        click(f.page->saveButton());
        QTRY_COMPARE(f.distributionCommands().size(), size_t(1));
        // The link to the member is what the overview goes by later; without it the record would
        // only be found by its name.
        QCOMPARE(qint64(f.distributionCommands()[0].second.key_id()), qint64(kPerson));
        // The first message is the one about the person taken over, the second that of the save.
        QTRY_COMPARE(f.messages(AppMessageType::info).size(), 2);

        QTRY_VERIFY(!f.dialog());
        // A value that the register does not have. If cancelling still filled the form, "Hauptweg
        // 1" would be back.
        p->street()->setText(QStringLiteral("Anderswo 2"));
        click(p->searchButton());
        search = f.window.findChild<PersonSearchDialog*>();
        QVERIFY(search);
        QCOMPARE(search->queryField()->text(), QStringLiteral("Anna Muster"));
        f.dialog()->reject();
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(p->street()->text(), QStringLiteral("Anderswo 2"));
        QCOMPARE(f.messages(AppMessageType::info).size(), 2);
    }

    // By member key the typed name plays no part; by name only unlinked
    // records count and the notice says so; no name asks for a person.
    void overviewFollowsThePerson() {
        Fixture f;
        const qint64 a = f.seedKey("A");
        const qint64 b = f.seedKey("B");
        // Two unlinked records for the same name in different case, and two linked to member 55
        // under different names. By name the overview has to find the first pair, by key the
        // second.
        f.seedDistribution(a, "Anna", "Muster");
        f.seedDistribution(b, "anna", "muster", 0, 1600000000000);
        const qint64 linked = f.seedDistribution(a, "Anna", "Muster", 55);
        f.seedDistribution(b, "Beat", "Frei", 55);
        f.show();
        f.startDraft(a);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        DistributionKeysOverviewSection* overview = f.page->overview();
        QVERIFY(overview->infoBox()->isVisible());
        QCOMPARE(overview->infoText()->text(),
                 QStringLiteral("Bitte Person auswählen, um die Übersicht zu sehen."));
        QVERIFY(!overview->notFoundNotice()->isVisible());

        // The first name alone is compared as a whole name, so it matches none of the records and
        // the notice appears.
        QTest::keyClicks(f.person()->firstName(), QStringLiteral("Anna"));
        QTRY_VERIFY(overview->notFoundNotice()->isVisible());
        QCOMPARE(overview->notFoundText()->text(),
                 QStringLiteral("Person nicht in der Mitgliederverwaltung gefunden."));
        QCOMPARE(overview->infoText()->text(), QStringLiteral("Keine ausgefassten Schlüssel gefunden."));
        // "Anna Muster" now matches both unlinked records. The linked one of the same name is left
        // out, which the loop below confirms by its key.
        QTest::keyClicks(f.person()->lastName(), QStringLiteral("Muster"));
        QVERIFY(overview->table());
        QCOMPARE(overview->table()->rows().size(), 2);
        for (const KeyDistribution& d : overview->table()->rows())
            QCOMPARE(d.keyId, 0);
        QVERIFY(overview->notFoundNotice()->isVisible());
        // The name is now "Musterx" and fits nobody, so the table is removed, not shown empty.
        QTest::keyClicks(f.person()->lastName(), QStringLiteral("x"));
        QVERIFY(!overview->table());

        f.open(linked);
        QTRY_COMPARE(f.person()->firstName()->text(), QStringLiteral("Anna"));
        QTRY_VERIFY(overview->table());
        // Typing re-filters into the same grid.
        const QPointer<DistributionTable> table = overview->table();
        // The record is linked to member 55, so a changed name must not change the rows: Anna's
        // and Beat's stay.
        f.person()->firstName()->setText(QStringLiteral("Jemand"));
        // The QPointer turns null when its table is deleted, so a grid built anew would be
        // noticed.
        QCOMPARE(overview->table(), table.data());
        QCOMPARE(overview->table()->rows().size(), 2);
        for (const KeyDistribution& d : overview->table()->rows())
            QCOMPARE(d.keyId, 55);
        QVERIFY(!overview->notFoundNotice()->isVisible());
    }

    // A refused update: the error stays on the bus and the form keeps its
    // input; a record stored without an issue instant shows none and keeps 0.
    void refusedSaveKeepsTheInput() {
        Fixture f;
        const qint64 set = f.seedKey("A");
        const qint64 lent = f.seedDistribution(set, "Anna", "Muster", 0, 0);
        // Refuses every save of a distribution from here on; loading the page is not affected.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::DATA_NOT_FOUND, "Ausgabe gesperrt");
        });
        f.show();
        f.open(lent);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        // An instant of 0 counts as no date. The check further down makes sure that the save sends
        // 0 again and does not invent a day.
        QCOMPARE(f.handout()->issueDate()->text(), QStringLiteral("-"));
        f.person()->street()->setText(QStringLiteral("Neuweg 3"));
        click(f.page->saveButton());
        QTRY_COMPARE(f.messages(AppMessageType::error),
                     QStringList{"Fehler beim Speichern: Exception: Ausgabe gesperrt"});
        QCOMPARE(f.distributionCommands().at(0).second.schluesselausgabe_ausgabe(), 0);
        QVERIFY(f.messages(AppMessageType::info).isEmpty());
        QCOMPARE(f.person()->street()->text(), QStringLiteral("Neuweg 3"));
        QVERIFY(f.page->saveButton()->isEnabled());
        // The client's own record is unchanged after the refusal: the new street is only in the
        // form, not in the state.
        QCOMPARE(f.state().selectedDistribution->schluesselausgabeStrasse, QString());
    }

    // Options that change while the form is open: the drop-down shows the
    // new names and ids, also when their number stays, and keeps the
    // chosen id.
    void typeOfUseFollowsChangedOptions_data() {
        QTest::addColumn<QList<TxtModel>>("changed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("current");
        // Takes the name as UTF-8, so a name with umlauts would arrive intact too.
        const auto option = [](qint64 id, const char* name) {
            TxtModel t;
            t.id = int(id);
            t.txtName = QString::fromUtf8(name);
            return t;
        };
        QTest::newRow("renamed") << QList<TxtModel>{option(1, "Dauerhaft"), option(2, "Befristet")}
                                 << QStringList{"Dauerhaft", "Befristet"} << QList<qint64>{1, 2} << 1;
        // The number of options stays at two while id 2 gives way to id 3. The chosen id 2 no
        // longer exists, so nothing is selected, shown by index -1, instead of the entry that took
        // its place.
        QTest::newRow("another in its place")
            << QList<TxtModel>{option(1, "Dauerhaft"), option(3, "Notfall")}
            << QStringList{"Dauerhaft", "Notfall"} << QList<qint64>{1, 3} << -1;
        QTest::newRow("one more") << QList<TxtModel>{option(1, "Dauerhaft"), option(2, "Zeitweise"),
                                                     option(3, "Notfall")}
                                  << QStringList{"Dauerhaft", "Zeitweise", "Notfall"}
                                  << QList<qint64>{1, 2, 3} << 1;
    }

    void typeOfUseFollowsChangedOptions() {
        QFETCH(QList<TxtModel>, changed);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, current);
        // Used on its own, without a page or a server; the options are handed in directly.
        DistributionSection section;
        TxtModel lasting;
        lasting.id = 1;
        lasting.txtName = QStringLiteral("Dauerhaft");
        TxtModel timed;
        timed.id = 2;
        timed.txtName = QStringLiteral("Zeitweise");
        section.setTypeOfUse({lasting, timed}, 2);
        QCOMPARE(section.typeOfUse()->currentText(), QStringLiteral("Zeitweise"));

        // The chosen id stays 2. In the renamed row this has to show "Befristet" at index 1, so a
        // check of the count alone would not tell that the texts need renewing.
        section.setTypeOfUse(changed, 2);
        QStringList shownNames;
        QList<qint64> shownIds;
        for (int i = 0; i < section.typeOfUse()->count(); ++i) {
            shownNames << section.typeOfUse()->itemText(i);
            shownIds << section.typeOfUse()->itemData(i).value<qint64>();
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownIds, ids);
        // The expected value is a position in the list and not an id.
        QCOMPARE(section.typeOfUse()->currentIndex(), current);
    }

    // A pick in the type-of-use drop-down leaves the focus in it; the wheel
    // turned over it next, to read on, scrolls the form and keeps the pick,
    // on screen and in what is saved.
    // "Speichern" refused by a check far above it: the form scrolls to the
    // first field with a message, its label in view, and the keyboard goes
    // there, so the user sees why and types the mend at once.
    void aRefusedSaveShowsTheFirstMessage_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("first");
        QTest::newRow("serial number") << QString() << QString() << QStringLiteral("serial");
        // Both fields are wrong here and the upper one has to win, so the order on screen decides.
        QTest::newRow("serial before e-mail")
            << QString() << QStringLiteral("anna@") << QStringLiteral("serial");
        // A valid serial number leaves the e-mail as the first field with a message.
        QTest::newRow("e-mail") << QStringLiteral("7") << QStringLiteral("anna@") << QStringLiteral("email");
    }
    void aRefusedSaveShowsTheFirstMessage() {
        QFETCH(QString, serial);
        QFETCH(QString, email);
        QFETCH(QString, first);
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.show();
        // As high as a small screen leaves: the form scrolls.
        f.window.resize(1050, 600);
        f.startDraft(set);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        QLineEdit* serialField = f.page->keySection()->serialNumber();
        QLineEdit* emailField = f.person()->email();
        f.person()->firstName()->setText(QStringLiteral("Anna"));
        f.person()->lastName()->setText(QStringLiteral("Muster"));
        serialField->setText(serial);
        emailField->setText(email);

        // Down to "Speichern" with the wheel, and a click on it.
        QWidget* viewport = f.page->form()->viewport();
        QScrollBar* scroll = f.page->form()->verticalScrollBar();
        // Without a scroll range the test would prove nothing, as every field would be in view all
        // along.
        QTRY_VERIFY(scroll->maximum() > 0);
        // True when the whole widget lies in the viewport, together with the given number of
        // pixels above it. With 24 the rectangle starts 24 higher and is 24 taller, which takes in
        // the label over the field.
        const auto inView = [viewport](const QWidget* w, int above = 0) {
            return viewport->rect().contains(
                QRect(w->mapTo(viewport, QPoint(0, -above)), w->size() + QSize(0, above)));
        };
        QPushButton* save = f.page->saveButton();
        // Stops as soon as the button is in view; the limit of 40 turns ends the loop when the
        // wheel moves nothing.
        for (int i = 0; i < 40 && !inView(save); ++i)
            turnWheel(&f.window, viewport->mapTo(&f.window, viewport->rect().center()), -1);
        QVERIFY(inView(save));
        // The serial number has to be out of sight now, otherwise the later check could pass
        // without any scrolling.
        QVERIFY(!inView(serialField));
        clickAt(&f.window, save->mapTo(&f.window, save->rect().center()));

        QLineEdit* expected = first == QStringLiteral("serial") ? serialField : emailField;
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(expected));
        // The field with its label above it.
        QTRY_VERIFY(inView(expected, 24));
        // Reads as a condition: if the serial number is expected first, it has to carry a message.
        // The next line asks the same of the e-mail whenever one was entered.
        QVERIFY(!f.page->keySection()->errorOf(serialField).isEmpty() || first != QStringLiteral("serial"));
        QVERIFY(!f.person()->errorOf(emailField).isEmpty() || email.isEmpty());
        QVERIFY(f.distributionCommands().empty());
        // The mend goes where the keyboard is.
        if (expected == serialField) {
            // Sends the keys to wherever the focus is and not to the field itself, so it proves
            // that the user can type at once.
            QVERIFY(typeKeys(QStringLiteral("7")));
            QCOMPARE(serialField->text(), QStringLiteral("7"));
        }
    }

    // A focused combo box in Qt normally takes the wheel and changes its entry. Here the wheel has
    // to scroll the form instead, and the picked type of use has to survive on screen and in the
    // saved record.
    void theWheelAfterAPickScrollsTheForm() {
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.store.withRecords([](Records& r) {
            // The page finds its types of use by txt_art, so a record with another value there
            // would not appear in the drop-down.
            for (const auto& [id, name] :
                 {std::pair(1, "Dauerhaft"), std::pair(2, "Befristet"), std::pair(3, "Vertretung")}) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_art("benutzungsart");
                t.set_txt_name(name);
                r.insert(kTenant, "txt", t);
            }
        });
        f.show();
        // Lower than the form, which then scrolls.
        f.window.resize(1280, 600);
        f.startDraft(set);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        f.page->keySection()->serialNumber()->setText(QStringLiteral("7"));
        f.person()->firstName()->setText(QStringLiteral("Anna"));
        f.person()->lastName()->setText(QStringLiteral("Muster"));
        QComboBox* box = f.handout()->typeOfUse();
        // The options are loaded separately from the form, so the test waits for them before it
        // picks one.
        QTRY_COMPARE(box->count(), 3);
        QScrollBar* scroll = f.page->form()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        f.page->form()->ensureWidgetVisible(box);
        pickInComboBox(box, QStringLiteral("Befristet"));
        // The focus in the box is the condition under which the wheel would change the entry;
        // without it the test would prove nothing.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));

        // Towards the end of the form when there is room, else back.
        const bool down = scroll->value() < scroll->maximum();
        const int before = scroll->value();
        // A negative turn moves towards the end of the form. The direction was chosen by the room
        // left, because at the very end a further turn would move nothing and look like a failure.
        turnWheel(&f.window, box->mapTo(&f.window, box->rect().center()), down ? -1 : 1);
        QCOMPARE(box->currentText(), QStringLiteral("Befristet"));
        QVERIFY2(down ? scroll->value() > before : scroll->value() < before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(scroll->value())));
        // The position after the wheel, kept to show that the save does not make the form jump.
        const int scrolled = scroll->value();
        click(f.page->saveButton());
        QTRY_COMPARE(f.distributionCommands().size(), size_t(1));
        // Id 2 is "Befristet"; a wheel that had moved the entry would have sent 1 or 3.
        QCOMPARE(f.distributionCommands()[0].second.txt_id_benutzungsart(), 2);
        // The stored record the draft turned into stays where it was saved.
        QTRY_VERIFY(!f.state().isDraftNewDistribution);
        // The receipt button shows once the stored record has replaced the draft, so the position
        // is compared after the form was filled anew.
        QTRY_VERIFY(f.page->keySection()->receiptButton()->isVisible());
        QCOMPARE(scroll->value(), scrolled);
    }

    // Types of use that failed to load are not an empty list: the form says
    // why under the drop-down and gets them by the one retry path, the
    // user's "Erneut versuchen" or the connection coming back.
    void typeOfUseThatFailedToLoadSaysWhyAndComesBack_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Erneut versuchen") << true;
        QTest::newRow("connection back") << false;
    }
    void typeOfUseThatFailedToLoadSaysWhyAndComesBack() {
        QFETCH(bool, byButton);
        Fixture f;
        const qint64 set = f.seedKey("A");
        f.store.withRecords([](Records& r) {
            for (const auto& [id, name] : {std::pair(1, "Dauerhaft"), std::pair(2, "Befristet")}) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_art("benutzungsart");
                t.set_txt_name(name);
                r.insert(kTenant, "txt", t);
            }
        });
        // The record already has the type of use 2. The form has to keep that id while the list is
        // missing and show its name later.
        const qint64 lent = f.seedDistribution(set, "Anna", "Muster", 0, 1700000000000, 2);
        // The server out of reach for the types of use (the call's own
        // repeat included) until the test says.
        auto outage = std::make_shared<std::atomic<bool>>(true);
        f.store.onQueryStream(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, [outage](Records& r,
                                                                                    const StoreCall& call) {
            core::ProtoTxt wanted;
            call.query->data().UnpackTo(&wanted);
            // Only the types of use fail. Other kinds of text are still answered, so the rest of
            // the page loads as usual.
            if (*outage && wanted.txt_art() == "benutzungsart")
                return StoreAnswer{Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"), {}};
            std::vector<communicator::ProtoQuery> items;
            // Once the outage is over, this does the filtering by kind itself and sends the stored
            // records on unchanged.
            for (const auto& [id, record] : r.all(call.tenantId, "txt")) {
                core::ProtoTxt txt;
                if (record.UnpackTo(&txt) && txt.txt_art() == wanted.txt_art())
                    *items.emplace_back().mutable_data() = record;
            }
            return StoreAnswer{Reply::stream(std::move(items)), {}};
        });
        f.show();
        f.open(lent);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        QPointer<FailedLoadView> failure;
        // The assignment inside the condition is intended: the view may not exist yet, so each
        // attempt looks for it again.
        QTRY_VERIFY((failure = f.page->form()->findChild<FailedLoadView*>()) && failure->isVisible());
        QCOMPARE(failure->text(), QStringLiteral("Die Benutzungsarten konnten nicht geladen werden. "
                                                 "Der Server ist nicht erreichbar."));
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        // An empty drop-down alone looks like a tenant without types of use, which is why the
        // message beside it matters.
        QCOMPARE(f.handout()->typeOfUse()->count(), 0);

        *outage = false;
        // Both branches have to lead to the same result below: one presses the button as a user
        // does, the other calls the shared retry as a returning connection would.
        if (byButton)
            click(failure->retryButton());
        else
            f.scope().read(failedLoadRetryProvider).retry(momentNow());
        QTRY_COMPARE(f.handout()->typeOfUse()->count(), 2);
        // The record's id 2 was kept through the failure and now finds its name.
        QCOMPARE(f.handout()->typeOfUse()->currentText(), QStringLiteral("Befristet"));
        // The view is dereferenced here, so it is expected to still exist and only be hidden.
        QVERIFY(!failure->isVisible());
    }

    // Read access only: nothing in the form can be saved or returned.
    void readLevelOffersNoSave() {
        // Level 1 leaves out bit 11. The record is seeded in the store directly because this user
        // could not save one.
        Fixture f(1);
        const qint64 set = f.seedKey("A");
        const qint64 lent = f.seedDistribution(set, "Anna", "Muster");
        f.show();
        f.open(lent);
        QTRY_COMPARE(f.page->currentView(), static_cast<QWidget*>(f.page->form()));
        QVERIFY(!f.page->saveButton()->isVisible());
        QVERIFY(!f.handout()->returnKeyButton()->isVisible());
        // Looking up a person changes nothing on the server and stays open to readers.
        QVERIFY(f.person()->searchButton()->isVisible());
        // Called directly because the button is hidden. The page itself has to refuse, so that
        // another way to trigger a save, such as a shortcut, could not get past the missing right.
        f.page->save();
        QTest::qWait(0);
        QVERIFY(f.distributionCommands().empty());
    }
};

ORV_TEST_MAIN(TestKeyManagementPage)

} // namespace tst_key_management_page

#include "tst_key_management_page.moc"
