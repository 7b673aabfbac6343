/*
 * Exercises key sets at three levels: the rows computed for the drawer, the context menu of a
 * set's tile, and the dialog that creates or edits a set. The row and menu tests work on plain
 * values. The dialog tests go through one fixture, in which repositories over the test client's
 * gateway serve sample records, and the categories must be loaded before a dialog is built. What a
 * dialog's submit() returns is compared with the fields typed in, with the stored record and with
 * the message sent over the wire. The last test opens the dialogs over a window, as the
 * application does.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/components/widgets/switch_button.h"
#include "core/l10n/app_localizations.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"
#include "modules/key_management/services/key_drawer_rows.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/await_answer.h"
#include "support/open_dialogs.h"
#include "support/repository_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_sets {

namespace {

// Categories are looked up under this tenant, so it has to be one for which the sample holds some;
// dialogNewSetAndAmount expects at least four.
constexpr int kTenant = 1;

// Fields not set here keep the defaults of KeyModel; a test that needs a category, a tenant or a
// ts assigns it afterwards, as dialogExistingSet does.
KeyModel key(qint64 id, const QString& number, qint64 pieces = 5, bool active = true) {
    return KeyModel{.schluesselId = id,
                    .schluesselNummer = number,
                    .schluesselActiv = active ? 1 : 0,
                    .schluesselAnzahl = pieces};
}

// One record stands for one piece of the set. A 0 in schluesselausgabeZurueck makes it open; a
// returned one carries a later value than the issue.
KeyDistribution out(qint64 keyId, bool open = true) {
    return KeyDistribution{
        .schluesselId = keyId, .schluesselausgabeAusgabe = 100, .schluesselausgabeZurueck = open ? 0 : 200};
}

// Keeps the row order, so a single comparison checks both which rows are present and how they are
// sorted.
QStringList numbers(const QList<KeyDrawerRow>& rows) {
    QStringList out;
    for (const KeyDrawerRow& r : rows)
        out.append(r.key.schluesselNummer);
    return out;
}

// A scope over the devserver's core and key-management samples, whose
// categories ("schluesseltyp") the dialog offers.
struct Fixture : RepositoryFixture<> {
    // Members are built in this order and destroyed in reverse: files needs the path of dir, and
    // the window, with the dialogs still inside it, goes before the scope and the clock.
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    // A new set takes its id from this clock, and the test reads now() again after submit(), so
    // the time must not move on by itself.
    ManualClock clock{AppTime::dateTime(2025, 3, 14, 9, 30)};
    AppScope scope;
    QWidget window;

    // The samples are in the store before the scope is asked for anything, so the first load
    // already finds them.
    Fixture() {
        installCoreSample(store, files, {});
        installKeyManagementSample(store, files, {});
        // Both factories capture the address of the fixture, which therefore has to stay where it
        // was built.
        scope.overrideWith(keyManagementRepositoryProvider, [this](AppScope&) {
            return std::make_unique<KeyManagementRepository>(client.gateway);
        });
        scope.overrideWith(coreRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<CoreRepository>(client.gateway); });
        window.resize(900, 900);
        window.show();
    }

    // Waits until the state holds a value. QVERIFY returns without a value, which a function
    // returning a reference cannot do, so a failed load ends the run through qFatal.
    KeyTxtOptionsNotifier& categories() {
        auto& c = scope.read(keyTxtOptionsProvider, KeyTxtOptionsKey{kTenant, KeyTxtKind::keyCategory});
        if (!TestGateway::waitFor([&] { return c.state().hasValue(); }))
            qFatal("categories did not load");
        return c;
    }

    // Loading first means that an empty selection in the category box says something about the
    // record, not about a list still on its way. The caller owns the dialog, which must go before
    // the fixture because it was given the scope and the clock.
    std::unique_ptr<KeyConfigurationDialog> dialog(KeyConfigurationOptions options) {
        categories();
        return std::make_unique<KeyConfigurationDialog>(scope, kTenant, std::move(options), &clock);
    }

    // Null while no dialog is open over the window; dialogAnswers polls it both for the opening
    // and for the closing.
    KeyConfigurationDialog* openBody() const { return window.findChild<KeyConfigurationDialog*>(); }
    QPushButton* button(const QString& text) const { return openDialogButton(&window, text); }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// it is named after.
class TestKeySets : public QObject {
    Q_OBJECT

private slots:
    // Order by number in code units, free over total, and what is struck
    // through in each mode.
    void drawerRows() {
        // Code units put "1" before "9" and "Z" before "a", giving 10, 9, A, Z, a. Sorting by
        // numeric value would put 9 first, and ignoring case would move Z to the end.
        const QList<KeyModel> keys{key(1, "9"), key(2, "10", 2), key(3, "a"), key(4, "A", 3, false),
                                   key(5, "Z")};
        // Set 1 has two open records, so 5 - 2 = 3 are free; set 2 has three for two pieces, hence
        // -1. Set 5 has only a returned record and set 3 none, the two cases the strike-through
        // must tell apart.
        const QList<KeyDistribution> list{out(1), out(1), out(2), out(2), out(2), out(5, false)};
        const QList<KeyDrawerRow> all = keyDrawerRows(keys, list, key(4, "A"), ActiveDataViewMode::allData);
        QCOMPARE(numbers(all), (QStringList{"10", "9", "A", "Z", "a"}));
        QCOMPARE(all[1].countText(), QStringLiteral("3 / 5"));
        // Three out of a set of two: over-issued by one.
        QCOMPARE(all[0].countText(), QStringLiteral("-1 / 2"));
        // The key passed as selected differs from the listed one in its pieces and its active
        // flag, so the row is found without the whole records being equal.
        QVERIFY(all[2].selected);
        // Inactive and fully returned sets are struck through; one never
        // handed out ("a") is not.
        QCOMPARE((QList<bool>{all[0].struckThrough, all[1].struckThrough, all[2].struckThrough,
                              all[3].struckThrough, all[4].struckThrough}),
                 (QList<bool>{false, false, true, true, false}));

        // The inactive "A" drops out although it is the selected one. "Z" stays because its set is
        // active, and loses the strike-through it has under allData.
        const QList<KeyDrawerRow> active =
            keyDrawerRows(keys, list, key(4, "A"), ActiveDataViewMode::activeOnly);
        QCOMPARE(numbers(active), (QStringList{"10", "9", "Z", "a"}));
        for (const KeyDrawerRow& r : active)
            QVERIFY(!r.struckThrough);
    }

    void tileMenu_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("hasOpen");
        QTest::addColumn<bool>("mayWrite");
        QTest::addColumn<QString>("toggleLabel");
        // In the order of the menu: new, edit, toggle, delete.
        QTest::addColumn<QList<bool>>("enabled");
        // Open pieces block only the deactivation; deleting stays enabled.
        QTest::newRow("active with open")
            << true << true << true << "Deaktivieren" << QList<bool>{true, true, false, true};
        QTest::newRow("active without open")
            << true << false << true << "Deaktivieren" << QList<bool>{true, true, true, true};
        // Open pieces do not stop an inactive set from being activated again.
        QTest::newRow("inactive") << false << true << true << "Aktivieren"
                                  << QList<bool>{true, true, true, true};
        QTest::newRow("read only") << true << false << false << "Deaktivieren"
                                   << QList<bool>{false, false, false, false};
    }
    void tileMenu() {
        QFETCH(bool, active);
        QFETCH(bool, hasOpen);
        QFETCH(bool, mayWrite);
        QFETCH(QString, toggleLabel);
        QFETCH(QList<bool>, enabled);
        // The callbacks write here by reference, so it is declared before the source that holds
        // them.
        QStringList called;
        KeyTileContextMenuDataSource source({[&] { called << "new"; }, [&] { called << "edit"; },
                                             [&] { called << "toggle"; }, [&] { called << "delete"; }},
                                            active, hasOpen, mayWrite, AppLocalizations::german(),
                                            0xFFFF0000);
        const auto entries = source.actionsForContext(std::nullopt);
        QStringList labels;
        QList<bool> states;
        for (const auto& e : entries) {
            labels << e.label;
            states << e.isEnabled;
        }
        QCOMPARE(labels, (QStringList{"Neue Ausgabe", "Bearbeiten", toggleLabel, "Löschen"}));
        QCOMPARE(states, enabled);
        // The colour passed to the source ends up on the delete entry.
        QCOMPARE(entries[3].color, std::optional<quint32>(0xFFFF0000));
        QStringList expected;
        const QStringList names{"new", "edit", "toggle", "delete"};
        // Disabled entries are chosen too, and their callbacks must stay silent. In the row
        // "active with open" the third flag is false, so called ends as new, edit, delete.
        for (int i = 0; i < entries.size(); ++i) {
            chooseContextMenuAction(source, std::optional<KeyModel>(), entries[i]);
            if (enabled[i])
                expected << names[i];
        }
        QCOMPARE(called, expected);
    }

    // A new set: amount 1, no category, empty texts; the amount's minimum.
    void dialogNewSetAndAmount() {
        Fixture f;
        auto d = f.dialog({});
        QCOMPARE(d->amountEdit()->text(), QStringLiteral("1"));
        QVERIFY(d->numberEdit()->text().isEmpty());
        QVERIFY(d->descriptionEdit()->text().isEmpty());
        QVERIFY(d->hookEdit()->text().isEmpty());
        // -1 is Qt's index for no selection; submit() below turns it into txtIdTyp 0.
        QCOMPARE(d->categoryBox()->currentIndex(), -1);
        QVERIFY(d->categoryBox()->count() >= 4);
        QVERIFY(d->activeSwitch()->value());
        // Options without a minimum ask for at least 1. An accepted amount gives nullopt, a
        // refused one the message.
        QCOMPARE(d->validateAmount(QString()), QStringLiteral("Bitte mindestens 1 eingeben"));
        QCOMPARE(d->validateAmount(QStringLiteral("1")), std::nullopt);

        // The option can raise the minimum but not take it below 1: 3 stays 3, while 0 and -4
        // become 1. "0" fails in all three cases, so the message reveals the minimum in force.
        for (const auto& [minimum, message] :
             {std::pair{3, QStringLiteral("Bitte mindestens 3 eingeben")},
              std::pair{0, QStringLiteral("Bitte mindestens 1 eingeben")},
              std::pair{-4, QStringLiteral("Bitte mindestens 1 eingeben")}}) {
            auto m = f.dialog({.minimumAmount = minimum});
            QCOMPARE(m->validateAmount(QStringLiteral("0")), message);
        }

        // Letters typed or pasted into the amount are dropped.
        d->amountEdit()->clear();
        // The keys arrive one at a time: the x is refused alone and the 2 after it still lands,
        // giving 12.
        QTest::keyClicks(d->amountEdit(), QStringLiteral("1x2"));
        QCOMPARE(d->amountEdit()->text(), QStringLiteral("12"));

        // Save checks: an empty number and amount are refused.
        d->amountEdit()->clear();
        // Both errors show after one call, so the checks do not stop at the first field refused.
        QVERIFY(!d->submit());
        // The dialog itself is never shown, and isVisible() would be false for its labels;
        // isVisibleTo() tells whether they would appear along with it.
        QVERIFY(d->amountError()->isVisibleTo(d.get()));
        QCOMPARE(d->amountError()->text(), QStringLiteral("Bitte mindestens 1 eingeben"));
        QVERIFY(d->numberError()->isVisibleTo(d.get()));

        // A filled-in new set: temporary id from the clock, hook 0.
        d->numberEdit()->setText(QStringLiteral(" K-7 "));
        d->amountEdit()->setText(QStringLiteral("4"));
        const std::optional<KeyModel> saved = d->submit();
        QVERIFY(saved);
        QCOMPARE(saved->schluesselId, f.clock.now().toMSecsSinceEpoch());
        QCOMPARE(saved->schluesselNummer, QStringLiteral("K-7"));
        QCOMPARE(saved->schluesselHaken, 0);
        QCOMPARE(saved->schluesselAnzahl, 4);
        QCOMPARE(saved->schluesselActiv, 1);
        QCOMPARE(saved->txtIdTyp, 0);
    }

    // Amount and hook go to 32-bit wire fields: the largest value passes,
    // anything beyond is refused with a message instead of being cut to
    // another number (4294967295 to -1).
    void dialogNumbersFitTheWire_data() {
        QTest::addColumn<bool>("hook");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: saved as typed
        const QString tooLarge = QStringLiteral("Die Zahl ist zu gross (höchstens 2147483647)");
        QTest::newRow("amount largest") << false << "2147483647" << QString();
        QTest::newRow("amount one past") << false << "2147483648" << tooLarge;
        QTest::newRow("amount all bits") << false << "4294967295" << tooLarge;
        // Beyond even qint64, so it cannot be parsed and then compared; it must still get the
        // message for too large a number, not the one for a missing amount.
        QTest::newRow("amount beyond 64 bits") << false << "99999999999999999999" << tooLarge;
        QTest::newRow("hook largest") << true << "2147483647" << QString();
        QTest::newRow("hook one past") << true << "2147483648" << tooLarge;
        QTest::newRow("hook all bits") << true << "4294967295" << tooLarge;
    }

    void dialogNumbersFitTheWire() {
        QFETCH(bool, hook);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        auto d = f.dialog({.minimumAmount = 2});
        // Number and amount get valid values first, then the field under test is overwritten, so a
        // refusal can only come from that field.
        d->numberEdit()->setText(QStringLiteral("K-1"));
        d->amountEdit()->setText(QStringLiteral("2"));
        (hook ? d->hookEdit() : d->amountEdit())->setText(text);
        const std::optional<KeyModel> saved = d->submit();
        QLabel* error = hook ? d->hookError() : d->amountError();
        QCOMPARE(saved.has_value(), message.isEmpty());
        QCOMPARE(error->isVisibleTo(d.get()), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(error->text(), message);
            return;
        }
        QCOMPARE(hook ? saved->schluesselHaken : saved->schluesselAnzahl, text.toLongLong());
        // Follows the accepted value into the wire message and compares there in 64 bits, so a
        // number changed by the narrower field would show.
        const auto wire = KeyManagementKeyMappers::toProtoSchluessel(*saved, kTenant, true);
        QCOMPARE(qint64(hook ? wire.schluessel_haken() : wire.schluessel_anzahl()), text.toLongLong());
    }

    // An unknown stored category shows the hint and is kept; the switch
    // rules with canDeactivate false.
    void dialogExistingSet() {
        Fixture f;
        KeyModel stored = key(42, "B", 6);
        // An id the sample does not offer. The box stays at -1, which means 0 for a new set, so
        // the saved id has to come from the stored record.
        stored.txtIdTyp = 987654;
        stored.pfarreiId = kTenant;
        stored.ts = QByteArray("v1");
        auto d = f.dialog({.existing = stored, .minimumAmount = 2, .canDeactivate = false});
        QCOMPARE(d->categoryBox()->currentIndex(), -1);
        // canDeactivate false locks the switch only while the stored set is active; the inactive
        // one below can still be switched on.
        QVERIFY(!d->activeSwitch()->isEnabled());
        QCOMPARE(d->validateAmount(QStringLiteral("1")), QStringLiteral("Bitte mindestens 2 eingeben"));
        const std::optional<KeyModel> saved = d->submit();
        QVERIFY(saved);
        QCOMPARE(saved->schluesselId, 42);
        QCOMPARE(saved->txtIdTyp, 987654);
        QCOMPARE(saved->ts, std::optional<QByteArray>("v1"));

        stored.schluesselActiv = 0;
        auto inactive = f.dialog({.existing = stored, .canDeactivate = false});
        QVERIFY(inactive->activeSwitch()->isEnabled());
        // Raises the switch's signal directly; the dialog has to take over the requested value for
        // submit() to return 1.
        emit inactive->activeSwitch()->toggleRequested(true);
        QCOMPARE(inactive->submit()->schluesselActiv, 1);

        // Without the switch an edited set keeps its flag.
        auto hidden = f.dialog({.existing = stored, .showActiveSwitch = false});
        // The accessor gives null when the switch is left out, so callers must check it.
        QVERIFY(!hidden->activeSwitch());
        // The stored flag is 0 by now, unlike the 1 a new set gets, so the result shows which of
        // the two was used.
        QCOMPARE(hidden->submit()->schluesselActiv, 0);
    }

    // The dialog as the drawer opens it: Save hands the record back, Cancel
    // nothing.
    void dialogAnswers() {
        Fixture f;
        // The show functions do not pass through dialog(), so the categories are loaded here.
        f.categories();
        using Answer = std::optional<KeyModel>;
        Pending<Answer> added(
            [&](Callback<Answer> done) { showAddKeyDialog(&f.window, f.scope, kTenant, done, &f.clock); });
        QTRY_VERIFY(f.openBody());
        QCOMPARE(f.openBody()->window()->findChild<AppDialog*>()->titleLabel()->text(),
                 QStringLiteral("Schlüssel erfassen"));
        QVERIFY(!f.openBody()->activeSwitch());
        // The number is all that has to be typed, because the amount already stands at 1.
        f.openBody()->numberEdit()->setText(QStringLiteral("N1"));
        f.button("Speichern")->click();
        const Answer saved = added.take();
        QVERIFY(saved.has_value());
        QCOMPARE(saved->schluesselNummer, QStringLiteral("N1"));
        QCOMPARE(saved->schluesselActiv, 1);

        // Without this wait the next check for an open body could be met by the first dialog while
        // it is still closing.
        QTRY_VERIFY(!f.openBody());
        Pending<Answer> edited([&](Callback<Answer> done) {
            showEditKeyDialog(&f.window, f.scope, kTenant, key(5, "E"), 1, done);
        });
        QTRY_VERIFY(f.openBody());
        f.button("Abbrechen")->click();
        // Cancelling still answers, with an empty optional, so the opener can tell it from a saved
        // record.
        QVERIFY(!edited.take().has_value());
    }
};

ORV_TEST_MAIN(TestKeySets)

} // namespace tst_key_sets

#include "tst_key_sets.moc"
