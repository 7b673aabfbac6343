/*
 * Drives the small shared widgets and the active-data list helpers through real Qt events and
 * checks what they report, how they are laid out and which texts and colours they carry. Most
 * cases create a widget with callbacks that write into local variables, host it in a small window,
 * click or type, and then compare those variables with the widget's own getters. The switches
 * leave their state to the owner, so a case has to call setValue itself between two clicks to move
 * on. Focus cases need an active window with a second focusable widget, because a label's position
 * depends on where the focus is.
 */
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "core/components/active_data_view_mode.h"
#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/compact_switch.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/components/widgets/mode_switch.h"
#include "core/components/widgets/text_fields.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/app_fonts.h"
#include "core/widgets/elided_label.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_components {

namespace {

// The flag feeds the predicate, the key feeds the sort order, and the name identifies a record in
// the compared lists. The keys are chosen so that sorting by key alone would give a different
// order from sorting active records first.
struct Record {
    QString name;
    bool active;
    int key;
};

// Reduces records to their names in order, so that one comparison covers both which records are
// present and how they are arranged.
QStringList names(const std::vector<Record>& records) {
    QStringList out;
    for (const Record& r : records)
        out << r.name;
    return out;
}

// The eye button QLineEdit makes for a trailing action.
QToolButton* buttonOf(QLineEdit* edit, QAction* action) {
    // An edit can carry several tool buttons, so the match is on the default action and not on
    // position. Without a match the result is null, which the caller has to check before clicking.
    for (QToolButton* b : edit->findChildren<QToolButton*>()) {
        if (b->defaultAction() == action)
            return b;
    }
    return nullptr;
}

// Hands the widget to a new host window and returns the host, which owns the widget from then on.
// The caller must keep the result alive while it uses the raw pointer, and must not delete the
// widget. The size is forced on the widget directly, with no layout between, so pixel positions in
// a test follow from the size passed here.
std::unique_ptr<QWidget> shown(QWidget* w, QSize size = QSize(360, 120)) {
    auto host = std::make_unique<QWidget>();
    // Reparenting comes before the host is shown: setParent hides a widget, and showing the host
    // then brings its child up with it.
    w->setParent(host.get());
    w->move(0, 0);
    w->resize(size);
    host->resize(size);
    host->show();
    return host;
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with a matching _data slot
// once for each row. Because the Q_OBJECT class lives in a source file, the generated .moc has to
// be included at the end of that file.
class TestComponents : public QObject {
    Q_OBJECT

private slots:
    void activeDataViewModeLists() {
        const QList<Record> records{{"b", false, 2}, {"a", true, 9}, {"c", true, 1}, {"d", false, 0}};
        auto isActive = [](const Record& r) { return r.active; };
        // Showing everything keeps the input order, inactive records included; the filter below
        // must likewise keep a before c.
        QCOMPARE(names(visibleForActiveDataViewMode(records, ActiveDataViewMode::allData, isActive)),
                 (QStringList{"b", "a", "c", "d"}));
        QCOMPARE(names(visibleForActiveDataViewMode(records, ActiveDataViewMode::activeOnly, isActive)),
                 (QStringList{"a", "c"}));
        // The active record with the greatest key still comes before every
        // inactive one.
        const auto sorted = sortedWithActiveDataFirst(
            records, isActive, [](const Record& x, const Record& y) { return x.key < y.key; });
        // Active records come first, by key: c (1), a (9). The inactive ones follow, by key: d
        // (0), b (2). By key alone, d would lead and a would be last.
        QCOMPARE(names(sorted), (QStringList{"c", "a", "d", "b"}));
        // Neither filtering nor sorting may touch the input, so the source list still has its
        // first order. The copy into a vector is only there because names() takes one.
        QCOMPARE(names(std::vector<Record>(records.begin(), records.end())),
                 (QStringList{"b", "a", "c", "d"}));
    }

    // The reported column serves twice: it is the set the callback must receive and also the set
    // of chips that must look chosen afterwards.
    void chipSelectorOneChoiceAtATime_data() {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("tap the chosen chip") << QStringList{"A"} << "A" << QStringList{"A"};
        QTest::newRow("tap the other chip") << QStringList{"A"} << "B" << QStringList{"B"};
        QTest::newRow("tap with nothing chosen") << QStringList{} << "B" << QStringList{"B"};
        // A chosen chip cannot be cleared; the set stays as it was.
        QTest::newRow("two chosen, tap one of them") << QStringList{"A", "B"} << "A" << QStringList{"A", "B"};
    }
    void chipSelectorOneChoiceAtATime() {
        QFETCH(QStringList, initial);
        QFETCH(QString, tap);
        QFETCH(QStringList, reported);
        // Declared ahead of the host, so the list the callback refers to outlives the selector
        // that holds the callback.
        QList<std::optional<QSet<QString>>> calls;
        auto* selector = new ChipSelector({"A", "B"}, QSet<QString>(initial.begin(), initial.end()),
                                          [&](std::optional<QSet<QString>> s) { calls << s; });
        auto host = shown(selector);
        ChoiceChip* chip = selector->chips().at(tap == QLatin1String("A") ? 0 : 1);
        QTest::mouseClick(chip, Qt::LeftButton);
        // Exactly one report for a tap, even when the tapped chip was chosen already and the set
        // does not change.
        QCOMPARE(calls.size(), 1);
        // Checked before the dereference in the next comparison, since the callback's argument may
        // be empty.
        QVERIFY(calls.first().has_value());
        QCOMPARE(*calls.first(), QSet<QString>(reported.begin(), reported.end()));
        // The chips' own state must agree with the report. For {A} with a tap on B, chip A has to
        // be released and chip B chosen.
        for (ChoiceChip* c : selector->chips())
            QCOMPARE(c->isChosen(), reported.contains(c->text()));
    }

    void chipSelectorReportsCopies() {
        std::optional<QSet<QString>> last;
        // Starts from {A}; the tap on the second chip replaces the choice, so both the report and
        // the selector hold {B} before the report is altered.
        auto* selector =
            new ChipSelector({"A", "B"}, {"A"}, [&](std::optional<QSet<QString>> s) { last = s; });
        auto host = shown(selector);
        QTest::mouseClick(selector->chips().at(1), Qt::LeftButton);
        last->insert(QStringLiteral("Z")); // the caller's copy, not the selector's set
        QCOMPARE(selector->selection(), QSet<QString>{"B"});
    }

    void chipsWrapWithTheirGaps() {
        QStringList options;
        for (int i = 0; i < 8; ++i)
            options << QStringLiteral("Option %1").arg(i);
        // No callback is given, as only the geometry matters here. Eight options do not fit into
        // the 260 pixels set below, which forces at least one wrap.
        auto* selector = new ChipSelector(options, {}, {});
        auto host = shown(selector, QSize(260, 200));
        const QList<ChoiceChip*> chips = selector->chips();
        QCOMPARE(chips[0]->x(), 0);
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the outer
        // edge before the gap of 8. A first chip 70 wide has right() 69 and puts the next one at x
        // 78.
        QCOMPARE(chips[1]->x(), chips[0]->geometry().right() + 1 + 8);
        // Some chip starts a new line 4 below the first.
        auto wrapped = std::find_if(chips.begin(), chips.end(), [](ChoiceChip* c) { return c->y() > 0; });
        QVERIFY(wrapped != chips.end());
        // A wrapped line starts at the left edge again, without a leading gap.
        QCOMPARE((*wrapped)->x(), 0);
        QCOMPARE((*wrapped)->y(), chips[0]->height() + 4);
        // The height is asked for the same width the selector was laid out with; it ends with the
        // last chip's line and adds no gap under it.
        QCOMPARE(selector->heightForWidth(260), chips.last()->geometry().bottom() + 1);
    }

    void compactSwitchIsControlled() {
        QList<bool> calls;
        // The handler only records the wish. The switch goes on showing its old value until
        // setValue is called.
        auto* sw = new CompactSwitch({.value = false,
                                      .onChanged = [&](bool v) { calls << v; },
                                      .scale = 0.88,
                                      .tooltip = QStringLiteral("Nur aktive")});
        auto host = shown(sw, QSize(80, 40));
        QCOMPARE(sw->toolTip(), QStringLiteral("Nur aktive"));
        QTest::mouseClick(sw, Qt::LeftButton);
        QCOMPARE(calls, QList<bool>{true});
        QVERIFY(!sw->value()); // the owner decides
        // Plays the owner's part. The next click then asks for false, and the list of two calls
        // also shows that setValue itself does not run the handler.
        sw->setValue(true);
        QTest::mouseClick(sw, Qt::LeftButton);
        QCOMPARE(calls, (QList<bool>{true, false}));

        // Scaled around its right-centre and kept at the right-centre.
        const QRectF track = sw->trackRect();
        QCOMPARE(track.right(), 80.0);
        QCOMPARE(track.center().y(), 20.0);
        // The scaled width is 52 * 0.88 = 45.76. With the right end fixed at 80 the track begins
        // at 34.24, so the spare width lies to its left.
        QCOMPARE(track.width(), 52 * 0.88);
    }

    void compactSwitchWithoutHandlerIsDisabled() {
        // A missing onChanged is what disables the switch. The spy confirms that a click then does
        // not even raise the request signal.
        auto* sw = new CompactSwitch({.value = true, .inactiveTrackColor = 0xFF112233u});
        auto host = shown(sw, QSize(60, 40));
        QSignalSpy spy(sw, &SwitchButton::toggleRequested);
        QVERIFY(!sw->isEnabled());
        QTest::mouseClick(sw, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        // The owner can still change a disabled switch. Turning it off is needed here, as the
        // inactive track colour applies only in that state.
        sw->setValue(false);
        QCOMPARE(sw->trackColor(), 0xFF112233u);
    }

    // On means all data and off means active only, the reverse of what the type's name may
    // suggest. Label, tooltip and track colour must change together with the mode.
    void activeDataViewModeSwitch() {
        std::optional<ActiveDataViewMode> reported;
        auto* sw = new ActiveDataViewModeSwitch({.mode = ActiveDataViewMode::allData,
                                                 .onChanged = [&](ActiveDataViewMode m) { reported = m; },
                                                 .activeOnlyLabel = QStringLiteral("Aktive"),
                                                 .allDataLabel = QStringLiteral("Alle"),
                                                 .activeOnlyTooltip = QStringLiteral("Nur aktive zeigen"),
                                                 .allDataTooltip = QStringLiteral("Alle zeigen"),
                                                 .activeTrackColor = 0xFFE53935u});
        auto host = shown(sw, sw->sizeHint());
        QVERIFY(sw->isOn());
        QCOMPARE(sw->label()->text(), QStringLiteral("Alle"));
        QCOMPARE(sw->toolTip(), QStringLiteral("Alle zeigen"));
        QCOMPARE(sw->switchButton()->trackColor(), 0xFFE53935u); // all records marked red

        QTest::mouseClick(sw->switchButton(), Qt::LeftButton);
        QCOMPARE(reported, std::optional<ActiveDataViewMode>(ActiveDataViewMode::activeOnly));
        // The click alone has only reported activeOnly. The owner's setValue is what switches the
        // label, the tooltip and the track, and it makes the next click ask for allData.
        sw->setValue(ActiveDataViewMode::activeOnly);
        QVERIFY(!sw->isOn());
        QCOMPARE(sw->label()->text(), QStringLiteral("Aktive"));
        QCOMPARE(sw->toolTip(), QStringLiteral("Nur aktive zeigen"));
        QCOMPARE(sw->switchButton()->trackColor(), ModeSwitchRow::kOffTrackGreen);

        QTest::mouseClick(sw->switchButton(), Qt::LeftButton);
        QCOMPARE(reported, std::optional<ActiveDataViewMode>(ActiveDataViewMode::allData));
    }

    void modeSwitchWithoutHandlerIsDisabled() {
        // A local enum shows that the template works with a type of the caller's own. The current
        // value equals offValue, so the off label is expected although the switch is disabled.
        enum class View { list, grid };
        auto* sw = new ModeSwitch<View>({.value = View::list,
                                         .offValue = View::list,
                                         .onValue = View::grid,
                                         .offLabel = QStringLiteral("Liste"),
                                         .onLabel = QStringLiteral("Raster")});
        auto host = shown(sw, sw->sizeHint());
        QVERIFY(!sw->switchButton()->isEnabled());
        QCOMPARE(sw->label()->text(), QStringLiteral("Liste"));
    }

    void passwordFieldTogglesHiding() {
        auto* field = new PasswordField;
        auto host = shown(field);
        QLineEdit* edit = field->lineEdit();
        QCOMPARE(field->label(), QStringLiteral("Passwort"));
        QVERIFY(field->isObscured());
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(field->visibilityAction()->toolTip(), QStringLiteral("Passwort anzeigen"));

        // The click goes to the real button inside the edit rather than triggering the action, so
        // the wiring between the two is covered as well.
        QToolButton* eye = buttonOf(edit, field->visibilityAction());
        QVERIFY(eye);
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(!field->isObscured());
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->visibilityAction()->toolTip(), QStringLiteral("Passwort verstecken"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);

        // The spies are attached after the eye has been clicked, so they count typing alone: six
        // letters give six changes, and Return gives one submission that carries the whole text.
        QSignalSpy changed(field, &AppTextField::textChanged);
        QSignalSpy submitted(field, &AppTextField::submitted);
        QTest::keyClicks(edit, QStringLiteral("geheim"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(changed.count(), 6);
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.first().first().toString(), QStringLiteral("geheim"));
    }

    void emailFieldLabel() {
        // These fields are never shown. Label, input hints and actions have to be in place
        // straight after construction.
        EmailField plain;
        QCOMPARE(plain.label(), QStringLiteral("Benutzername"));
        QVERIFY(plain.lineEdit()->inputMethodHints() & Qt::ImhEmailCharactersOnly);
        QCOMPARE(plain.lineEdit()->actions().size(), 1);
        EmailField named(QStringLiteral("E-Mail"));
        QCOMPARE(named.label(), QStringLiteral("E-Mail"));
    }

    void textFieldLabelFloats() {
        auto* field = new AppTextField(QStringLiteral("Vorname"));
        // A second focusable widget gives the focus somewhere to go, so that the field can really
        // lose it.
        auto* other = new QLineEdit;
        auto host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->addWidget(field);
        column->addWidget(other);
        host->resize(300, 200);
        host->show();
        host->activateWindow();
        // Focus takes effect only in an active window; without this wait the focus steps below
        // could run too early and leave the label resting.
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        other->setFocus();

        const QRect edit = field->lineEdit()->geometry();
        QVERIFY(!field->isLabelFloating());
        QVERIFY(field->labelGeometry().top() >= edit.top()); // inside, as a hint

        // Focus floats it onto the top border: half above it, half below.
        field->lineEdit()->setFocus();
        QVERIFY(field->isLabelFloating());
        // One pixel of tolerance allows for rounding the centre of a label of even height. The
        // next check makes sure the raised label is not cut off at the field's top.
        QVERIFY(std::abs(field->labelGeometry().center().y() - edit.top()) <= 1);
        QVERIFY(field->labelGeometry().top() >= 0);

        // Filled, it stays up without focus.
        other->setFocus();
        // Still empty and without focus, the label sinks back. The text set afterwards raises it
        // while the other edit keeps the focus.
        QVERIFY(!field->isLabelFloating());
        field->setText(QStringLiteral("Anna"));
        QVERIFY(field->isLabelFloating());

        field->setErrorText(QStringLiteral("Pflichtfeld"));
        QVERIFY(field->lineEdit()->property("error").toBool());
        QVERIFY(field->findChildren<QLabel*>().first()->isVisible());
        // An empty error text is the way to clear the error state, as the property must be false
        // again.
        field->setErrorText(QString());
        QVERIFY(!field->lineEdit()->property("error").toBool());
    }

    // The hint shows only while the label floats: resting, the label lies
    // where the hint would be drawn, and the field looks as without a hint.
    void textFieldHintNeverUnderTheLabel() {
        QApplication::setCursorFlashTime(0); // the caret does not blink between two grabs
        // Two pairs that differ only in the hint: hinted and plain share a label, unlabelled and
        // bare have none. Comparing the images within a pair therefore shows whether the hint was
        // drawn.
        auto* hinted = new AppTextField(QStringLiteral("Titel"));
        hinted->lineEdit()->setPlaceholderText(QStringLiteral("Geben Sie dem Termin einen Titel"));
        auto* plain = new AppTextField(QStringLiteral("Titel"));
        auto* unlabelled = new AppTextField;
        unlabelled->lineEdit()->setPlaceholderText(QStringLiteral("Suchen"));
        auto* bare = new AppTextField;
        auto* other = new QLineEdit;
        auto host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        for (QWidget* w : std::initializer_list<QWidget*>{hinted, plain, unlabelled, bare, other})
            column->addWidget(w);
        host->resize(400, 400);
        host->show();
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        // Keeps the focus out of the four fields, so no caret or raised label gets into the first
        // images.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const auto look = [](AppTextField* f) { return f->grab().toImage(); };

        QCOMPARE(look(hinted), look(plain));
        // Without a label nothing lies there: the hint shows.
        QVERIFY(look(unlabelled) != look(bare));

        // Focused, the label floats and the hint shows under it.
        hinted->lineEdit()->setFocus();
        QTRY_VERIFY(hinted->isLabelFloating());
        // Grabbed before the focus moves on, since only one field can have it at a time. Both
        // images of this pair are taken focused, which leaves the hint as their difference.
        const QImage hintedFocused = look(hinted);
        plain->lineEdit()->setFocus();
        QTRY_VERIFY(plain->isLabelFloating());
        QVERIFY(hintedFocused != look(plain));
    }

    void readOnlyFieldTakesNoInput() {
        // Drawn at 70 %: the white fill over a black window shows grey.
        QWidget host;
        QPalette p = host.palette();
        p.setColor(QPalette::Window, Qt::black);
        host.setPalette(p);
        host.setAutoFillBackground(true);
        auto* field = new ReadOnlyField(QStringLiteral("Ort"), QStringLiteral("Bern"), &host);
        QVERIFY(field->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(field->focusPolicy(), Qt::NoFocus);
        QCOMPARE(field->value(), QStringLiteral("Bern"));
        field->resize(200, field->sizeHint().height());
        host.resize(200, 100);
        const QImage image = host.grab().toImage();
        // Field and host share the origin, so host coordinates serve for the field. The point is
        // halfway across the 200 pixels and close to the bottom edge, clear of the text.
        const QColor fill = image.pixelColor(100, field->height() - 4);
        // White at 70 % over black gives 255 * 0.7 = 178.5; the tolerance of 1 accepts rounding
        // either way.
        QVERIFY2(std::abs(fill.red() - 255 * ReadOnlyField::kOpacity) <= 1, qPrintable(fill.name()));
    }

    void listTileRowParts() {
        // custom without a leading view: no leading part and no gap.
        auto* bare =
            new ListTileRow({.leadingKind = AppLeadingKind::custom, .title = QStringLiteral("Titel")});
        auto host = shown(bare, QSize(300, 60));
        QCOMPARE(bare->leadingWidget(), nullptr);
        QCOMPARE(bare->titleLabel()->x(), 12);
        // Empty subtitle: the title and the 2-pixel gap only.
        QCOMPARE(bare->subtitleLabel(), nullptr);
        // The normal row has 10 pixels of padding above and below; the dense row further down has
        // 6.
        QCOMPARE(bare->sizeHint().height(), 10 + bare->titleLabel()->lineHeight() + 2 + 10);

        bool tapped = false;
        // Dense geometry for the checks below: padding of 6 at the top and 12 at the sides, and
        // the icon 2 lower than the padding. The title starts at 12 + 18 + 12 = 42, which is
        // padding, icon and gap.
        auto* full = new ListTileRow({.leadingKind = AppLeadingKind::icon,
                                      .icon = materialIcon(MaterialIcons::person, 18, Qt::black),
                                      .title = QStringLiteral("Anna Muster"),
                                      .subtitle = QStringLiteral("Bern"),
                                      .trailing = new QLabel(QStringLiteral("3")),
                                      .onTap = [&] { tapped = true; },
                                      .dense = true});
        auto host2 = shown(full, QSize(300, 80));
        QVERIFY(full->leadingWidget());
        QCOMPARE(full->leadingWidget()->pos(), QPoint(12, 6 + 2));
        QCOMPARE(full->titleLabel()->x(), 12 + 18 + 12);
        QVERIFY(full->subtitleLabel());
        QCOMPARE(full->subtitleLabel()->y(), full->titleLabel()->geometry().bottom() + 1 + 2);
        QCOMPARE(full->subtitleLabel()->palette().color(QPalette::WindowText),
                 QColor::fromRgba(buildLightTheme().colorScheme.onSurfaceVariant));
        QCOMPARE(full->trailingWidget()->y(), 6);
        // The trailing part ends at the right padding: its outer edge is 300 - 12 = 288.
        QCOMPARE(full->trailingWidget()->geometry().right() + 1, 300 - 12);
        QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(150, 20));
        QVERIFY(tapped);

        // An icon kind without an icon has no leading part either.
        auto* noIcon = new ListTileRow({.leadingKind = AppLeadingKind::icon, .title = QStringLiteral("x")});
        auto host3 = shown(noIcon, QSize(300, 60));
        QCOMPARE(noIcon->leadingWidget(), nullptr);
        // A row without onTap has nothing to activate, so it stays out of keyboard focus.
        QCOMPARE(noIcon->focusPolicy(), Qt::NoFocus);
    }

    void floatingActionButton() {
        int pressed = 0;
        // The arguments are the press handler, the tooltip and the object name; the last two must
        // come back unchanged.
        auto* fab = new MobileFloatingActionButton([&] { ++pressed; }, QStringLiteral("Neu"),
                                                   QStringLiteral("fab_add_hour"));
        auto host = shown(fab, QSize(56, 56));
        QCOMPARE(fab->objectName(), QStringLiteral("fab_add_hour"));
        QCOMPARE(fab->toolTip(), QStringLiteral("Neu"));
        QTest::mouseClick(fab, Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }
};

ORV_TEST_MAIN(TestComponents)

} // namespace tst_components

#include "tst_components.moc"
