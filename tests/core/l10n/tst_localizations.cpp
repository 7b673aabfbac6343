/*
 * Tests how a language is found and which texts it yields, from a plain lookup by locale up to a
 * holder that follows the user's choice. The first tests ask AppLocalizations directly; the later
 * ones go through an AppScope, where a replaced system locale and the chosen language together
 * decide the result. Each test that needs a scope builds its own, so no choice carries over and
 * the tests may run in any order.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_localizations {

class TestLocalizations : public QObject {
    Q_OBJECT

private slots:
    void lookupByLanguageAlone_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // empty: unsupported
        // The region must not matter: de_CH and de_DE both lead to "de".
        QTest::newRow("de_CH") << "de_CH"
                               << "de";
        QTest::newRow("de_DE") << "de_DE"
                               << "de";
        QTest::newRow("en_US") << "en_US"
                               << "en";
        QTest::newRow("en_GB") << "en_GB"
                               << "en";
        QTest::newRow("fr_CH") << "fr_CH"
                               << "fr";
        QTest::newRow("it_CH") << "it_CH"
                               << "it";
        QTest::newRow("es_ES") << "es_ES"
                               << "";
        // A known country does not help an unknown language. Swiss German, French and Italian are
        // found above, yet rm_CH is refused.
        QTest::newRow("rm_CH") << "rm_CH"
                               << "";
    }
    void lookupByLanguageAlone() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QLocale l(locale);
        const Result<const AppLocalizations*> r = lookupAppLocalizations(l);
        // isSupported and the lookup answer the same question by two routes, so each row checks
        // both against one expected value.
        QCOMPARE(AppLocalizations::isSupported(l), !expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY(!r.isOk());
            // The error has to name the locale that was refused, such as es_ES. The second
            // argument prints the message received when the check fails.
            QVERIFY2(r.errorMessage().contains(l.name()), qPrintable(r.errorMessage()));
        } else {
            // QVERIFY leaves the function on failure, so value() is reached only for a successful
            // result.
            QVERIFY(r.isOk());
            QCOMPARE(r.value()->localeName(), expected);
        }
    }

    void supportedLocalesInOrder() {
        QList<QLocale::Language> languages;
        for (const QLocale& l : AppLocalizations::supportedLocales())
            languages << l.language();
        // The list comparison covers order as well as content, so a reordered or added language
        // fails here. The extra parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(languages, (QList<QLocale::Language>{QLocale::German, QLocale::English, QLocale::French,
                                                      QLocale::Italian}));
    }

    // Texts chosen by kind: Italian, French, English, German otherwise.
    void keyedTextsPerLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("newGroup");
        QTest::addColumn<QString>("dashboardLoadFailed");
        QTest::addColumn<QString>("worktimeConfigLoadFailed");
        QTest::newRow("de") << AppLanguage::de << "Neue Gruppe"
                            << "Dashboard-Konfiguration konnte nicht geladen werden."
                            << "Die Arbeitszeit-Konfiguration konnte nicht geladen werden.";
        QTest::newRow("en") << AppLanguage::en << "New group"
                            << "The dashboard configuration could not be loaded."
                            << "The worktime configuration could not be loaded.";
        // The French texts keep their own apostrophes: typographic in one,
        // straight in the other.
        QTest::newRow("fr") << AppLanguage::fr << "Nouveau groupe"
                            << QStringLiteral("La configuration du tableau de bord n’a pas pu être chargée.")
                            << QStringLiteral(
                                   "La configuration du temps de travail n'a pas pu être chargée.");
        QTest::newRow("it") << AppLanguage::it << "Nuovo gruppo"
                            << "Non è stato possibile caricare la configurazione della dashboard."
                            << QStringLiteral(
                                   "Non è stato possibile caricare la configurazione dell'orario di lavoro.");
    }
    void keyedTextsPerLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, newGroup);
        QFETCH(QString, dashboardLoadFailed);
        QFETCH(QString, worktimeConfigLoadFailed);
        // One object serves the whole row, so the three texts and the code below are shown to
        // belong to the same language.
        const AppLocalizations& l = AppLocalizations::of(language);
        QCOMPARE(l.membersNewGroup(), newGroup);
        QCOMPARE(l.dashboardConfigLoadFailed(), dashboardLoadFailed);
        QCOMPARE(l.worktimeConfigLoadFailed(), worktimeConfigLoadFailed);
        // Each argument of pick is the code of its own language, so the result must equal
        // localeName(). With fr the third argument is returned, "fr"; two swapped positions would
        // give a different code.
        QCOMPARE(l.pick(u"de", u"en", u"fr", u"it"), l.localeName());
    }

    void concreteKinds() {
        // The cast is made on a pointer, so a wrong class yields null and a failed check instead
        // of an exception.
        QVERIFY(dynamic_cast<const AppLocalizationsDe*>(&AppLocalizations::of(AppLanguage::de)));
        QVERIFY(dynamic_cast<const AppLocalizationsEn*>(&AppLocalizations::of(AppLanguage::en)));
        QVERIFY(dynamic_cast<const AppLocalizationsFr*>(&AppLocalizations::of(AppLanguage::fr)));
        QVERIFY(dynamic_cast<const AppLocalizationsIt*>(&AppLocalizations::of(AppLanguage::it)));
    }

    // The holder for code outside the widget tree: chosen language, else the
    // system's, German for any other.
    void providerFollowsChoiceAndSystem_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Spanish system") << "es_ES"
                                        << "de";
        QTest::newRow("Swiss French system") << "fr_CH"
                                             << "fr";
        QTest::newRow("Italian system") << "it_IT"
                                        << "it";
    }
    void providerFollowsChoiceAndSystem() {
        QFETCH(QString, system);
        QFETCH(QString, expected);
        AppScope scope;
        // The replacement comes before the holder is read, so that its first language already
        // stems from this locale and not from the machine. The lambda keeps its own copy of the
        // name.
        scope.overrideWith(systemLocaleProvider,
                           [system](AppScope&) { return std::make_unique<QLocale>(system); });
        // This reference is used to the end of the test, so the holder must stay the same object
        // and update itself when the choice changes.
        AppLocalizationsHolder& holder = scope.read(appLocalizationsProvider);
        QCOMPARE(holder.l10n().localeName(), expected);

        // The spy starts after the first read and thus counts just the two changes below.
        QSignalSpy spy(&holder, &StateHolder::changed);
        scope.read(appLocaleProvider).set(AppLanguage::en);
        QCOMPARE(holder.l10n().localeName(), QStringLiteral("en"));
        // One change of language gives exactly one signal. On the Italian system the path is it,
        // en, it, with counts of 1 and then 2.
        QCOMPARE(spy.count(), 1);
        // An empty optional withdraws the choice, which brings back the system's language, or
        // German where that is not offered.
        scope.read(appLocaleProvider).set(std::nullopt);
        QCOMPARE(holder.l10n().localeName(), expected);
        QCOMPARE(spy.count(), 2);
    }

    // A choice belongs to its scope. A value kept in a static variable would pass the first check
    // and fail the second.
    void choiceStartsAbsentInEveryScope() {
        auto scope = std::make_unique<AppScope>();
        QVERIFY(!scope->read(appLocaleProvider).state().has_value());
        scope->read(appLocaleProvider).set(AppLanguage::it);
        // The new scope is built before the assignment destroys the old one, so for a moment both
        // exist. Italian chosen in the old one must still not show in the new.
        scope = std::make_unique<AppScope>();
        QVERIFY(!scope->read(appLocaleProvider).state().has_value());
    }
};

ORV_TEST_GUILESS_MAIN(TestLocalizations)

} // namespace tst_localizations

#include "tst_localizations.moc"
