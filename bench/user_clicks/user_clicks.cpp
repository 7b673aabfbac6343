// Six clicks of a user in the assembled program (router, registrations,
// frames and shell) signed in against the devserver's sample records, with
// its live pushes, each timed from the click until the screen has settled:
//   key_form        "add" on a selected key: the new distribution's form;
//   key_settings    the keys' settings: the side sheet built and slid in;
//   hour_edit       an hour entry of the week: its edit dialog with values;
//   appointment     "save" in an appointment given a new end: the calendar,
//                   in the view it opens with, drawing the new end;
//   import          one file dropped on a folder's list: the file listed;
//   first_search    a name typed into the search of a program just started:
//                   from the last key until the quick hits show, when the
//                   query reached the gateway (to hold against the
//                   configured pause), and what the client itself spent
//                   of it (neither the pause nor the server's search).
// Each runs with the sample a new user meets and with a large parish's
// sizes, and is held against its own floor: opening an empty framed
// AppDialog over the same screen in the same program (for the settings,
// which slide in for a fixed time, an empty panel slid in for that time),
// once in every round of the action, before the action in every second
// round and after it in the others, so that action and floor meet the
// machine in the same state.
// A user waits for every one of them, so all are timed on the wall clock,
// the work of the gateway's and the store's threads and of the event loop's
// turns included. An action's figure is the slower of its first round
// (what a user meets first) and the median of its rounds, over the median
// of its floor. Prints each action's figures and ratio, "slowest_action:"
// (the action of the highest ratio with the new user's sample),
// "large_parish_ratio:" (the slowest action of the large parish over its
// floor, to watch work that grows with the data), then "target: <= 5" and
// last "ratio: <the slowest action's ratio with the new user's sample>";
// an action above the target is named on stderr.
//
//     bench_user_clicks [action...]     (default: all six)

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include "core/components/widgets/text_fields.h"
#include "core/grpc/grpc_providers.h"
#include "core/messages/app_message_bus.h"
#include "core/repository/routed_http_client.h"
#include "core/time/app_time.h"
#include "document.pb.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "features/search/state/search_input_notifier.h"
#include "member.pb.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/presentation/result_list/document_result_commands.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_detail_summary.h"
#include "modules/key_management/services/key_result_cards.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/worktime/presentation/tabs/hour_entry_tiles.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/sample_documents.h"
#include "support/sample_life.h"
#include "support/test_http_server.h"

using namespace orv;
using namespace orv::test;

namespace {

using orv::bench::settle;

constexpr int kTenant = 1; // St. Anna, the sample user's first parish
constexpr int kRounds = 7;
// Programs started for the first search, each once.
constexpr int kSearchStarts = 3;

using orv::bench::fail;
using orv::bench::need;

// Deleted dialogs and sheets are gone before the next round.
void calm() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
}

// The sample program on a desktop window, signed in with the tokens of an
// earlier run; documents' files on a REST server of the bench.
struct Program {
    // The sizes of a large parish instead of a small one.
    const bool large;
    SampleDocumentFiles documents;
    SampleLife f{AppTime::now(), [this](AppScope& scope) { documents.route(scope); }, {.large = large}};

    explicit Program(bool largeParish) : large(largeParish) {
        documents.serve(f.files);
        // Stored changes come back over the live stream, as from the devserver.
        f.store.setPushSink([this](const communicator::ProtoCommand& c) { f.app.life.gateway.pushLive(c); });
        need(f.signIn(true) != nullptr, "no shell");
    }

    AppScope& scope() { return f.app.scope(); }
    QWidget& window() { return f.app.window; }
    template <class W> W* onScreen() { return f.onScreen<W>(); }

    bool go(const QString& location) {
        f.app.router().go(location);
        return settle([&] { return f.app.location().startsWith(location); });
    }

    AppDialog* dialogOnTop() {
        for (AppDialog* d : window().findChildren<AppDialog*>())
            if (d->isVisible() && !d->isClosing())
                return d;
        return nullptr;
    }
};

