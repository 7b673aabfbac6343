/*
 * Shows real widgets under a UiContext and checks that language, theme, layout and fonts reach
 * them. A ResettableProviderScope holds the choices, the UiContext follows it and updates the
 * application, and the widgets read their values through BuildContextX. The tests create them in
 * that order, scopes, then context, then widgets, so that destruction runs backwards and nothing
 * outlives what it refers to. The context must also be gone when a test ends, because one test
 * expects none to be current.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_ui_context {

namespace {

// A widget in the plain Qt way: it retranslates on LanguageChange.
class ClassicLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Counts the events so that a test can tell one retranslation from several with the same final
    // text.
    int languageChanges = 0;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) {
            ++languageChanges;
            // The text is fetched anew through the widget, since the language may differ from the
            // one it was first built with.
            setText(BuildContextX::l10n(this).worktimeTabWork());
        }
        // The event goes on to QLabel in either case, as the base class has its own work to do on
        // changes of font, style and language.
        QLabel::changeEvent(e);
    }
};

// A window with two labels that use bindUi and one that relies on Qt's event, so both ways of
// retranslating can be compared. The labels are children of the window, which deletes them; the
// pointers here do not own them.
struct Page {
    QWidget window;
    QLabel* group = nullptr;
    QLabel* person = nullptr;
    ClassicLabel* classic = nullptr;

    Page() {
        auto* column = new QVBoxLayout(&window);
        group = new QLabel(&window);
        person = new QLabel(&window);
        classic = new ClassicLabel(&window);
        column->addWidget(group);
        column->addWidget(person);
        column->addWidget(classic);
        // No other line gives these two labels a text, so the tests rely on bindUi running the
        // callback at once as well as after each switch. The callback captures this, so the Page
        // must stay where it was built.
        bindUi(group, [this] { group->setText(BuildContextX::l10n(group).membersNewGroup()); });
        bindUi(person, [this] { person->setText(BuildContextX::l10n(person).membersNewPerson()); });
        // The first text is set by hand, because LanguageChange reports a change and not the
        // initial state.
        classic->setText(BuildContextX::l10n(classic).worktimeTabWork());
        window.resize(300, 200);
        window.show();
    }

    // The order group, person, classic is the order of the expected lists in the test table.
    QStringList texts() const { return {group->text(), person->text(), classic->text()}; }
};

// Makes a setup step that replaces the system locale. The name is captured by value in both
// lambdas because they run after this function has returned, and the step is applied again to the
// scope that follows a reset.
ResettableProviderScope::Configure systemLocale(const QString& name) {
    return [name](AppScope& s) {
        s.overrideWith(systemLocaleProvider, [name](AppScope&) { return std::make_unique<QLocale>(name); });
    };
}

} // namespace

class TestUiContext : public QObject {
    Q_OBJECT

private slots:
    void systemLanguageDecidesUntilAChoice_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QStringList>("expected");
        // Spanish is not among the offered languages, so German takes its place; the Swiss region
        // in the next row does not stand in the way of French.
        QTest::newRow("Spanish gives German")
            << "es_ES" << QStringList{"Neue Gruppe", "Neue Person", "Arbeit"};
        QTest::newRow("Swiss French")
            << "fr_CH" << QStringList{"Nouveau groupe", "Nouvelle personne", "Travail"};
    }
    void systemLanguageDecidesUntilAChoice() {
        QFETCH(QString, system);
        QFETCH(QStringList, expected);
        ResettableProviderScope scopes(systemLocale(system));
        // The brightness given here acts as the platform's and holds as long as the theme mode is
        // system.
        UiContext context(scopes, UiContext::Options{true, Brightness::light});
        Page page;
        QCOMPARE(page.texts(), expected);
    }

    // Choosing a language switches every text in the same turn of the event
    // loop; signing out goes back to the system language and theme.
    void switchingAndSigningOut() {
        ResettableProviderScope scopes(systemLocale(QStringLiteral("es_ES")));
        UiContext context(scopes, UiContext::Options{true, Brightness::light});
        Page page;
        // Created after the context, so its start-up is not counted. The language switch and the
        // dark theme below then make exactly two.
        QSignalSpy changed(&context, &UiContext::changed);

        scopes.scope().read(appLocaleProvider).set(AppLanguage::en);
        QCOMPARE(context.l10n().localeName(), QStringLiteral("en"));
        // Bound widgets switch at once; the classic one with its LanguageChange.
        QCOMPARE(page.group->text(), QStringLiteral("New group"));
        // A plain comparison is deliberate here: bound labels must have changed before control
        // returns to the event loop.
        QCOMPARE(page.person->text(), QStringLiteral("New person"));
        // QTRY_COMPARE keeps the event loop running until the text matches or time runs out, which
        // lets the LanguageChange event arrive.
        QTRY_COMPARE(page.classic->text(), QStringLiteral("Work"));
        QCOMPARE(page.classic->languageChanges, 1);

        scopes.scope().read(themeControllerProvider).setDark();
        QCOMPARE(context.brightness(), Brightness::dark);
        // The theme has to reach both the application's palette and its style sheet. The palette
        // check expects a grey of 0x24 in all three channels, and the next one looks for the
        // primary colour written as CSS.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x24, 0x24, 0x24));
        QVERIFY(qApp->styleSheet().contains(cssColor(buildDarkTheme().colorScheme.primary)));
        QCOMPARE(changed.count(), 2);

        // Sign-out replaces the scope: system language and theme mode again.
        scopes.reset();
        // The Spanish system locale is still in force after the reset, which leads to German
        // again. Had the setup step not been repeated, the machine's own locale would decide.
        QCOMPARE(context.l10n().localeName(), QStringLiteral("de"));
        QCOMPARE(context.themeMode(), ThemeMode::system);
        // The mode is system again, so the light brightness from the options returns although dark
        // had been set before.
        QCOMPARE(context.brightness(), Brightness::light);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(page.group->text(), QStringLiteral("Neue Gruppe"));
        QTRY_COMPARE(page.classic->text(), QStringLiteral("Arbeit"));

        // The new scope's holders are followed, not the destroyed ones.
        scopes.scope().read(appLocaleProvider).set(AppLanguage::it);
        // The scope is asked for again after the reset, since a reference taken earlier would
        // point to the destroyed one. A context still attached to the old holders would leave this
        // label in German.
        QCOMPARE(page.person->text(), QStringLiteral("Nuova persona"));
    }

    // Qt's own dialogs speak the program's language, also after a switch.
    void qtsOwnTextsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("cancel");
        // The language travels through the table as an int and is cast back before it is set.
        QTest::newRow("German") << int(AppLanguage::de) << "Suchen in:"
                                << "Abbrechen";
        QTest::newRow("French") << int(AppLanguage::fr) << "Voir dans :"
                                << "Annuler";
        QTest::newRow("Italian") << int(AppLanguage::it) << "Cerca in:"
                                 << "Annulla";
        QTest::newRow("English") << int(AppLanguage::en) << "Look in:"
                                 << "Cancel";
    }
    void qtsOwnTextsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, lookIn);
        QFETCH(QString, cancel);
        // Started in German (the system's Spanish is not offered).
        ResettableProviderScope scopes(systemLocale(QStringLiteral("es_ES")));
        UiContext context(scopes, UiContext::Options{true, Brightness::light});
        QFileDialog dialog;
        // The platform's own dialog has no Qt child widgets to search. Qt's version has, and its
        // label can be found by object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Reads the dialog afresh at each call, so the same lambda serves before and after the
        // switch.
        const auto texts = [&dialog] {
            QStringList out;
            if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")))
                out << label->text();
            // Button texts may contain an ampersand that marks the shortcut letter. It is removed
            // so that "&Cancel" and "Cancel" compare alike.
            for (const QAbstractButton* button : dialog.findChildren<QPushButton*>())
                out << button->text().remove(QLatin1Char('&'));
            return out;
        };
        // Fixes the starting point: without it, a dialog that had never been German could pass the
        // later checks by chance.
        QVERIFY(texts().contains(QStringLiteral("Suchen in:")));

        scopes.scope().read(appLocaleProvider).set(AppLanguage(language));
        // The open dialog is retranslated through the event loop, hence the repeated check. On
        // failure the texts found are printed, joined by a bar.
        QTRY_VERIFY2(texts().contains(lookIn), qPrintable(texts().join(QLatin1Char('|'))));
        QVERIFY2(texts().contains(cancel), qPrintable(texts().join(QLatin1Char('|'))));
        // A dialog opened now speaks it from the start.
        QFileDialog later;
        later.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(later.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), lookIn);
    }

    // The wheel over a drop-down or spin box of a scrolled form scrolls the
    // form; only a spin box the user has chosen (its text has the focus)
    // changes its value. A drop-down keeps the focus after every pick, so
    // a chosen one scrolls the form as well.
    void theWheelScrollsTheFormPastUnchosenControls_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("changes");
        QTest::newRow("drop-down") << "combo" << false << false;
        QTest::newRow("spin box") << "spin" << false << false;
        // QDateEdit shares its base class with QSpinBox and steps its value with the wheel in the
        // same way, so it gets a row of its own.
        QTest::newRow("date") << "date" << false << false;
        QTest::newRow("chosen drop-down") << "combo" << true << false;
        QTest::newRow("chosen spin box") << "spin" << true << true;
    }
    void theWheelScrollsTheFormPastUnchosenControls() {
        QFETCH(QString, control);
        QFETCH(bool, chosen);
        QFETCH(bool, changes);
        ResettableProviderScope scopes;
        UiContext context(scopes, UiContext::Options{true, Brightness::light});
        QScrollArea area;
        // Created without a parent; setWidget below hands it to the scroll area, which then owns
        // it and the controls in it.
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        // Gives the focus somewhere to go in the rows where the control is not chosen. Otherwise
        // the control itself could receive it when the window becomes active.
        auto* other = new QLineEdit(form);
        column->addWidget(other);
        QWidget* field = nullptr;
        // Reads the shown value as text whichever control was built, so the check at the end needs
        // no cases.
        std::function<QString()> value;
        if (control == "combo") {
            auto* box = new QComboBox(form);
            // The first of three entries is current, so a turn downwards would have an entry to
            // move to.
            box->addItems({"Dauerhaft", "Befristet", "Verloren"});
            value = [box] { return box->currentText(); };
            field = box;
        } else if (control == "spin") {
            auto* box = new QSpinBox(form);
            box->setRange(0, 100);
            // In the middle of the range, so a step in either direction would show and could not
            // be swallowed at a limit.
            box->setValue(50);
            value = [box] { return box->text(); };
            field = box;
        } else {
            auto* box = new QDateEdit(QDate(2025, 6, 2), form);
            value = [box] { return box->text(); };
            field = box;
        }
        column->addWidget(field);
        // Makes the form far taller than the area's 300 pixels. Without this the scroll bar would
        // have no range and could not move.
        column->addSpacing(2000);
        area.setWidget(form);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
        QApplication::setActiveWindow(&area);
        // Keyboard focus counts only in the active window, so the test waits for activation before
        // it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&area));
        (chosen ? field : other)->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        const QString before = value();

        // The wheel turns over the middle of the control, with the point translated into the
        // area's coordinates. The direction is downwards because the bar starts at 0 and could not
        // show a turn upwards.
        turnWheel(&area, field->mapTo(&area, field->rect().center()), -1);

        QCOMPARE(value() != before, changes);
        // Exactly one of two things happens: the value changes and the bar stays at 0, or the
        // value stays and the bar moves. Both at once would fail as surely as neither.
        QCOMPARE(area.verticalScrollBar()->value() > 0, !changes);
        // Qt's spin boxes and drop-downs by default accept focus from the wheel. An unchosen
        // control must not gain it that way, or the next turn would change its value.
        QCOMPARE(field->hasFocus(), chosen);
    }

    void systemThemeModeFollowsThePlatform() {
        ResettableProviderScope scopes;
        // Dark is used here because the other tests start light; a context that ignored the
        // platform would show up.
        UiContext context(scopes, UiContext::Options{true, Brightness::dark});
        QCOMPARE(context.themeMode(), ThemeMode::system);
        QCOMPARE(context.brightness(), Brightness::dark);
        scopes.scope().read(themeControllerProvider).setLight();
        QCOMPARE(context.brightness(), Brightness::light);
    }

    // The fonts come from the program itself, not from the machine, even
    // where the machine has fonts of the same names (the Debian packages the
    // build copies them from put Roboto and three copies of the icon font
    // on this one).
    void fontsAreCompiledIn() {
        for (const char* f :
             {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf", "MaterialIcons-Regular.ttf"})
            QVERIFY2(QFile::exists(QStringLiteral(":/orv/fonts/") + QLatin1String(f)), f);
        QVERIFY(loadAppFonts());
        // Gives the family name under which the program's own copy is registered. It differs from
        // the plain name, which is used further down to ask for the machine's font.
        const QString iconFamily = embeddedFamily(kMaterialIconFamily);
        const QString textFamily = embeddedFamily(QStringLiteral("Roboto"));
        QVERIFY(QFontDatabase::families().contains(iconFamily));
        const QFont icons = materialIconFont(24);
        const QFont body = toQFont(buildLightTheme().textTheme.bodyMedium);
        const QFont bold = toQFont(buildLightTheme().textTheme.bodyMedium.withWeight(700));
        QCOMPARE(QFontInfo(icons).family(), iconFamily);
        // The family name alone does not prove that the icon is there, so the glyph is checked
        // too.
        QVERIFY(QFontMetrics(icons).inFont(QChar(MaterialIcons::visibilityOff)));
        // QFontInfo reports the font that was really matched, whereas QFont merely repeats what
        // was asked for. A silent substitution is therefore seen here.
        QCOMPARE(QFontInfo(body).family(), textFamily);
        QCOMPARE(QFontInfo(bold).weight(), 700);
        // The face that draws carries the name only our copy has.
        auto utf16be = [](const QString& text) {
            // Names in a font's name table are commonly stored as UTF-16 with the high byte first.
            // The letter R, 0x0052, becomes the bytes 00 52, so the family name can be searched
            // for as raw bytes.
            QByteArray out;
            for (QChar c : text)
                out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
            return out;
        };
        for (const auto& [font, family] :
             {std::pair{icons, iconFamily}, std::pair{body, textFamily}, std::pair{bold, textFamily}}) {
            // Goes past Qt's matching to the font data itself, for the icon font and for both
            // weights of the text font.
            const QByteArray names = QRawFont::fromFont(font).fontTable("name");
            QVERIFY2(names.contains(utf16be(family)), qPrintable(family));
        }
        // The new name changes nothing that is drawn: the glyph is the one
        // the machine's copy of the font draws.
        QFont machineIcons(kMaterialIconFamily);
        // Size and hinting must agree with the icon font under test for a comparison pixel by
        // pixel. NoFontMerging keeps Qt from borrowing the glyph from another family.
        machineIcons.setPixelSize(24);
        machineIcons.setHintingPreference(QFont::PreferNoHinting);
        machineIcons.setStyleStrategy(QFont::NoFontMerging);
        // Without such a font Qt would substitute another one, and the comparison would say
        // nothing. The checks above have already run by then.
        if (QFontInfo(machineIcons).family() != kMaterialIconFamily)
            QSKIP("the machine has no icon font of its own to compare with");
        auto draw = [](const QFont& font) {
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setFont(font);
            p.drawText(image.rect(), Qt::AlignCenter, QString(QChar(MaterialIcons::visibilityOff)));
            return image;
        };
        const QImage ours = draw(icons);
        QImage blank(ours.size(), ours.format());
        blank.fill(Qt::transparent);
        // Two empty pictures would also be equal, so the glyph must first be shown to have drawn
        // something.
        QVERIFY(ours != blank);
        QCOMPARE(ours, draw(machineIcons));
    }

    void withoutContextWidgetsGetGermanAndLight() {
        // States the precondition: no context from an earlier test may still be alive, or the
        // values below would come from it instead of the defaults.
        QVERIFY(!UiContext::current());
        QLabel label;
        QCOMPARE(BuildContextX::l10n(&label).localeName(), QStringLiteral("de"));
        QCOMPARE(BuildContextX::theme(&label).brightness, Brightness::light);
        QCOMPARE(BuildContextX::deviceClass(&label), DeviceClass::desktop);
        // 18 goes with the desktop layout; the test of the mobile device type expects 20 from the
        // same call.
        QCOMPARE(BuildContextX::iconButtonSize(&label), 18);
        QCOMPARE(BuildContextX::textStyle(&label, UITextRole::label, UIRegion::sidebar).fontSize, 8.0);
    }

    // Widgets choose their arrangement by the scope's device type, so a
    // scope that says narrow gets the narrow one, also after sign-out.
    void theLayoutFollowsTheScopesDeviceType() {
        // The device type is set in the setup step and not on the scope directly, since a direct
        // override would be lost with the scope on reset.
        ResettableProviderScope scopes([](AppScope& scope) {
            scope.overrideWith(deviceTypeProvider,
                               [](AppScope&) { return std::make_unique<DeviceType>(DeviceType::mobile); });
        });
        UiContext ui(scopes, UiContext::Options{false, Brightness::light});
        QLabel label;
        QVERIFY(!BuildContextX::isDesktopLayout(&label));
        QCOMPARE(BuildContextX::iconButtonSize(&label), 20);
        scopes.reset();
        // The same label is asked again, so the answer must come from the new scope at each call.
        QVERIFY(!BuildContextX::isDesktopLayout(&label));
    }
};

// Widgets, palette and style sheet need a QApplication, so this test does not use the GUILESS
// variant of the macro.
ORV_TEST_MAIN(TestUiContext)

} // namespace tst_ui_context

#include "tst_ui_context.moc"
