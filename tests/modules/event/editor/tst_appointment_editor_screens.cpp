/*
 * Opens the appointment editor's dialog in a real window and works it as a user would, by keys and
 * clicks, then checks the widgets, the editor's state and the requests the server saw. Screen
 * joins the input fixture, a window and a scripted web runtime; its helpers open the dialog for a
 * stored or a new appointment and wait until it has loaded. The appointment tab covers fields,
 * rooms, saving and failed loads, while the detail tab asks for a link and shows it in the
 * scripted view. Failures are injected through sets of broken or unreachable actions and a flag
 * for failing pages.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

#include "../input/input_fixture.h"
#include "core/components/widgets/app_text_field.h"
#include "core/live/failed_load_retry.h"
#include "core/messages/app_message_bus.h"
#include "modules/event/presentation/appointment_input/pages/appointment_input_dialog_desktop.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_detail_tab.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_web_view.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/failed_loads.h"
#include "support/posted_events.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_appointment_editor_screens {

namespace {

// The platform's web view as the detail tab sees it: each view counts its
// loads and reports the page as the test scripts it.
struct ScriptedWeb {
    int environments = 0;
    QStringList folders;
    QList<QUrl> loads;
    bool failPages = false;
};

class ScriptedView : public AppointmentWebView {
public:
    ScriptedView(ScriptedWeb& web, QWidget* parent) : AppointmentWebView(parent), m_web(web) {}
    // The address is recorded at once, but the signals come from the event loop, after load() has
    // returned, as with a real page. failPages is read at that later moment, so do not change it
    // until the tab shows the outcome. With the view as context, a view destroyed meanwhile sends
    // nothing.
    void load(const QUrl& url) override {
        m_web.loads.append(url);
        QTimer::singleShot(0, this, [this] {
            emit pageStarted();
            if (m_web.failPages)
                emit pageFailed();
            else
                emit pageFinished();
        });
    }

private:
    ScriptedWeb& m_web;
};

class ScriptedEnvironment : public AppointmentWebEnvironment {
public:
    ScriptedEnvironment(ScriptedWeb& web, QString folder) : m_web(web), m_folder(std::move(folder)) {}
    QString dataFolder() const override { return m_folder; }
    // The caller gets a bare pointer; ownership lies with the parent widget passed in.
    AppointmentWebView* createView(QWidget* parent) override { return new ScriptedView(m_web, parent); }

private:
    ScriptedWeb& m_web;
    QString m_folder;
};

class ScriptedRuntime : public AppointmentWebRuntime {
public:
    explicit ScriptedRuntime(ScriptedWeb& web) : m_web(web) {}
    // The scripted runtime claims to be there; the last test uses the plain base class to get the
    // opposite.
    bool isAvailable() const override { return true; }
    // Counts the creations and keeps the folders, so a test can tell a new view in the same
    // environment from a new environment.
    std::unique_ptr<AppointmentWebEnvironment> createEnvironment(const QString& folder) override {
        ++m_web.environments;
        m_web.folders.append(folder);
        return std::make_unique<ScriptedEnvironment>(m_web, folder);
    }

private:
    ScriptedWeb& m_web;
};

// The fixture's tenant on screen: a window, the test gateway answering
// detail links with link, and a scripted web runtime.
struct Screen : InputFixture {
    QWidget window;
    ScriptedWeb web;
    // Read by the server's thread, possibly after a test ends: shared, and
    // changed under the store's lock.
    std::shared_ptr<std::string> link = std::make_shared<std::string>("https://termine.example/7");

    // withRecords runs the change under the lock that also covers the query's callback, so the two
    // threads never use the string at the same time.
    void setLink(std::string to) {
        store.withRecords([&](devserver::Records&) { *link = std::move(to); });
    }

    // The offscreen screen is 800 by 600: menus stay inside it.
    explicit Screen(QSize size = {780, 580}) {
        // The stored appointment is one the user may change.
        AppointmentModel stored = appointments().state().first();
        stored.readOnly = false;
        appointments().setList({stored});
        // Answers the detail link query from the stored record with the current link set on it.
        // The link is read at each query, so setLink takes effect from the next one. A record that
        // does not exist gives DATA_NOT_FOUND.
        store.onQuery(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK,
                      [link = link](devserver::Records& records, const devserver::StoreCall& call) {
                          event::ProtoAppointment wanted;
                          wire::unpackInto(call.query->data(), wanted);
                          auto stored =
                              records.get<event::ProtoAppointment>(call.tenantId, "appointment", wanted.id());
                          if (!stored)
                              return devserver::StoreAnswer::error(communicator::DATA_NOT_FOUND, "gone");
                          stored->set_detail_link(*link);
                          communicator::ProtoQuery answer;
                          // The answer carries the action of the query it belongs to.
                          answer.set_action(call.query->action());
                          *answer.mutable_data() = wire::pack(*stored);
                          return devserver::StoreAnswer{Reply::answer(std::move(answer)), {}};
                      });
        scope.overrideWith(appointmentWebRuntimeProvider,
                           [this](AppScope&) { return std::make_unique<ScriptedRuntime>(web); });
        // "Erneut versuchen" of a failed load runs the loads of this scope.
        scope.overrideWith(failedLoadRetryProvider, [this](AppScope& s) {
            return std::make_unique<FailedLoadRetry>(s, client.gateway);
        });
        window.resize(size);
        window.show();
    }

    // Null until showDialog has run. content(), tab() and the helpers built on them dereference
    // it, so open a dialog first.
    AppDialog* dialog = nullptr;
    AppointmentInputContent* content() const { return dialog->findChild<AppointmentInputContent*>(); }
    AppointmentTab* tab() const { return content()->appointmentTab(); }

    // The editor's dialog, loading.
    void showDialog(AppointmentEditorArgs args) {
        dialog =
            showAppointmentDialog(&window, scope, std::move(args), {.tenantId = kTenant, .userId = 1001});
    }
    // The editor's dialog, loaded.
    void openDialog(AppointmentEditorArgs args) {
        showDialog(std::move(args));
        if (!QTest::qWaitFor([&] {
                return tab()->form()->isVisible() ||
                       (tab()->readOnlySummary() && tab()->readOnlySummary()->isVisible());
            }))
            qFatal("the editor did not load");
    }
    void openStoredDialog() { openDialog({.appointmentId = kStored}); }
    // Monday 17 March 2025, 10 to 11. These dates are part of the notifier's key for a new
    // appointment, so a test that looks the notifier up must repeat them.
    void openNewDialog() {
        openDialog({.appointmentId = 0, .startDate = at(2025, 3, 17, 10), .endDate = at(2025, 3, 17, 11)});
    }
    // Reads by the stored appointment's key, which gives the same notifier the dialog works on;
    // edits made here show up in its fields. Not for a dialog opened on a new appointment.
    AppointmentInputNotifier& input() {
        return scope.read(appointmentInputNotifierProvider,
                          AppointmentInputKey{.appointmentId = kStored, .tenantId = kTenant});
    }
    // Adds 1 for each recorded request with this action. Tests take the number before a step and
    // compare it afterwards.
    int queries(communicator::ProtoAction action) const {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.action() == action;
        return n;
    }
    int detailQueries() const { return queries(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK); }
    QStringList warnings() {
        QStringList out;
        for (const AppMessage& m : scope.read(appMessageBusProvider).state()) {
            if (m.type == AppMessageType::warning)
                out.append(m.text);
        }
        return out;
    }
    // Collects the labels that are not hidden within root, one per line, and skips empty ones.
    // Visibility is judged relative to root, so it does not matter whether root itself is on
    // screen.
    QString visibleTexts(QWidget* root) const {
        QStringList out;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                out.append(label->text());
        }
        return out.join(QLatin1Char('\n'));
    }
};

// The room list once its panel shows.
QListWidget* openMenu(AppointmentTab* tab) {
    const bool shown = QTest::qWaitFor([&] { return tab->roomMenu() && tab->roomMenu()->isVisible(); });
    return shown ? tab->roomList() : nullptr;
}

// The panel's own rectangle on the screen (its window holds the shadow).
QRect panelOf(AppointmentTab* tab) {
    auto* panel = qobject_cast<CommandBarPopup*>(tab->roomMenu());
    return panel ? panel->panelGeometry() : QRect();
}

// Scrolls first, because the item's rectangle is relative to the visible part and a row out of
// view cannot be clicked. The click goes to the viewport, the widget that receives a list's mouse
// events.
void choose(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

class TestAppointmentEditorScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(AppTime::initialize());
        // QStandardPaths then gives test locations, so folders derived from it are not the user's
        // own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void theDialogKeepsItsMargins_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("panel");
        // Top and bottom keep a tenth of the height: 80 of 800, which leaves 640. At the sides 599
        // - 2 × 16 = 567, while from 600 on 15 % is 90 and leaves 420.
        QTest::newRow("narrow: 16 at the sides") << QSize(599, 800) << QRect(16, 80, 567, 640);
        QTest::newRow("wide: 15 % at the sides") << QSize(600, 800) << QRect(90, 80, 420, 640);
        // 15 % of 2000 would leave 1400, so the cap of 900 applies and the rest is split: (2000 -
        // 900) / 2 = 550.
        QTest::newRow("very wide: at most 900") << QSize(2000, 1000) << QRect(550, 100, 900, 800);
        // The minimum wins even over the window: (300 - 320) / 2 = -10 and (150 - 200) / 2 = -25,
        // so the panel stays centred and sticks out evenly.
        QTest::newRow("tiny: at least 320 by 200") << QSize(300, 150) << QRect(-10, -25, 320, 200);
    }
    void theDialogKeepsItsMargins() {
        QFETCH(QSize, window);
        QFETCH(QRect, panel);
        QCOMPARE(appointmentDialogGeometry(window), panel);
        // Just the two widths on either side of the switch from 16 pixels to 15 % are tried with a
        // real dialog; for the others the computed rectangle is enough.
        if (window.width() < 599 || window.width() > 600)
            return;
        // The real dialog in a window of that size.
        Screen s(window);
        s.openStoredDialog();
        QCOMPARE(s.dialog->panel()->geometry(), panel);
        auto* close = s.dialog->panel()->findChild<QToolButton*>(QStringLiteral("appointment-dialog-close"));
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QStringLiteral("Schließen"));
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: with a panel
        // of 567 the button ends at 558, 8 pixels from the edge.
        QCOMPARE(close->geometry().right(), panel.width() - 1 - 8);
        QSignalSpy finished(s.dialog, &AppDialog::finished);
        close->click();
        QCOMPARE(finished.size(), 1);
    }

    void aClickBesideTheDialogClosesIt() {
        Screen s;
        s.openNewDialog();
        QSignalSpy finished(s.dialog, &AppDialog::finished);
        QTest::keyClicks(s.tab()->titleField()->lineEdit(), QStringLiteral("Elternabend"));
        // The dialog covers the window, and in 780 by 580 its panel starts at 117, 58, so 5, 5
        // lies beside the panel.
        QTest::mouseClick(s.dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(finished.size(), 1);
        // What was typed goes with the editor.
        const AppointmentInputKey key{.appointmentId = 0,
                                      .endDate = at(2025, 3, 17, 11),
                                      .startDate = at(2025, 3, 17, 10),
                                      .tenantId = kTenant};
        // The key repeats the arguments of openNewDialog; with a different date it would name a
        // notifier that never existed and prove nothing. The wait allows for the holder being
        // released after the dialog has finished.
        QTRY_VERIFY(!s.scope.contains(appointmentInputNotifierProvider, key));
    }

    void theButtonsFollowTheAppointmentAndTheTab() {
        Screen s;
        s.openNewDialog();
        AppointmentInputContent* c = s.content();
        QVERIFY(c->saveButton()->isVisible());
        // A new appointment has nothing to delete, so the button is not even created.
        QVERIFY(!c->deleteButton());
        QCOMPARE(c->saveButton()->text(), QStringLiteral("Speichern"));

        Screen stored;
        stored.openStoredDialog();
        c = stored.content();
        QVERIFY(c->deleteButton() && c->deleteButton()->isVisible());
        QCOMPARE(c->deleteButton()->text(), QStringLiteral("Löschen"));
        QVERIFY(c->deleteButton()->x() < c->saveButton()->x());
        QVERIFY(!c->buttonsStacked());
        // The buttons act on the appointment's form and leave with it when the detail tab comes
        // up.
        c->tabBar()->setCurrentIndex(1);
        QVERIFY(!c->buttonBar()->isVisible());
        c->tabBar()->setCurrentIndex(0);
        QVERIFY(c->buttonBar()->isVisible());

        // Too narrow for both in a row: they stack, 8 apart.
        c->setFixedWidth(c->saveButton()->sizeHint().width() + 20);
        QTRY_VERIFY(c->buttonsStacked());
        // bottom() is the last row inside the button: with a button from 0 to 39 the next one
        // starts at 48, and 48 - 39 - 1 = 8.
        QTRY_COMPARE(c->saveButton()->y() - c->deleteButton()->geometry().bottom() - 1, 8);
    }

    void aReadOnlySeriesShowsItsSummary() {
        Screen s;
        AppointmentModel series = s.appointments().state().first();
        series.readOnly = true;
        series.description = QStringLiteral("Jeden Montag");
        // The list has to hold the read-only series before the dialog opens, since the editor
        // chooses between form and summary on loading.
        s.appointments().setList({series});
        s.openStoredDialog();
        AppointmentInputContent* c = s.content();
        QVERIFY(c->isReadOnly());
        QVERIFY(s.tab()->readOnlySummary() && s.tab()->readOnlySummary()->isVisible());
        QVERIFY(!s.tab()->form()->isVisible());
        QVERIFY(!c->buttonBar()->isVisible());
        const QString texts = s.visibleTexts(s.tab()->readOnlySummary());
        for (const char* expected :
             {"Informationen zur Terminserie (nur lesen)", "Titel", "Chorprobe", "Raum", "Saal", "Startdatum",
              "3.3.2025 18:00", "Enddatum", "Beschreibung", "Jeden Montag"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // The series has a time of day, so the summary leaves out the line for whole-day
        // appointments.
        QVERIFY(!texts.contains(QStringLiteral("Ganztägig")));
        // The detail tab still works.
        c->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(c->detailSlot() && c->detailSlot()->detailTab());
        QTRY_COMPARE(s.web.loads.size(), 1);
        QVERIFY(!c->buttonBar()->isVisible());
    }

    void aTenantWithoutRoomsCannotPickOne() {
        Screen s;
        // Emptied before the dialog opens, so the editor never sees a room.
        s.rooms().setList({});
        s.openNewDialog();
        AppointmentTab* tab = s.tab();
        QVERIFY(!tab->roomField()->isEnabled());
        QCOMPARE(tab->roomLabel()->text(), QStringLiteral("Bitte einen Raum auswählen"));
        QTest::mouseClick(tab->roomField(), Qt::LeftButton);
        QVERIFY(!tab->isMenuOpen());
        // With the title filled in, the room is the one thing missing, and the single warning must
        // be about it.
        QTest::keyClicks(tab->titleField()->lineEdit(), QStringLiteral("Elternabend"));
        s.content()->saveButton()->click();
        QTRY_COMPARE(s.warnings(), QStringList{QStringLiteral("Bitte wählen Sie einen Raum aus.")});
    }

    void anEndBeforeTheStartIsShownAndBlocksSaving() {
        Screen s;
        s.openStoredDialog();
        AppointmentTab* tab = s.tab();
        AppointmentInputNotifier& input = s.input();
        QVERIFY(s.content()->saveButton()->isEnabled());
        QCOMPARE(tab->startDateField()->text(), QStringLiteral("3.3.2025"));
        QCOMPARE(tab->startTimeField()->time(), QTime(18, 0));
        // Set through the notifier, not the date picker: the error has to come from the state,
        // whoever changed it. The start is 3 March, 18:00.
        input.updateAppointmentEndDate(at(2025, 3, 2));
        QCOMPARE(tab->endDateField()->errorText(),
                 QStringLiteral("Das Ende darf nicht vor dem Beginn liegen."));
        QCOMPARE(tab->endDateField()->text(), QStringLiteral("2.3.2025"));
        QVERIFY(!s.content()->saveButton()->isEnabled());
        // The value is midnight on the start's own day and so earlier than 18:00, yet it must
        // clear the error: the day is what counts in this call.
        input.updateAppointmentEndDate(at(2025, 3, 3));
        QCOMPARE(tab->endDateField()->errorText(), QString());
        QVERIFY(s.content()->saveButton()->isEnabled());
    }

    void typingKeepsTheCaretAndARetryResetsIt() {
        Screen s;
        s.openStoredDialog();
        QLineEdit* title = s.tab()->titleField()->lineEdit();
        QCOMPARE(title->text(), QStringLiteral("Chorprobe"));
        title->setFocus();
        // The caret stands between "Chor" and "probe". Two typed characters move it to 6; if the
        // state coming back set the text again, QLineEdit would put the caret at the end, at 11.
        title->setCursorPosition(4);
        QVERIFY(typeKeys(QStringLiteral("xy")));
        QCOMPARE(title->text(), QStringLiteral("Chorxyprobe"));
        QCOMPARE(s.input().state().value().title, QStringLiteral("Chorxyprobe"));
        QCOMPARE(title->cursorPosition(), 6);
        QPlainTextEdit* description = s.tab()->descriptionField();
        description->setFocus();
        QVERIFY(typeKeys(QStringLiteral("Noten")));
        QCOMPARE(s.input().state().value().description, std::optional(QStringLiteral("Noten")));

        // The hall left the tenant's rooms while its entry was on offer:
        // picking it fails the editor. The form stays in sight under the
        // failure, and takes no edits the holder would drop.
        s.rooms().deleteById(kHall);
        QTest::mouseClick(s.tab()->roomField(), Qt::LeftButton);
        QListWidget* menu = openMenu(s.tab());
        QVERIFY(menu);
        // Row 0 is the first of the hall's two entries.
        choose(menu, 0);
        FailedLoadView* failure = nullptr;
        // The assignment inside the condition is meant: it repeats on each try and leaves the view
        // in failure for the checks below.
        QTRY_VERIFY((failure = shownFailure(s.tab())));
        QCOMPARE(failure->text(), QStringLiteral("Der Termin konnte nicht geladen werden."));
        QVERIFY(s.tab()->form()->isVisible());
        QVERIFY(!s.tab()->form()->isEnabled());
        // What was typed is still readable under the failure; it is given up when the retry loads
        // the stored values.
        QCOMPARE(title->text(), QStringLiteral("Chorxyprobe"));
        QVERIFY(s.content()->tabBar()->isVisible());

        // Loaded again: the stored values, caret at the end.
        clickRetry(failure);
        QTRY_VERIFY(s.tab()->form()->isEnabled());
        QVERIFY(!shownFailure(s.tab()));
        QCOMPARE(title->text(), QStringLiteral("Chorprobe"));
        // Loading sets the text anew, which is the case where the caret may move: to 9, after
        // "Chorprobe".
        QCOMPARE(title->cursorPosition(), int(title->text().size()));
        QCOMPARE(description->toPlainText(), QString());
    }

    // A failed load of the editor says why, with "Erneut versuchen". One
    // that had no answer from the server runs again when the program runs
    // its failed loads again (the connection back, a tab shown); one the
    // server refused stays until the user asks.
    void aFailedEditorLoadSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        // The second line is the message of the server's refusal; without an answer the editor
        // names the unreachable server instead.
        QTest::newRow("refused") << true << QStringLiteral("Der Termin konnte nicht geladen werden.\nkaputt");
        QTest::newRow("server out of reach") << false
                                             << QStringLiteral("Der Termin konnte nicht geladen werden.\n"
                                                               "Der Server ist nicht erreichbar.");
    }
    void aFailedEditorLoadSaysWhyAndLoadsAgain() {
        QFETCH(bool, refused);
        QFETCH(QString, text);
        Screen s;
        (refused ? s.broken : s.unreachable).insert(communicator::PROF_QUERY_STREAM_TXTS_BY_ART);
        // showDialog, because openDialog would wait for a form that does not come and end the run.
        s.showDialog({.appointmentId = kStored});
        FailedLoadView* failure = nullptr;
        QTRY_VERIFY((failure = shownFailure(s.tab())));
        QCOMPARE(failure->text(), text);
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QVERIFY(s.content()->tabBar()->isVisible());
        const int asked = s.queries(communicator::PROF_QUERY_STREAM_TXTS_BY_ART);
        // With the cause removed a new query would succeed. If the refused load still shows its
        // failure below, that is because it was not asked again, not because it failed twice.
        s.broken.clear();
        s.unreachable.clear();

        // The cause may be gone.
        s.scope.read(failedLoadRetryProvider).retry(momentNow());
        if (!refused) {
            QTRY_VERIFY(s.tab()->form()->isVisible());
            QCOMPARE(s.tab()->titleField()->text(), QStringLiteral("Chorprobe"));
            // One query more than before, so the load ran once and was not started twice.
            QCOMPARE(s.queries(communicator::PROF_QUERY_STREAM_TXTS_BY_ART), asked + 1);
            return;
        }
        // Two rounds of posted events give a load started by mistake the chance to show itself
        // before the count is compared. The pointer comparison also rules out that the view was
        // replaced by an equal one.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QCOMPARE(shownFailure(s.tab()), failure);
        QCOMPARE(s.queries(communicator::PROF_QUERY_STREAM_TXTS_BY_ART), asked);

        clickRetry(failure);
        QTRY_VERIFY(s.tab()->form()->isVisible());
        QCOMPARE(s.tab()->titleField()->text(), QStringLiteral("Chorprobe"));
        QCOMPARE(s.queries(communicator::PROF_QUERY_STREAM_TXTS_BY_ART), asked + 1);
    }

    void theRoomMenuPicksAnEntryOrNothing() {
        Screen s;
        s.openStoredDialog();
        AppointmentTab* tab = s.tab();
        QCOMPARE(tab->roomLabel()->text(), QStringLiteral("Saal (Reserviert)"));
        QCOMPARE(tab->roomLabel()->dotColor(), QColor(QStringLiteral("#E65100")));

        // Dismissed: nothing changes.
        QTest::mouseClick(tab->roomField(), Qt::LeftButton);
        QListWidget* menu = openMenu(tab);
        QVERIFY(menu);
        QCOMPARE(panelOf(tab).width(), tab->roomField()->width());
        // The point at the field's full height is the first row of pixels below it, where the
        // panel has to start.
        const QPoint under = tab->roomField()->mapToGlobal(QPoint(0, tab->roomField()->height()));
        QCOMPARE(panelOf(tab).topLeft(), under);
        QStringList entries;
        for (int i = 0; i < menu->count(); ++i)
            entries.append(menu->item(i)->text());
        // Each room gives two entries, so a row is twice the room's position, plus 1 for the
        // reserved one; row 2 below is "Kapelle (Anfrage)".
        QCOMPARE(entries, (QStringList{"Saal (Anfrage)", "Saal (Reserviert)", "Kapelle (Anfrage)",
                                       "Kapelle (Reserviert)"}));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!tab->isMenuOpen());
        QCOMPARE(tab->roomLabel()->text(), QStringLiteral("Saal (Reserviert)"));
        QCOMPARE(s.input().state().value().selectedRoomId, std::optional(kHall));

        // Picked: the label and dot follow at once.
        QTest::mouseClick(tab->roomField(), Qt::LeftButton);
        // The list is asked for again after the second click; the pointer from the dismissed menu
        // is not used any further.
        menu = openMenu(tab);
        QVERIFY(menu);
        choose(menu, 2);
        QTRY_COMPARE(tab->roomLabel()->text(), QStringLiteral("Kapelle (Anfrage)"));
        QCOMPARE(tab->roomLabel()->dotColor(), QColor(QStringLiteral("#F48FB1")));
        QCOMPARE(s.input().state().value().selectedRoomId, std::optional(kChapel));
        QVERIFY(!tab->isMenuOpen());
    }

    // A parish with a dozen rooms: the list still opens right under its
    // field, as wide, within the window below it, and scrolls to the last.
    void aLongRoomListStaysUnderItsField() {
        Screen s;
        // Ids 101 to 112, published before the dialog opens, so the editor offers these rooms in
        // place of the fixture's.
        QList<RoomModel> rooms;
        for (int id = 1; id <= 12; ++id)
            rooms.append(EventsMapper::mapRoom(
                protoRoom(100 + id, "Raum " + std::to_string(id), "#FFB74D", "#E65100")));
        s.rooms().setList(rooms);
        s.openStoredDialog();
        AppointmentTab* tab = s.tab();
        QTest::mouseClick(tab->roomField(), Qt::LeftButton);
        QListWidget* list = openMenu(tab);
        QVERIFY(list);
        // Twelve rooms with two entries each; row 23 below is therefore the reserved entry of room
        // 12, whose id is 112.
        QCOMPARE(list->count(), 24);
        const QRect field(tab->roomField()->mapToGlobal(QPoint(0, 0)), tab->roomField()->size());
        const QRect panel = panelOf(tab);
        // Taken ahead of the position checks, so there is a picture to look at when one of them
        // fails.
        keepScreenshot(s.window.grab().toImage(), QStringLiteral("room-list-long.png"));
        // bottomLeft() is the last row inside the field, so one pixel further down is directly
        // under it.
        QCOMPARE(panel.topLeft(), field.bottomLeft() + QPoint(0, 1));
        QCOMPARE(panel.width(), field.width());
        QVERIFY(panel.bottom() <= s.window.mapToGlobal(QPoint(0, s.window.height())).y());
        // A scroll range above 0 means that not all rows fit: the panel was shortened to the
        // window instead of growing past it.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        choose(list, 23);
        QTRY_VERIFY(!tab->isMenuOpen());
        QCOMPARE(tab->roomLabel()->text(), QStringLiteral("Raum 12 (Reserviert)"));
        QCOMPARE(s.input().state().value().selectedRoomId, std::optional(112));
    }

    void anOccupiedRoomLeadsBackToTheRoomMenu() {
        Screen s;
        // Occupies the hall from 10:30 to 12:00 on the day of the new appointment, which runs from
        // 10 to 11, so they overlap for half an hour. Clearing the recurrence makes it a single
        // appointment.
        s.store.withRecords([](devserver::Records& r) {
            event::ProtoAppointment a =
                protoAppointment(0, kHall, at(2025, 3, 17, 10, 30), at(2025, 3, 17, 12));
            a.clear_recrrence_pattern();
            r.insert(kTenant, "appointment", a);
        });
        s.openNewDialog();
        AppointmentTab* tab = s.tab();
        QTest::keyClicks(tab->titleField()->lineEdit(), QStringLiteral("Elternabend"));
        QTest::mouseClick(tab->roomField(), Qt::LeftButton);
        QListWidget* menu = openMenu(tab);
        QVERIFY(menu);
        choose(menu, 0);
        QTRY_VERIFY(!tab->isMenuOpen());
        // Leaving the tab and coming back must lose neither title nor room; the save just after it
        // relies on both.
        s.content()->tabBar()->setCurrentIndex(1);
        s.content()->tabBar()->setCurrentIndex(0);
        s.content()->saveButton()->click();

        QPushButton* back = nullptr;
        // The question appears some time after the click, so each try searches the window for the
        // button again, by its text and among the visible ones.
        QTRY_VERIFY([&] {
            for (QPushButton* b : s.window.findChildren<QPushButton*>()) {
                if (b->isVisible() && b->text() == QStringLiteral("Zurück zur Raumauswahl"))
                    back = b;
            }
            return back != nullptr;
        }());
        // With the detail tab in front, the way back has to switch to the appointment tab itself
        // before it can open the menu there.
        s.content()->tabBar()->setCurrentIndex(1);
        back->click();
        QTRY_VERIFY(tab->isMenuOpen());
        QCOMPARE(s.content()->tabBar()->currentIndex(), 0);
        QListWidget* reopened = openMenu(tab);
        QVERIFY(reopened);
        QCOMPARE(panelOf(tab).topLeft(),
                 tab->roomField()->mapToGlobal(QPoint(0, tab->roomField()->height())));
        // Closing the menu without a choice ends the save attempt. The actions must become free
        // again, and no command may have gone to the server.
        tab->roomMenu()->close();
        QTRY_VERIFY(!s.content()->actions()->isBusy());
        QCOMPARE(s.commandsSent().size(), size_t(0));
    }

    void theDetailTabOfANewAppointmentAsksNothing() {
        Screen s;
        s.openNewDialog();
        s.content()->tabBar()->setCurrentIndex(1);
        QVERIFY(s.content()->detailSlot());
        QCOMPARE(s.visibleTexts(s.content()->detailSlot()),
                 QStringLiteral("Für diesen Termin ist noch kein Web-Link verfügbar."));
        // Lets pending events run, so a query or web environment started by the tab would show in
        // the counts.
        QTest::qWait(0);
        QCOMPARE(s.detailQueries(), 0);
        QCOMPARE(s.web.environments, 0);
    }

    void theDetailPageLoadsOnceAndFailsOnBadLinks() {
        Screen s;
        s.openStoredDialog();
        AppointmentInputContent* c = s.content();
        QVERIFY(!c->detailSlot()); // nothing asked before the tab opens
        QCOMPARE(s.detailQueries(), 0);
        c->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(c->detailSlot()->detailTab());
        AppointmentDetailTab* detail = c->detailSlot()->detailTab();
        QTRY_VERIFY(!detail->isLoading());
        QCOMPARE(s.web.loads, QList<QUrl>{QUrl(QStringLiteral("https://termine.example/7"))});
        // The folder ends in the user's id, which keeps the web data of different users apart.
        QVERIFY(s.web.folders.first().endsWith(QStringLiteral("/appointment-webview/user_1001")));
        // Switching away and back must reuse the tab: no second query, environment or page load.
        c->tabBar()->setCurrentIndex(0);
        c->tabBar()->setCurrentIndex(1);
        QTest::qWait(0);
        QCOMPARE(s.web.loads.size(), 1);
        QCOMPARE(s.web.environments, 1);
        QCOMPARE(s.detailQueries(), 1);

        // A page that fails: the failed view; its retry makes a new view.
        s.web.failPages = true;
        detail->retry();
        QTRY_VERIFY(detail->isFailed());
        QCOMPARE(s.visibleTexts(detail), QStringLiteral("Der Termin-Link konnte nicht geöffnet werden."));
        s.web.failPages = false;
        detail->retryButton()->click();
        QTRY_VERIFY(!detail->isFailed() && !detail->isLoading());
        // The first opening, the failed retry and the successful one. The environment count stays
        // at 1, since just the view is replaced.
        QCOMPARE(s.web.loads.size(), 3);
        QCOMPARE(s.web.environments, 1);
    }

    void anHttpLinkIsNeverOpened_data() {
        QTest::addColumn<QString>("link");
        // The rows fail for different reasons: the wrong scheme, https with an empty host, and
        // text without a scheme.
        QTest::newRow("http") << QStringLiteral("http://termine.example/7");
        QTest::newRow("no host") << QStringLiteral("https:///7");
        QTest::newRow("not a link") << QStringLiteral("termine");
    }
    void anHttpLinkIsNeverOpened() {
        QFETCH(QString, link);
        Screen s;
        // Set before the tab opens, since the link is fetched at that moment.
        s.setLink(link.toStdString());
        s.openStoredDialog();
        s.content()->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(s.content()->detailSlot()->detailTab());
        AppointmentDetailTab* detail = s.content()->detailSlot()->detailTab();
        // Checked without waiting: the tab rejects the link as it is created, before any page
        // load. Retrying judges the same link again and must not get past that either.
        QVERIFY(detail->isFailed());
        QCOMPARE(s.visibleTexts(detail), QStringLiteral("Der Termin-Link konnte nicht geöffnet werden."));
        detail->retryButton()->click();
        QVERIFY(detail->isFailed());
        QCOMPARE(s.web.loads.size(), 0);
    }

    // A failed link query says why, with "Erneut versuchen". One that had
    // no answer from the server runs again when the program runs its
    // failed loads again (the connection back, a tab shown); one the
    // server refused stays until the user asks.
    void aFailedLinkQuerySaysWhyAndLoadsAgain_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << true
                                 << QStringLiteral("Der Termin-Link konnte nicht geöffnet werden.\nkaputt");
        QTest::newRow("server out of reach")
            << false
            << QStringLiteral("Der Termin-Link konnte nicht geöffnet werden.\n"
                              "Der Server ist nicht erreichbar.");
    }
    void aFailedLinkQuerySaysWhyAndLoadsAgain() {
        QFETCH(bool, refused);
        QFETCH(QString, text);
        Screen s;
        (refused ? s.broken : s.unreachable).insert(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK);
        s.openStoredDialog();
        // Clicks the tab itself where other tests set the index, so the path from the mouse to the
        // query is covered too.
        QTest::mouseClick(s.content()->tabBar(), Qt::LeftButton, {},
                          s.content()->tabBar()->tabRect(1).center());
        AppointmentDetailSlot* slot = s.content()->detailSlot();
        QVERIFY(slot);
        // The link query belongs to the slot, so its failure and retry button are there; the
        // detail tab itself is made once a link has arrived.
        QTRY_VERIFY(slot->retryButton()->isVisible());
        QCOMPARE(s.visibleTexts(slot), text);
        QCOMPARE(slot->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        const int asked = s.detailQueries();
        s.broken.clear();
        s.unreachable.clear();

        // The cause may be gone.
        s.scope.read(failedLoadRetryProvider).retry(momentNow());
        if (!refused) {
            QTRY_VERIFY(slot->detailTab());
            QTRY_COMPARE(s.web.loads.size(), 1);
            QCOMPARE(s.detailQueries(), asked + 1);
            return;
        }
        // As with the editor's load: time for a wrongly started query to appear before the count
        // is compared. After a refusal just the button may ask again.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QVERIFY(slot->retryButton()->isVisible());
        QCOMPARE(s.detailQueries(), asked);

        QTest::mouseClick(slot->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(slot->detailTab());
        QTRY_COMPARE(s.web.loads.size(), 1);
        QCOMPARE(s.detailQueries(), asked + 1);
    }

    void withoutAWebRuntimeTheTabSaysSo() {
        Screen s;
        // Replaces the scripted runtime that Screen put in. This has to happen before the detail
        // tab opens and asks for a runtime.
        s.scope.overrideWith(appointmentWebRuntimeProvider,
                             [](AppScope&) { return std::make_unique<AppointmentWebRuntime>(); });
        s.openStoredDialog();
        s.content()->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(s.content()->detailSlot()->detailTab());
        QCOMPARE(s.visibleTexts(s.content()->detailSlot()->detailTab()),
                 QStringLiteral("Die Detailansicht wird auf dieser Plattform nicht unterstützt."));
    }
};

ORV_TEST_MAIN(TestAppointmentEditorScreens)

} // namespace tst_appointment_editor_screens

#include "tst_appointment_editor_screens.moc"