// --- the floor ---------------------------------------------------------------

// An empty framed dialog opened over the window until it shows.
double emptyDialog(Program& p) {
    const bench::Clock::time_point start = bench::Clock::now();
    auto* dialog = new AppDialog(&p.window(), {.look = AppDialog::Look::framed});
    dialog->setBody(new QWidget);
    dialog->open();
    need(settle([&] { return dialog->isVisible(); }), "the empty dialog did not show");
    const double ms = bench::millisSince(start);
    dialog->reject();
    calm();
    return ms;
}

// The floor of a sheet that slides in: an empty panel of the same width
// slid in over the window for the same time and curve, until the slide
// ends. The slide's fixed time is what any such sheet makes the user wait.
double emptySlide(Program& p) {
    const bench::Clock::time_point start = bench::Clock::now();
    QWidget& window = p.window();
    auto* panel = new QWidget(&window);
    panel->setAutoFillBackground(true);
    const int width = keySettingsPanelWidth(window.width(), false);
    panel->resize(width, window.height());
    const QPoint rest(window.width() - width, 0);
    auto* slide = new QPropertyAnimation(panel, "pos", panel);
    slide->setDuration(KeySettingsSlideIn::kSlideMs);
    slide->setStartValue(QPoint(rest.x() + window.width(), 0));
    slide->setEndValue(rest);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    panel->move(slide->startValue().toPoint());
    panel->show();
    panel->raise();
    slide->start();
    need(settle([&] { return slide->state() == QAbstractAnimation::Stopped && panel->pos() == rest; }),
         "the empty panel did not slide in");
    const double ms = bench::millisSince(start);
    delete panel;
    calm();
    return ms;
}

// One round of an action: its untimed set-up, the timed click until the
// screen settles, and what makes the next round start alike.
using Round = std::function<double(int round)>;

struct Timed {
    std::vector<double> action;
    std::vector<double> floor;
};

using Floor = double (*)(Program&);

// The action's rounds, each with one sample of its floor: after the action
// in even rounds, before it in odd ones.
Timed interleaved(Program& p, const Round& round, Floor floor) {
    Timed t;
    for (int r = 0; r < kRounds; ++r) {
        if (r % 2)
            t.floor.push_back(floor(p));
        t.action.push_back(round(r));
        if (!(r % 2))
            t.floor.push_back(floor(p));
    }
    return t;
}

// --- keys --------------------------------------------------------------------

void pressKeyAction(Program& p, KeyManagementCommandKey key) {
    const std::optional<SuperCommandbarAction> action =
        p.scope().read(keyManagementMainCommandBarControllerProvider).getActionByKey(key);
    need(action && action->onPressed && action->isEnabled, "the keys' action is not offered");
    action->onPressed();
}

KeyManagementDrawerNotifier& openKeys(Program& p) {
    need(p.go(QStringLiteral("/key-management")), "no keys' page");
    // The page's own holder, as the page made it.
    KeyManagementDrawerNotifier* keys = nullptr;
    need(settle([&] {
             keys = p.scope().existing(keyManagementDrawerProvider, kTenant);
             return keys && keys->state().hasValue() && !keys->state().value().keys.isEmpty();
         }),
         "the keys did not load");
    return *keys;
}

Round keyForm(Program& p) {
    KeyManagementDrawerNotifier& keys = openKeys(p);
    return [&p, &keys](int round) {
        keys.selectKey(keys.state().value().keys.at(round % keys.state().value().keys.size()));
        need(settle([&] {
                 KeyManagementPage* page = p.onScreen<KeyManagementPage>();
                 return page && page->currentView() == static_cast<QWidget*>(page->detail());
             }),
             "the key's page did not show");
        const bench::Clock::time_point start = bench::Clock::now();
        pressKeyAction(p, KeyManagementCommandKey::addKey);
        need(settle([&] {
                 KeyManagementPage* page = p.onScreen<KeyManagementPage>();
                 return page && page->currentView() == static_cast<QWidget*>(page->form()) &&
                        page->form()->isVisible();
             }),
             "the form did not show");
        const double ms = bench::millisSince(start);
        keys.selectKey(std::nullopt);
        calm();
        return ms;
    };
}

