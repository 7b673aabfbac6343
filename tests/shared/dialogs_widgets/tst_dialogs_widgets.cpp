/*
 * Runs the application's in-window dialogs under synthetic mouse and key events and checks what a
 * user and a caller would notice: answers, focus, stacking, geometry and pixels. A test typically
 * builds a Window, opens a dialog with the page as context, finds it again among the window's
 * direct children, acts on it and compares the answers its callback collected. Answers and hiding
 * are expected during the event itself, while the dialog object may go later, so its removal is
 * polled. Cases with variants take their rows from the matching _data slot. The UI context in m_ui
 * is made anew before a test runs and outlives the widgets that test creates.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"
#include "support/meta_types.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "support/user_input.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_dialogs_widgets {} // namespace tst_dialogs_widgets

namespace tst_dialogs_widgets {

namespace {

// A window with a page in it; the page opens the dialogs, as a screen would.
struct Window {
    // Declaration order matters: the page's initializer needs the window, and the field's needs
    // the page. The unique_ptr owns the whole tree, since page and field are Qt children of the
    // window.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // A QPointer, because closingTheOwnerDeliversNothing deletes the page itself; the pointer then
    // reads null and the window does not delete it twice. pageField is a plain pointer and must
    // not be used after that.
    QPointer<QWidget> page = new QWidget(window.get());
    QLineEdit* pageField = new QLineEdit(page);

    // Children are created before show(), so they become visible with the window. A widget added
    // later, such as a test's own button, needs its own show().
    explicit Window(QSize size = QSize(1050, 800)) {
        window->setAutoFillBackground(true);
        window->resize(size);
        page->setGeometry(QRect(QPoint(0, 0), size));
        pageField->move(20, 20);
        window->show();
        window->activateWindow();
        // The window may not be active yet. Qt remembers the focus widget and gives it the focus
        // once the window is active, so hasFocus() can be relied on only after ready().
        pageField->setFocus();
    }

    // Runs the event loop until the window is active, and returns false on timeout. Tests check it
    // first because key events and focus checks mean little in an inactive window.
    bool ready() { return QTest::qWaitForWindowActive(window.get()); }

    // The dialogs open on the window, newest last.
    QList<AppDialog*> dialogs() const {
        QList<AppDialog*> open;
        // Searches direct children only, as dialogs are parented to the window and not to the page
        // that asked. children() lists the latest added or raised widget last, which gives the
        // order promised above.
        for (AppDialog* d : window->findChildren<AppDialog*>(Qt::FindDirectChildrenOnly)) {
            // A closed dialog can still be a child for a while, hidden and waiting for its
            // deletion; it no longer counts as open.
            if (d->isVisible())
                open.append(d);
        }
        return open;
    }
    // Null for no open dialog and also for two or more, so a non-null result proves there is
    // exactly one. With a nested question open, dialogs() has two entries and this returns null.
    AppDialog* dialog() const {
        const QList<AppDialog*> open = dialogs();
        return open.size() == 1 ? open.first() : nullptr;
    }
};

// Keeps the order of actions(), so comparing the result with a list checks the sequence of the
// buttons as well as their texts. Hidden buttons are left out.
QStringList buttonTexts(const AppDialog* dialog) {
    QStringList texts;
    for (QAbstractButton* b : dialog->actions()) {
        if (b->isVisible())
            texts << b->text();
    }
    return texts;
}

// Returns the first button with exactly this text, hidden ones included, or null if there is none.
// The texts are the ones shown on screen, so changing a label in a dialog breaks the lookup.
QAbstractButton* buttonOf(const AppDialog* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->actions()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The dialog widget covers the whole window and its panel keeps 16 px from the edges, both checked
// in appDialogSize. The point (4, 4) therefore hits the dialog beside its panel.
void clickOutside(AppDialog* dialog) {
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
}

// A body that asks for a given size.
class SizedBody : public QWidget {
public:
    explicit SizedBody(QSize hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }
    // The width may shrink to nothing but the height may not. A body that is too wide is squeezed
    // into the panel, while one that is too tall has to be scrolled.
    QSize minimumSizeHint() const override { return QSize(0, m_hint.height()); }

private:
    QSize m_hint;
};

QWidget* sizedBody(QSize hint) {
    return new SizedBody(hint);
}

// The widget must be a descendant of top, as mapTo() requires. The screenshot tests use the result
// directly as pixel coordinates in the grabbed image, which presumes a device pixel ratio of 1.
QRect rectIn(const QWidget* top, const QWidget* w) {
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

} // namespace

class TestDialogsWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestContext> m_ui;

private slots:
    // Qt Test calls this before each data row too, not just once per slot. The screenshot test
    // switches the theme through this context, so the next row starts with a new one.
    void init() { m_ui = std::make_unique<UiTestContext>(); }
    // The Window of a test is a local of its slot and is gone by now, so no widget outlives the
    // context it was built under.
    void cleanup() { m_ui.reset(); }

    void customInput_data() {
        QTest::addColumn<QString>("typed"); // empty: the content stays
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::optional<QString>>("answer");

        // Qt Test checks the type of a streamed value against its column, so a bare std::nullopt
        // would not do here.
        const std::optional<QString> none;
        // The null string means that nothing is typed, and the preset text comes back as the
        // answer.
        QTest::newRow("OK at once") << QString() << "ok" << std::optional<QString>("Neuer Ordner");
        // Blank input counts as no answer, even when confirmed with OK.
        QTest::newRow("three blanks") << "   "
                                      << "ok" << none;
        // Blanks go from both ends but stay inside: "  Berichte 2024 " gives "Berichte 2024".
        QTest::newRow("Enter trims") << "  Berichte 2024 "
                                     << "enter" << std::optional<QString>("Berichte 2024");
        QTest::newRow("Abbrechen") << "Archiv"
                                   << "cancel" << none;
        QTest::newRow("click outside") << "Archiv"
                                       << "outside" << none;
        QTest::newRow("Escape") << "Archiv"
                                << "escape" << none;
        // Only the first closing action counts.
        QTest::newRow("Enter, then Abbrechen") << "Archiv"
                                               << "enter+cancel" << std::optional<QString>("Archiv");
    }
    void customInput() {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(std::optional<QString>, answer);

        Window w;
        QVERIFY(w.ready());
        // A list and not a single value, so that a second call of the callback would show up as a
        // second entry.
        QList<std::optional<QString>> answers;
        showCustomInputDialog(w.page, QStringLiteral("Ordner anlegen"), QStringLiteral("Name"),
                              QStringLiteral("Neuer Ordner"),
                              [&](std::optional<QString> a) { answers << a; });
        // Looked up without running the event loop, so the dialog must be visible as soon as the
        // call returns.
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        auto* field = dialog->findChild<AppTextField*>();
        QVERIFY(field);
        QCOMPARE(field->label(), QStringLiteral("Name"));
        QCOMPARE(field->text(), QStringLiteral("Neuer Ordner"));
        QVERIFY(field->lineEdit()->hasFocus());
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Ordner anlegen"));
        // The declining button comes first and the confirming one last.
        QCOMPARE(buttonTexts(dialog), (QStringList{"Abbrechen", "OK"}));

        // Tests for null, not for empty: only a row with a default-constructed QString leaves the
        // preset text alone.
        if (!typed.isNull()) {
            // Makes the typed text replace the preset one, whatever cursor position or selection
            // the dialog opened with.
            field->lineEdit()->selectAll();
            QTest::keyClicks(field->lineEdit(), typed);
        }
        // Fetched before the action, because the last step needs this button after the dialog has
        // closed.
        QAbstractButton* cancel = buttonOf(dialog, QStringLiteral("Abbrechen"));
        // "enter" is matched as a prefix, so that "enter+cancel" presses Return here as well and
        // adds its second step below.
        if (action == "ok")
            QTest::mouseClick(buttonOf(dialog, QStringLiteral("OK")), Qt::LeftButton);
        else if (action.startsWith("enter"))
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        else if (action == "cancel")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (action == "outside")
            clickOutside(dialog);
        else if (action == "escape")
            QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
        // The dialog is already hidden, so the signal is emitted directly instead of clicking. The
        // button object must still exist at this point, which holds as long as closing does not
        // delete the dialog at once.
        if (action.endsWith("+cancel"))
            emit cancel->clicked();

        // No event loop runs between the action and this line: the callback has to be called
        // during the click or key press, and exactly once.
        QCOMPARE(answers, QList<std::optional<QString>>{answer});
        QVERIFY(w.dialogs().isEmpty());
        // Hiding was immediate, but the object itself goes later, so this polls while events are
        // handled.
        QTRY_VERIFY(!w.window->findChild<AppDialog*>());
        // The focus goes back where it was before the dialog.
        QVERIFY(w.pageField->hasFocus());
        // Checked again after the event loop has run, to catch an answer that arrives late.
        QCOMPARE(answers.size(), 1);
    }

    void confirmation_data() {
        // Either the text of the button to click, or "outside" or "escape".
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "Löschen" << true;
        QTest::newRow("cancel") << "Behalten" << false;
        // Dismissing a confirmation answers false. The callback is still called, unlike when the
        // owner goes, where it gets nothing at all.
        QTest::newRow("click outside") << "outside" << false;
        QTest::newRow("Escape") << "escape" << false;
    }
    void confirmation() {
        QFETCH(QString, action);
        QFETCH(bool, answer);

        Window w;
        QVERIFY(w.ready());
        QList<bool> answers;
        // The pair of button texts is the declining one first, then the confirming one. Swapping
        // them would put "Löschen" on the button that answers false.
        showConfirmationDialog(
            w.page, QStringLiteral("Soll der Eintrag gelöscht werden?"), QStringLiteral("Löschen"),
            {QStringLiteral("Behalten"), QStringLiteral("Löschen")}, [&](bool a) { answers << a; });
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QCOMPARE(buttonTexts(dialog), (QStringList{"Behalten", "Löschen"}));
        if (action == "outside")
            clickOutside(dialog);
        else if (action == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(buttonOf(dialog, action), Qt::LeftButton);
        QCOMPARE(answers, QList<bool>{answer});
        QTRY_VERIFY(!w.window->findChild<AppDialog*>());
    }

    // A button reached by Tab opens a question, and its bar is made anew
    // while the question is open (by what the answer saves): the keyboard
    // goes to the new bar's button, not nowhere, where the next Tab would
    // start from the window's first widget.
    void theKeyboardGoesToTheNewBarWhenItsButtonWent() {
        Window w;
        QVERIFY(w.ready());
        // The bar is the dialog's context and outlives the button, so deleting the button below
        // does not take the question away with it.
        auto* bar = new QWidget(w.page);
        bar->setGeometry(20, 60, 300, 40);
        // A QPointer, since the test deletes this button while the question is open.
        QPointer<QPushButton> opener = new QPushButton(QStringLiteral("Neu"), bar);
        // Reachable by Tab but not focused by a click, so the focus seen below can only have come
        // by the keyboard or from code.
        opener->setFocusPolicy(Qt::TabFocus);
        bar->show();
        QVERIFY(test::pressKey(Qt::Key_Tab));
        QVERIFY(opener->hasFocus());
        // The question is asked with the bar as context, not the button that was pressed.
        QObject::connect(opener, &QPushButton::clicked, bar, [bar] {
            showConfirmationDialog(bar, QStringLiteral("Speichern?"), QStringLiteral("Neu"), [](bool) {});
        });
        QVERIFY(test::pressKey(Qt::Key_Space));
        QTRY_VERIFY(w.dialog());
        AppDialog* dialog = w.dialog();
        // The widget that had the focus before the dialog no longer exists, so returning to it is
        // not possible when the question is answered.
        delete opener;
        // The replacement has the same text and sits in the same bar, but is a different object.
        // The window is already visible, hence the explicit show().
        auto* again = new QPushButton(QStringLiteral("Neu"), bar);
        again->setFocusPolicy(Qt::TabFocus);
        again->show();
        QTest::mouseClick(buttonOf(dialog, QStringLiteral("OK")), Qt::LeftButton);
        QTRY_VERIFY(!w.window->findChild<AppDialog*>());
        // The cast is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(again));
    }

    // Without a pair of texts the dialog falls back to "Abbrechen" and "OK". The question is left
    // open on purpose of nothing further: it goes with the window at the end of the scope.
    void confirmationDefaults() {
        Window w;
        QVERIFY(w.ready());
        showConfirmationDialog(w.page, QStringLiteral("Weiter?"), QStringLiteral("Frage"), [](bool) {});
        QVERIFY(w.dialog());
        QCOMPARE(buttonTexts(w.dialog()), (QStringList{"Abbrechen", "OK"}));
    }

    void saveFailed_data() {
        QTest::addColumn<bool>("offerRetry");
        // Clicked one after the other, each in the dialog that is open at that moment. In the
        // first row "Erfassung verwerfen" belongs to the first dialog and "Abbrechen" to the
        // confirmation that follows it.
        QTest::addColumn<QStringList>("clicks"); // button texts, or "outside"
        QTest::addColumn<std::optional<SaveFailedDecision>>("answer");

        using D = SaveFailedDecision;
        QTest::newRow("no retry: discard, then Abbrechen")
            << false << QStringList{"Erfassung verwerfen", "Abbrechen"} << std::optional<D>(D::keepRunning);
        QTest::newRow("discard confirmed") << false << QStringList{"Erfassung verwerfen", "Trotzdem beenden"}
                                           << std::optional<D>(D::discard);
        // Leaving the confirmation means keepRunning, whereas the last row shows that leaving the
        // first dialog gives an empty optional. Callers can tell the two apart.
        QTest::newRow("confirmation dismissed")
            << true << QStringList{"Erfassung verwerfen", "outside"} << std::optional<D>(D::keepRunning);
        QTest::newRow("retry") << true << QStringList{"Erneut versuchen"} << std::optional<D>(D::retry);
        QTest::newRow("keep running")
            << true << QStringList{"Erfassung behalten"} << std::optional<D>(D::keepRunning);
        QTest::newRow("first dialog dismissed") << true << QStringList{"outside"} << std::optional<D>();
    }
    void saveFailed() {
        QFETCH(bool, offerRetry);
        QFETCH(QStringList, clicks);
        QFETCH(std::optional<SaveFailedDecision>, answer);

        Window w;
        QVERIFY(w.ready());
        QList<std::optional<SaveFailedDecision>> answers;
        showSaveFailedDialog(w.page, offerRetry,
                             {QStringLiteral("Speichern fehlgeschlagen"),
                              QStringLiteral("Die Erfassung konnte nicht gespeichert werden."),
                              QStringLiteral("Erfassung verwerfen"), QStringLiteral("Erfassung behalten"),
                              QStringLiteral("Erneut versuchen")},
                             [&](std::optional<SaveFailedDecision> d) { answers << d; });
        AppDialog* first = w.dialog();
        QVERIFY(first);
        // The order on screen; the retry button, if offered, comes after these two.
        QStringList expected{"Erfassung behalten", "Erfassung verwerfen"};
        if (offerRetry)
            expected << "Erneut versuchen";
        QCOMPARE(buttonTexts(first), expected);

        for (const QString& click : clicks) {
            // Looked up anew in every round, as the click before may have replaced the dialog.
            AppDialog* open = w.dialog();
            QVERIFY(open);
            if (click == "outside") {
                clickOutside(open);
            } else {
                QAbstractButton* b = buttonOf(open, click);
                // A text that matches no button fails here with its name, before a null pointer
                // reaches mouseClick().
                QVERIFY2(b, qPrintable(click));
                QTest::mouseClick(b, Qt::LeftButton);
            }
            if (click == "Erfassung verwerfen") {
                AppDialog* confirm = w.dialog();
                // dialog() is null while two dialogs are visible, so this also proves that the
                // first one was hidden when the confirmation came up.
                QVERIFY(confirm && confirm != open);
                QCOMPARE(confirm->titleLabel()->text(), QStringLiteral("Wirklich beenden?"));
                QCOMPARE(buttonTexts(confirm), (QStringList{"Abbrechen", "Trotzdem beenden"}));
                // Choosing to discard is not an answer yet; nothing may reach the caller until the
                // confirmation is settled.
                QVERIFY(answers.isEmpty());
            }
        }
        QCOMPARE(answers, QList<std::optional<SaveFailedDecision>>{answer});
        QTRY_VERIFY(!w.window->findChild<AppDialog*>());
    }

    void appDialogSize_data() {
        QTest::addColumn<QSize>("bodyHint");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<int>("maxWidth");
        // A body of 80 px is far below the least panel width of 420, and one of 2400 px far above
        // the greatest of 700, so both give one exact value. The medium body lies between, where
        // the panel may add up to 80 px around it.
        QTest::newRow("small body") << QSize(80, 40) << 420 << 420;
        QTest::newRow("medium body") << QSize(560, 40) << 560 << 640;
        QTest::newRow("wide body") << QSize(2400, 40) << 700 << 700;
    }
    void appDialogSize() {
        QFETCH(QSize, bodyHint);
        QFETCH(int, minWidth);
        QFETCH(int, maxWidth);

        Window w(QSize(1050, 800));
        QVERIFY(w.ready());
        // No function for the actions is given, so this dialog has a title and a body but no
        // buttons of its own.
        showAppDialog<int>(w.page, sizedBody(bodyHint), {.title = QStringLiteral("Details")}, nullptr,
                           [](std::optional<int>) {});
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        const QRect panel = dialog->panel()->geometry();
        QVERIFY2(panel.width() >= minWidth && panel.width() <= maxWidth,
                 qPrintable(QString::number(panel.width())));
        QVERIFY(panel.width() >= 420 && panel.width() <= 700);
        // Both centres round in the same way: a panel of 420 in 1050 starts at 315 and ends at
        // 734, which gives 524, as does the window with 0 to 1049.
        QCOMPARE(panel.center().x(), QRect(0, 0, 1050, 800).center().x());
        // clickOutside() depends on this: the dialog fills the window, not just the panel.
        QVERIFY(dialog->geometry() == w.window->rect());

        // The window shrinks: the dialog keeps 16 px from its edges.
        w.window->resize(400, 300);
        // 400 less 16 on either side is 368. The margin thus wins over the least width of 420.
        // Polled, since the dialog follows the window's resize through events.
        QTRY_COMPARE(dialog->panel()->width(), 368);
        // The same margin vertically: 300 less 32 leaves 268.
        QVERIFY(QRect(16, 16, 368, 268).contains(dialog->panel()->geometry()));
    }

    void appDialogLongBodyScrolls() {
        Window w(QSize(1050, 800));
        QVERIFY(w.ready());
        // A body of 2000 px is taller than the window itself, so the panel must stop at its
        // greatest height and scroll the rest.
        showAppDialog<int>(w.page, sizedBody(QSize(300, 2000)), {.title = QStringLiteral("Lang")}, nullptr,
                           [](std::optional<int>) {});
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->panel()->height(), 680); // 85 % of 800
        auto* scroll = dialog->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The range is set once the layout has run, so it is polled. A maximum above 0 means that
        // the content is taller than the viewport.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void appDialogTitleBarAndActions_data() {
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("action"); // "close", "outside", "escape" or a button text
        QTest::addColumn<std::optional<QString>>("answer");
        // Where this is false the answer column is not compared; the test then expects that no
        // answer came and the dialog stayed.
        QTest::addColumn<bool>("closes");

        const std::optional<QString> none;
        QTest::newRow("close button") << true << true << "close" << none << true;
        QTest::newRow("action value")
            << true << true << "Übernehmen" << std::optional<QString>("applied") << true;
        // Without a title there is no close button either, but a click outside still dismisses the
        // dialog.
        QTest::newRow("click outside") << false << true << "outside" << none << true;
        QTest::newRow("not dismissible: click outside") << true << false << "outside" << none << false;
        QTest::newRow("not dismissible: Escape") << true << false << "escape" << none << false;
        QTest::newRow("not dismissible: action")
            << true << false << "Übernehmen" << std::optional<QString>("applied") << true;
    }
    void appDialogTitleBarAndActions() {
        QFETCH(bool, withTitle);
        QFETCH(bool, dismissible);
        QFETCH(QString, action);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, closes);

        Window w;
        QVERIFY(w.ready());
        QList<std::optional<QString>> answers;
        // Filled by position, so the title must stay the first field of the options and the
        // dismissible flag the second.
        AppDialogOptions options{withTitle ? std::optional<QString>("Einstellungen") : std::nullopt,
                                 dismissible};
        showAppDialog<QString>(
            w.page, new QLabel(QStringLiteral("Text")), options,
            [](const AppDialogHandle<QString>& dialog) {
                // Created without a parent and handed over in the returned list.
                auto* apply = new QPushButton(QStringLiteral("Übernehmen"));
                // The handle is captured by copy, because the parameter is a reference that need
                // not live until the click.
                QObject::connect(apply, &QPushButton::clicked,
                                 [dialog] { dialog.close(QStringLiteral("applied")); });
                return QList<QAbstractButton*>{apply};
            },
            [&](std::optional<QString> a) { answers << a; });
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel() != nullptr, withTitle);
        // The close button needs both: a title bar to sit in and a dialog that may be dismissed.
        QCOMPARE(dialog->closeButton() != nullptr, withTitle && dismissible);
        if (dialog->closeButton())
            QCOMPARE(dialog->closeButton()->toolTip(), QStringLiteral("Schliessen"));

        if (action == "close")
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        else if (action == "outside")
            clickOutside(dialog);
        else if (action == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(buttonOf(dialog, action), Qt::LeftButton);

        if (closes) {
            QCOMPARE(answers, QList<std::optional<QString>>{answer});
            QTRY_VERIFY(!w.window->findChild<AppDialog*>());
        } else {
            // That something does not happen cannot be polled for, so the event loop gets 20 ms in
            // which a late close or answer would show.
            QTest::qWait(20);
            QVERIFY(answers.isEmpty());
            // Still the same dialog, and still the only one open.
            QCOMPARE(w.dialog(), dialog);
        }
    }

    void actionsAlignToTheEndAndWrap() {
        // With 16 px kept free on both sides the panel can be at most 468 px wide, too little for
        // the six buttons below in one line.
        Window w(QSize(500, 600));
        QVERIFY(w.ready());
        showAppDialog<int>(
            w.page, new QLabel(QStringLiteral("Text")), {.title = QStringLiteral("Auswahl")},
            [](const AppDialogHandle<int>&) {
                QList<QAbstractButton*> buttons;
                for (int i = 0; i < 6; ++i)
                    buttons << makeDialogButton(QStringLiteral("Aktion Nummer %1").arg(i), ButtonKind::text);
                return buttons;
            },
            [](std::optional<int>) {});
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        const QList<QAbstractButton*> buttons = dialog->actions();
        QVERIFY(buttons.first()->y() < buttons.last()->y()); // wrapped onto further lines
        const int panelRight = dialog->panel()->width();
        // Every line ends 12 px from the panel's right edge.
        for (QAbstractButton* b : buttons) {
            // The last button ends its line in any case. The test for it comes first, so that at()
            // is never asked for an index past the end of the list.
            const bool lastOnLine = b == buttons.last() || buttons.at(buttons.indexOf(b) + 1)->y() != b->y();
            if (lastOnLine)
                QCOMPARE(b->mapTo(dialog->panel(), QPoint(b->width(), 0)).x(), panelRight - 12);
        }
    }

    // A question that comes while another is open waits until that one is
    // answered: it never lies where the first one's buttons are and takes a
    // click meant for them. A question asked from inside the open one shows
    // at once; one whose screen went while it waited never shows.
    void aQuestionWaitsForTheOneOnShow() {
        Window w;
        QVERIFY(w.ready());
        QWidget* window = w.window.get();
        // Collects the title plus " ja" or " nein", so one list shows which questions were
        // answered, how, and in what order.
        QStringList answers;
        // The context decides how a question is treated: from the page it has to wait, from inside
        // the open panel it shows at once. The title is captured by copy because the callback runs
        // after this call has returned.
        const auto ask = [&](QWidget* context, const QString& title, const QString& no, const QString& yes) {
            showConfirmationDialog(context, QStringLiteral("Was soll geschehen?"), title, {no, yes},
                                   [&answers, title](bool a) { answers << title + (a ? " ja" : " nein"); });
        };
        ask(w.page, QStringLiteral("Arbeit beenden?"), QStringLiteral("Zurück"),
            QStringLiteral("Trotzdem beenden"));
        AppDialog* first = w.dialog();
        QVERIFY(first);
        QAbstractButton* finish = buttonOf(first, QStringLiteral("Trotzdem beenden"));
        // Kept as a position in the window, not as a button. The click below goes to whatever lies
        // there by then, so a dialog covering this place would take it.
        const QPoint finishAt = finish->mapTo(window, finish->rect().center());

        // Two questions arrive meanwhile, one of a screen that then goes.
        auto* otherScreen = new QWidget(w.page);
        ask(otherScreen, QStringLiteral("Ordner löschen?"), QStringLiteral("Abbrechen"),
            QStringLiteral("Löschen"));
        ask(w.page, QStringLiteral("Dokument überschreiben?"), QStringLiteral("Später"),
            QStringLiteral("Jetzt überschreiben"));
        // Both questions have been asked by now, yet neither is visible.
        QCOMPARE(w.dialogs(), QList<AppDialog*>{first});
        // Its question is waiting at this moment and loses its context before its turn comes.
        delete otherScreen;

        // Asked from inside the open question: shown over it at once.
        ask(first->panel(), QStringLiteral("Wirklich?"), QStringLiteral("Nein"), QStringLiteral("Ja"));
        QCOMPARE(w.dialogs().size(), 2);
        // dialogs() lists the newest last, so this is the question asked from the panel.
        AppDialog* nested = w.dialogs().last();
        QCOMPARE(nested->titleLabel()->text(), QStringLiteral("Wirklich?"));
        QAbstractButton* no = buttonOf(nested, QStringLiteral("Nein"));
        test::clickAt(window, no->mapTo(window, no->rect().center()));
        QCOMPARE(answers, QStringList{"Wirklich? nein"});
        // Answering the nested question leads back to the first one, which stays open and
        // unanswered.
        QTRY_COMPARE(w.dialogs(), QList<AppDialog*>{first});

        // The position taken before the other questions came must still hit "Trotzdem beenden".
        test::clickAt(window, finishAt);
        QCOMPARE(answers, (QStringList{"Wirklich? nein", "Arbeit beenden? ja"}));
        AppDialog* second = nullptr;
        // The assignment is repeated with every poll. The comparison with first keeps the old
        // dialog from passing as the next one.
        QTRY_VERIFY((second = w.dialog()) && second != first);
        // The question of the deleted screen was asked earlier, but is passed over: the next one
        // on show is the one from the page.
        QCOMPARE(second->titleLabel()->text(), QStringLiteral("Dokument überschreiben?"));
        QAbstractButton* later = buttonOf(second, QStringLiteral("Später"));
        test::clickAt(window, later->mapTo(window, later->rect().center()));
        QCOMPARE(answers,
                 (QStringList{"Wirklich? nein", "Arbeit beenden? ja", "Dokument überschreiben? nein"}));
        // Nothing else follows, so the skipped question does not turn up late either.
        QTRY_VERIFY(!w.window->findChild<AppDialog*>());
    }

    void closingTheOwnerDeliversNothing_data() {
        QTest::addColumn<bool>("ownerIsWindow");
        QTest::newRow("page deleted") << false;
        QTest::newRow("window closed") << true;
    }
    void closingTheOwnerDeliversNothing() {
        QFETCH(bool, ownerIsWindow);
        Window w;
        QVERIFY(w.ready());
        int answers = 0;
        // Taken before the unique_ptr is released, as w.window is null from then on; it also tells
        // at the end whether the window was deleted.
        QPointer<QWidget> window = w.window.get();
        if (ownerIsWindow) {
            w.window->setAttribute(Qt::WA_DeleteOnClose);
            // With WA_DeleteOnClose Qt deletes the window, so the unique_ptr must give it up or it
            // would be deleted twice. After this the helpers of Window that go through w.window
            // cannot be used.
            w.window.release(); // deleted by its close
        }
        QWidget* owner = ownerIsWindow ? window.data() : w.page.data();
        showConfirmationDialog(owner, QStringLiteral("Weiter?"), QStringLiteral("Frage"),
                               [&](bool) { ++answers; });
        // Searched through the local pointer, since w.dialog() would go through the released one.
        QPointer<AppDialog> dialog = window->findChild<AppDialog*>();
        QVERIFY(dialog);
        QPointer<QAbstractButton> confirm = buttonOf(dialog, QStringLiteral("OK"));

        if (ownerIsWindow) {
            window->close();
        } else {
            // The dialog is a child of the window, so deleting the page does not delete it
            // directly. It has to notice that its context went and close by itself.
            delete w.page.data();
            // A click that was on its way when the page went changes nothing.
            QVERIFY(confirm);
            // The button must outlive the page for a moment for this case to arise; its click must
            // neither reach the callback nor crash.
            emit confirm->clicked();
        }
        QTRY_VERIFY(!dialog);
        // Leaves some time for an answer that comes after the dialog is gone.
        QTest::qWait(10);
        QCOMPARE(answers, 0);
        if (ownerIsWindow)
            QVERIFY(!window);
    }

    void withoutContextNothingOpens() {
        int answers = 0;
        // With a null context there is no window to open on: no dialog appears, and the callback
        // is not called, not even with an empty answer.
        showConfirmationDialog(nullptr, QStringLiteral("Weiter?"), QStringLiteral("Frage"),
                               [&](bool) { ++answers; });
        showCustomInputDialog(nullptr, QStringLiteral("Name"), QStringLiteral("Name"), QString(),
                              [&](std::optional<QString>) { ++answers; });
        showAppDialog<int>(nullptr, new QLabel, {}, nullptr, [&](std::optional<int>) { ++answers; });
        // A widget without a parent counts as top-level even when hidden, so this also proves that
        // the label passed as a body was deleted. For that reason the test builds no Window, which
        // would keep the list from ever being empty.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
        QCOMPARE(answers, 0);
    }

    // A dialog opened by a click lies under the pointer when the second
    // click of a double click comes: that click belongs to the gesture
    // that opened the dialog and must not press what lies beneath it. A
    // click of its own afterwards, or a double click begun in the dialog,
    // works as always.
    void aDoubleClickThatOpensADialogEndsOutsideIt() {
        Window w;
        QVERIFY(w.ready());
        auto* opener = new QPushButton(QStringLiteral("Öffnen"), w.page);
        opener->setGeometry(100, 100, 200, 40);
        opener->show();
        int opened = 0;
        int pressed = 0;
        QPointer<QPushButton> inside;
        connect(opener, &QPushButton::clicked, [&] {
            ++opened;
            // The fixed placement covers x from 80 to 319 and y from 80 to 159, and so the opener
            // with its centre at (199, 119). The second click of the double click then falls on
            // the new dialog.
            auto* dialog = new AppDialog(w.page, {.look = AppDialog::Look::bare,
                                                  .placement = [](QSize) { return QRect(80, 80, 240, 80); }});
            inside = new QPushButton(QStringLiteral("Endzeit"));
            connect(inside, &QPushButton::clicked, [&] { ++pressed; });
            dialog->setBody(inside);
            dialog->open();
        });
        // In the page's coordinates, which are also the window's, because the page starts at (0,
        // 0).
        const QPoint at = opener->geometry().center();
        // Events are sent to the native window so that Qt finds the widget under the pointer for
        // every press. Sent to the opener itself, the second click would never meet the dialog.
        QWindow* window = w.window->windowHandle();

        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(opened, 1);
        QVERIFY(w.dialog());
        // Makes sure the point really lies on the inner button; otherwise a count of 0 below would
        // prove nothing.
        QVERIFY(inside && inside->rect().contains(inside->mapFrom(w.window.get(), at)));
        QCOMPARE(pressed, 0);

        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(pressed, 1);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        // One from the single click and two from the double click, as both clicks of a gesture
        // begun in the dialog count.
        QCOMPARE(pressed, 3);
        QCOMPARE(opened, 1);
    }

    void modalForKeysAndShortcuts() {
        Window w;
        QVERIFY(w.ready());
        int saved = 0;
        auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), w.window.get());
        connect(save, &QShortcut::activated, [&] { ++saved; });
        // Shows first that the shortcut works, so that the unchanged count under the dialog means
        // something.
        QTest::keyClick(w.pageField, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved, 1);

        QList<std::optional<QString>> answers;
        showCustomInputDialog(w.page, QStringLiteral("Name"), QStringLiteral("Name"), QString(),
                              [&](std::optional<QString> a) { answers << a; });
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        QVERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        // Still 1: the window's shortcut does not fire while the dialog is open, although the
        // dialog is inside that window.
        QCOMPARE(saved, 1);

        // Tab cycles through the field and the two buttons, never into the page.
        QList<QWidget*> visited;
        // Six steps go twice round the three stops, so the wrap from the last back to the first is
        // covered as well.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus && dialog->isAncestorOf(focus));
            if (!visited.contains(focus))
                visited << focus;
        }
        QCOMPARE(visited.size(), 3);

        // Sent to whichever widget has the focus, since Escape must work from any of them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(answers.size(), 1);
        QTRY_VERIFY(!w.window->findChild<AppDialog*>());
        // Once the dialog is gone the shortcut works again.
        QTest::keyClick(w.pageField, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved, 2);
    }

    // What a user sees of a question over the window, light and dark.
    void screenshot_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenshot() {
        QFETCH(bool, dark);
        // Switched before the window and the dialog are created, so both are built with the dark
        // theme.
        if (dark)
            m_ui->scopes.scope().read(themeControllerProvider).setDark();
        Window w(QSize(900, 600));
        QVERIFY(w.ready());
        showSaveFailedDialog(w.page, true,
                             {QStringLiteral("Speichern fehlgeschlagen"),
                              QStringLiteral("Die Erfassung konnte nicht gespeichert werden."),
                              QStringLiteral("Erfassung verwerfen"), QStringLiteral("Erfassung behalten"),
                              QStringLiteral("Erneut versuchen")},
                             [](std::optional<SaveFailedDecision>) {});
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        // grab() renders the window with its children, and so the scrim and panel lying over the
        // page.
        const QImage image = w.window->grab().toImage();
        // The image is written only if the variable names a folder; the checks below run either
        // way. The result of saving is not checked.
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + (dark ? "/dialog-dark.png" : "/dialog-light.png"));

        const AppThemeData& theme = m_ui->ui.theme();
        const ColorScheme& s = theme.colorScheme;
        // The window behind is dimmed by the scrim.
        const QColor behind = toQColor(theme.scaffoldBackground);
        const QColor scrim = toQColor(s.scrim);
        // Moves a channel 54 % of the way from the background to the scrim: from 250 towards 0
        // gives 250 - 135 = 115. The checks allow a difference of 2 for rounding while painting.
        const auto dimmed = [](int b, int c) { return int(std::lround(b + (c - b) * 0.54)); };
        // A point within the free margin around the panel, where nothing but the dimmed page can
        // be.
        const QColor corner = image.pixelColor(3, 3);
        QVERIFY(std::abs(corner.red() - dimmed(behind.red(), scrim.red())) <= 2);
        QVERIFY(std::abs(corner.green() - dimmed(behind.green(), scrim.green())) <= 2);
        QVERIFY(std::abs(corner.blue() - dimmed(behind.blue(), scrim.blue())) <= 2);
        // The panel in the surface colour, centred.
        const QRect panel = rectIn(w.window.get(), dialog->panel());
        // Far enough right to clear the rounded corner and high enough to lie above the title, so
        // the plain surface shows.
        QCOMPARE(image.pixelColor(panel.left() + 30, panel.top() + 4), toQColor(s.surface));
        QCOMPARE(panel.center().x(), w.window->rect().center().x());
        // Title and message are drawn in the on-surface colour.
        QVERIFY(hasColorIn(image, rectIn(w.window.get(), dialog->titleLabel()), toQColor(s.onSurface), 8));
        auto* message = dialog->body();
        QVERIFY(message->isVisible());
        QVERIFY(hasColorIn(image, rectIn(w.window.get(), message), toQColor(s.onSurface), 8));
        // Retry is filled with the primary colour; discard is written in the error colour.
        QAbstractButton* retry = buttonOf(dialog, QStringLiteral("Erneut versuchen"));
        const QRect retryRect = rectIn(w.window.get(), retry);
        // Near the left edge at half height: inside the button's fill, but before its text begins.
        QCOMPARE(image.pixelColor(retryRect.left() + 6, retryRect.center().y()), toQColor(s.primary));
        QAbstractButton* discard = buttonOf(dialog, QStringLiteral("Erfassung verwerfen"));
        QVERIFY(hasColorIn(image, rectIn(w.window.get(), discard), toQColor(s.error), 12));
        // Discard must not look like the suggested choice, so the primary colour may not appear in
        // it.
        QVERIFY(!hasColorIn(image, rectIn(w.window.get(), discard), toQColor(s.primary), 4));
        // The buttons sit in one row at the end of the panel.
        QCOMPARE(retry->geometry().center().y(), discard->geometry().center().y());
        QVERIFY(retryRect.right() > discard->mapTo(w.window.get(), QPoint(0, 0)).x());
    }

    void framedScreenshot() {
        Window w(QSize(1050, 700));
        QVERIFY(w.ready());
        showAppDialog<int>(
            w.page, makeDialogMessage(QStringLiteral("Die Vorlage wird für alle Mitglieder übernommen.")),
            {.title = QStringLiteral("Vorlage übernehmen")},
            [](const AppDialogHandle<int>& dialog) {
                // Not connected to anything, as this test looks at the picture and presses no
                // button.
                QPushButton* cancel = makeDialogButton(QStringLiteral("Abbrechen"), ButtonKind::text);
                QPushButton* apply = makeDialogButton(QStringLiteral("Übernehmen"), ButtonKind::filled);
                QObject::connect(apply, &QPushButton::clicked, [dialog] { dialog.close(1); });
                return QList<QAbstractButton*>{cancel, apply};
            },
            [](std::optional<int>) {});
        AppDialog* dialog = w.dialog();
        QVERIFY(dialog);
        // A body that fits shows no scroll bar.
        QScrollBar* bar = dialog->findChild<QScrollArea*>()->verticalScrollBar();
        // Polled, because the scroll area decides on its bars when it is laid out.
        QTRY_VERIFY(!bar->isVisible());
        const QImage image = w.window->grab().toImage();
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + "/dialog-framed.png");

        const ColorScheme& s = m_ui->ui.theme().colorScheme;
        const QRect panel = rectIn(w.window.get(), dialog->panel());
        QVERIFY(panel.width() >= 420 && panel.width() <= 700);
        // Rounded corners: the very corner shows the scrim, not the surface.
        QVERIFY(image.pixelColor(panel.topLeft()) != toQColor(s.surface));
        QCOMPARE(image.pixelColor(panel.left() + 16, panel.top() + 2), toQColor(s.surface));
        // Title and close button in the title bar, then a divider line.
        const QRect title = rectIn(w.window.get(), dialog->titleLabel());
        QVERIFY(hasColorIn(image, title, toQColor(s.onSurface), 8));
        const QRect close = rectIn(w.window.get(), dialog->closeButton());
        QVERIFY(close.left() > title.right());
        QVERIFY(hasColorIn(image, close, toQColor(s.onSurfaceVariant), 16));
        int dividers = 0;
        // Goes down the panel's centre column and counts the pixels in the divider colour. The
        // total equals the number of dividers only because each is one pixel high and nothing else
        // in that column has exactly this colour.
        for (int y = panel.top(); y < panel.bottom(); ++y)
            dividers += image.pixelColor(panel.center().x(), y) == toQColor(s.outlineVariant) ? 1 : 0;
        QCOMPARE(dividers, 2); // under the title bar and above the actions
        // The body text is in the dialog's body style; the buttons at the end.
        QVERIFY(hasColorIn(image, rectIn(w.window.get(), dialog->body()), toQColor(s.onSurface), 8));
        QAbstractButton* apply = buttonOf(dialog, QStringLiteral("Übernehmen"));
        // right() is the last pixel inside on both sides, so the same 12 px apply as in
        // actionsAlignToTheEndAndWrap, where the edges are taken one past the end.
        QCOMPARE(rectIn(w.window.get(), apply).right(), panel.right() - 12);
    }
};

ORV_TEST_MAIN(TestDialogsWidgets)

} // namespace tst_dialogs_widgets

#include "tst_dialogs_widgets.moc"