Round keySettings(Program& p) {
    openKeys(p);
    return [&p](int) {
        const bench::Clock::time_point start = bench::Clock::now();
        pressKeyAction(p, KeyManagementCommandKey::settings);
        QPointer<KeySettingsSlideIn> sheet;
        // Until the sheet has slid in: the user waits for the whole slide.
        const QPropertyAnimation* slide = nullptr;
        bool slid = false;
        need(settle([&] {
                 auto* view = p.onScreen<KeyManagementResultView>();
                 sheet = view ? view->settings() : nullptr;
                 slide = sheet ? sheet->findChild<QPropertyAnimation*>() : nullptr;
                 slid = slid || (slide && slide->state() != QAbstractAnimation::Stopped);
                 return slid && slide->state() == QAbstractAnimation::Stopped && sheet->panel()->isVisible();
             }),
             "the settings did not slide in");
        const double ms = bench::millisSince(start);
        sheet->dismiss();
        need(settle([&] { return !sheet; }), "the settings did not slide out");
        calm();
        return ms;
    };
}

// --- working time ------------------------------------------------------------

Round hourEdit(Program& p) {
    need(p.go(QStringLiteral("/worktime")), "no working-time page");
    auto mode = p.scope().watch(worktimeEntryViewModeProvider, kTenant);
    mode->set(WorktimeEntryViewModeType::week);
    WeekEntryTile* tile = nullptr;
    need(settle([&] {
             tile = nullptr;
             if (auto* tab = p.onScreen<WorktimeEntriesTab>())
                 for (WeekDayCard* card : tab->dayCards())
                     for (WeekEntryTile* t : card->tiles())
                         if (!tile && !t->isLocked() && t->isVisible())
                             tile = t;
             return tile != nullptr;
         }),
         "no hour entry of the week");
    return [&p, tile](int) {
        const bench::Clock::time_point start = bench::Clock::now();
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 3, tile->height() / 2));
        WorktimeInputContent* content = nullptr;
        need(settle([&] {
                 AppDialog* dialog = p.dialogOnTop();
                 content = dialog ? dialog->findChild<WorktimeInputContent*>() : nullptr;
                 return content && content->saveButton() && content->saveButton()->isVisible();
             }),
             "the entry's dialog did not show its values");
        const double ms = bench::millisSince(start);
        p.dialogOnTop()->reject();
        calm();
        return ms;
    };
}

// --- events ------------------------------------------------------------------

CalendarComponent* calendarOnScreen(Program& p) {
    auto* main = p.onScreen<EventsMain>();
    auto* area = main ? qobject_cast<EventCalendarWidget*>(main->content()) : nullptr;
    CalendarComponent* calendar = area ? area->calendar() : nullptr;
    return calendar && calendar->isVisible() && !calendar->appointmentAreas().isEmpty() ? calendar : nullptr;
}

std::optional<CalendarAppointmentDetails> areaOf(CalendarComponent* calendar, int id) {
    for (const CalendarAppointmentDetails& area : calendar->appointmentAreas())
        if (!area.appointments.isEmpty() && area.appointments.first().id == id)
            return area;
    return std::nullopt;
}

// The small sample's parish meeting tonight, 19:30 to 21:30; in a large
// parish the week's first single appointment of a day.
std::optional<CalendarAppointmentDetails> appointmentToEdit(CalendarComponent* calendar) {
    std::optional<CalendarAppointmentDetails> single;
    for (const CalendarAppointmentDetails& area : calendar->appointmentAreas()) {
        if (area.appointments.size() != 1)
            continue;
        const AppointmentModel& a = area.appointments.first();
        if (a.name == QStringLiteral("Pfarreiversammlung"))
            return area;
        if (!single && !a.recurrencePattern && !a.fullDay && a.start.date() == a.end.date() &&
            a.end.time() < QTime(21, 0) && area.bounds.height() > 12)
            single = area;
    }
    return single;
}

Round appointmentSave(Program& p) {
    // The calendar as it opens, in the view it opens with.
    need(p.go(QStringLiteral("/events")), "no events' page");
    CalendarComponent* calendar = nullptr;
    std::optional<CalendarAppointmentDetails> area;
    need(settle([&] { return (calendar = calendarOnScreen(p)) && (area = appointmentToEdit(calendar)); }),
         "no appointment in the week");
    const int id = area->appointments.first().id;
    const QTime firstEnd = area->appointments.first().end.time();

    return [&p, calendar, area, id, firstEnd](int round) mutable {
        QTest::mouseClick(calendar, Qt::LeftButton, {}, area->bounds.center().toPoint());
        AppointmentInputContent* editor = nullptr;
        need(settle([&] {
                 AppDialog* dialog = p.dialogOnTop();
                 editor = dialog ? dialog->findChild<AppointmentInputContent*>() : nullptr;
                 return editor && editor->appointmentTab()->form()->isVisible() &&
                        editor->appointmentTab()->endTimeField()->time().isValid();
             }),
             "the editor did not open");
        const QTime end = firstEnd.addSecs(round % 2 ? 0 : 30 * 60);
        QLineEdit* endEdit = editor->appointmentTab()->endTimeField()->field()->lineEdit();
        QTest::mouseClick(endEdit, Qt::LeftButton, {}, QPoint(20, endEdit->height() / 2));
        AppDialog* picker = nullptr;
        need(settle([&] {
                 for (AppDialog* d : p.window().findChildren<AppDialog*>())
                     if (d->isVisible() && !d->isClosing() && d->findChild<QTimeEdit*>())
                         picker = d;
                 return picker != nullptr;
             }),
             "no time picker");
        picker->findChild<QTimeEdit*>()->setTime(end);
        for (QAbstractButton* b : picker->actions())
            if (b->text() == QStringLiteral("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
        need(settle([&] {
                 return editor->appointmentTab()->endTimeField()->time() == end &&
                        editor->saveButton()->isEnabled();
             }),
             "the end was not taken");

        const bench::Clock::time_point start = bench::Clock::now();
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        need(settle([&] {
                 return !p.dialogOnTop() && (calendar = calendarOnScreen(p)) &&
                        (area = areaOf(calendar, id)) && area->appointments.first().end.time() == end;
             }),
             "the calendar did not show the new end");
        const double ms = bench::millisSince(start);
        calm();
        return ms;
    };
}

// --- documents ---------------------------------------------------------------

Round importFile(Program& p) {
    const int folderId = p.f.store.withRecords([](devserver::Records& records) {
        for (const auto& [id, any] : records.all(kTenant, "folder")) {
            document::ProtoDocumentFolder folder;
            if (any.UnpackTo(&folder) && folder.right() >= 2)
                return int(id);
        }
        return 0;
    });
    need(folderId > 0, "no writable folder");
    need(p.go(QStringLiteral("/documents")), "no documents' page");
    DocumentTreeUi& tree = p.scope().read(documentTreeUiProvider, kTenant);
    need(settle([&] { return tree.state().hasValue() && tree.tree(); }), "no document tree");
    DocumentTreeController& controller = *tree.tree()->treeController;
    const DocumentTreeUi::Key key{folderId, DocumentTreeNodeType::folder};
    controller.selectNode(key);
    tree.setSelectedNode(*controller.getNode(key));
    DocumentResultView* view = nullptr;
    need(settle([&] {
             view = p.onScreen<DocumentResultView>();
             return view && view->showing() == DocumentResultView::Showing::list;
         }),
         "the folder's list did not show");

    auto dir = std::make_shared<QTemporaryDir>();
    return [&p, view, dir](int round) {
        // Listed without its extension.
        const QString name = QStringLiteral("Brief %1").arg(round);
        const QString path = dir->filePath(name + QStringLiteral(".txt"));
        QFile file(path);
        need(file.open(QIODevice::WriteOnly) && file.write(QByteArray(20000, 'x')) == 20000, "no file");
        file.close();
        const auto listed = [&] {
            DocumentResultView* v = p.onScreen<DocumentResultView>();
            if (!v || v->showing() != DocumentResultView::Showing::list || !v->resultView())
                return false;
            for (const ResultEntry& e : v->resultView()->model()->entries())
                if (e->name() == name)
                    return true;
            return false;
        };
        const bench::Clock::time_point start = bench::Clock::now();
        view->commands().dropFiles({path});
        if (!settle(listed)) {
            for (const AppMessage& m : p.scope().read(appMessageBusProvider).state())
                std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            if (DocumentResultView* v = p.onScreen<DocumentResultView>(); v && v->resultView())
                for (const ResultEntry& e : v->resultView()->model()->entries())
                    std::fprintf(stderr, "entry: %s\n", qPrintable(e->name()));
            fail("the file was not listed");
        }
        const double ms = bench::millisSince(start);
        calm();
        return ms;
    };
}

// --- search ------------------------------------------------------------------

struct SearchRun {
    double answered = 0; // from the last key until the quick hits show
    double sent = 0;     // from the last key until the first query reached the gateway
    double client = 0;   // of the answer, what is not the pause nor the server's work
    double debounce = 0;
    double emptyDialog = 0; // the floor, in the same program right after it
};

bool isSearch(int action) {
    return action == communicator::MEM_QUERY_STREAM_SEARCH_RESULTS ||
           action == communicator::EVT_QUERY_STREAM_SEARCH_RESULTS ||
           action == communicator::DOC_QUERY_STREAM_SEARCH_RESULTS;
}

// A name typed into the global search of a program just started, a key
// every 80 ms as a quick typist's, until the quick hits show.
SearchRun firstSearch(bool large) {
    Program p(large);
    std::mutex mutex;
    std::optional<bench::Clock::time_point> reached;
    std::optional<bench::Clock::time_point> replied;
    p.f.app.setAnswers([&](const RecordedRequest& r) {
        if (!isSearch(r.action()))
            return p.f.store.answer(r);
        {
            std::lock_guard lock(mutex);
            if (!reached)
                reached = bench::Clock::now();
        }
        std::optional<Reply> reply = p.f.store.answer(r);
        std::lock_guard lock(mutex);
        replied = bench::Clock::now();
        return reply;
    });
    SearchPanelOverlay* search = nullptr;
    need(settle([&] { return (search = p.onScreen<SearchPanelOverlay>()) != nullptr; }), "no search");
    // A person of the parish's register, as the user knows them.
    const QString name = p.f.store.withRecords([](devserver::Records& records) {
        for (const auto& [id, any] : records.all(kTenant, "member_summary")) {
            member::ProtoMemberSummary summary;
            if (any.UnpackTo(&summary) && !summary.last_name().empty())
                return QString::fromStdString(summary.last_name());
        }
        return QString();
    });
    need(!name.isEmpty(), "no person");
    QLineEdit* edit = search->field()->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    for (const QChar c : name) {
        QTest::qWait(80);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    const auto lastKey = bench::Clock::now();
    SearchInputNotifier& state =
        p.scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), kTenant});
    need(settle([&] {
             return state.state().hasValue() && !state.state().value().isLoading() &&
                    !state.state().value().quickResults().isEmpty() && search->panel() &&
                    search->panel()->isVisible();
         }),
         "no quick hits");
    SearchRun run;
    run.answered = bench::millisSince(lastKey);
    run.debounce = double(state.debounceInterval().count());
    std::lock_guard lock(mutex);
    need(reached && replied, "no query reached the gateway");
    const auto since = [&](bench::Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - lastKey).count();
    };
    run.sent = since(*reached);
    run.client = run.answered - run.debounce - (since(*replied) - run.sent);
    // The program's first dialog builds what every dialog shares; the floor
    // is the one after it.
    emptyDialog(p);
    run.emptyDialog = emptyDialog(p);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    const auto runs = [&](const char* name) {
        return wanted.isEmpty() || wanted.contains(QLatin1String(name));
    };

    // Every action's ratio with the new user's sample and in a large parish.
    std::vector<std::pair<std::string, double>> ratios[2];
    bench::Report report;
    const auto against = [&](bool large, const std::string& name, double action, double floor) {
        const double ratio = action / floor;
        ratios[large].push_back({name, ratio});
        report.figure(name + "_floor_ms", floor, 1);
        report.figure(name + "_ratio", ratio, 2);
        std::fflush(stdout);
    };
    using Action = Round (*)(Program&);
    const std::tuple<const char*, Action, Floor> actions[] = {{"key_form", keyForm, emptyDialog},
                                                              {"key_settings", keySettings, emptySlide},
                                                              {"hour_edit", hourEdit, emptyDialog},
                                                              {"appointment", appointmentSave, emptyDialog},
                                                              {"import", importFile, emptyDialog}};
    // The sample as a new user meets it, then a large parish's sizes.
    for (const bool large : {false, true}) {
        const std::string size = large ? "_large" : "";
        {
            Program p(large);
            for (const auto& [name, action, floor] : actions) {
                if (!runs(name))
                    continue;
                const Timed t = interleaved(p, action(p), floor);
                const double first = t.action.front();
                const double typical = bench::median(t.action);
                report.figure(name + size + "_first_ms", first, 1);
                report.figure(name + size + "_ms", typical, 1);
                against(large, name + size, std::max(first, typical), bench::median(t.floor));
            }
        }
        if (runs("first_search")) {
            std::vector<double> answered, sent, client, floor;
            double debounce = 0;
            for (int round = 0; round < kSearchStarts; ++round) {
                const SearchRun r = firstSearch(large);
                answered.push_back(r.answered);
                sent.push_back(r.sent);
                client.push_back(r.client);
                floor.push_back(r.emptyDialog);
                debounce = r.debounce;
            }
            report.figure("first_search" + size + "_answered_ms", bench::median(answered), 1);
            report.figure("first_search" + size + "_sent_after_last_key_ms", bench::median(sent), 1);
            report.figure("search_debounce_ms", debounce, 0);
            report.figure("first_search" + size + "_client_ms", bench::median(client), 1);
            against(large, "first_search" + size, bench::median(client), bench::median(floor));
        }
    }
    const auto slowest = [&](bool large) -> const std::pair<std::string, double>* {
        const auto& all = ratios[large];
        const auto it = std::max_element(all.begin(), all.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
        return it == all.end() ? nullptr : &*it;
    };
    constexpr double kTarget = 5;
    for (const auto& [name, ratio] : ratios[0]) {
        if (ratio > kTarget)
            std::fprintf(stderr, "over the target: %s at %.2f\n", name.c_str(), ratio);
    }
    if (const auto* worst = slowest(false))
        std::printf("slowest_action: %s\n", worst->first.c_str());
    const auto* worstLarge = slowest(true);
    if (worstLarge)
        std::printf("slowest_large_action: %s\n", worstLarge->first.c_str());
    report.figure("large_parish_ratio", worstLarge ? bench::Figure(worstLarge->second) : std::nullopt, 2);
    const auto* worst = slowest(false);
    return report.atMost(kTarget, worst ? bench::Figure(worst->second) : std::nullopt);
}
