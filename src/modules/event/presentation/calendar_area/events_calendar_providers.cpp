/*
 * Ties a tenant's calendar controller to its command bar and opens the appointment editor. The
 * bar's callbacks look the calendar controller up by tenant id at each use and change it; its
 * property reports go back through its holder, which posts updates to the view dropdown and the
 * date picker. Both controllers are replaced when the language changes, so code that lives longer
 * than one call must fetch them again instead of keeping a pointer. The editor is reached through
 * two openers kept in the scope, a dialog and a pushed page, and the values of the page's route
 * are turned back into editor arguments here.
 */
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"

#include <QWidget>

#include "core/l10n/app_locale.h"
#include "core/l10n/date_skeletons.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/theme/device_type.h"
#include "core/time/app_time.h"
#include "core/utils/callback.h"
#include "modules/event/event_routes.h"
#include "modules/event/presentation/appointment_input/pages/appointment_input_dialog_desktop.h"
#include "modules/event/services/calendar/calendar_texts.h"

namespace orv {

QString CalendarViewTypeLabel::label(CalendarViewType type, const AppLocalizations& l10n) {
    switch (type) {
    case CalendarViewType::day:
        return l10n.pick(u"Tag", u"Day", u"Jour", u"Giorno");
    case CalendarViewType::week:
        return l10n.pick(u"Woche", u"Week", u"Semaine", u"Settimana");
    case CalendarViewType::workWeek:
        return l10n.pick(u"Arbeitswoche", u"Work week", u"Semaine de travail", u"Settimana lavorativa");
    case CalendarViewType::month:
        return l10n.pick(u"Monat", u"Month", u"Mois", u"Mese");
    case CalendarViewType::agenda:
        break;
    }
    // The agenda has the same name in all four languages, so it leaves the switch without a pick.
    return QStringLiteral("Agenda");
}

// The bar's agenda is the controller's schedule view. This mapping and calendarViewTypeOf must
// stay inverses, or the dropdown would be set to another view than the one just chosen.
CalendarViewKind calendarViewKindOf(CalendarViewType type) {
    switch (type) {
    case CalendarViewType::day:
        return CalendarViewKind::day;
    case CalendarViewType::week:
        return CalendarViewKind::week;
    case CalendarViewType::workWeek:
        return CalendarViewKind::workWeek;
    case CalendarViewType::month:
        return CalendarViewKind::month;
    case CalendarViewType::agenda:
        break;
    }
    return CalendarViewKind::schedule;
}

std::optional<CalendarViewType> calendarViewTypeOf(std::optional<CalendarViewKind> view) {
    if (!view)
        return std::nullopt;
    switch (*view) {
    case CalendarViewKind::day:
        return CalendarViewType::day;
    case CalendarViewKind::week:
        return CalendarViewType::week;
    case CalendarViewKind::workWeek:
        return CalendarViewType::workWeek;
    case CalendarViewKind::month:
        return CalendarViewType::month;
    case CalendarViewKind::schedule:
        return CalendarViewType::agenda;
    }
    // A view kind outside the five cases has no entry in the bar; onPropertyChanged then leaves
    // the dropdown as it is.
    return std::nullopt;
}

namespace {

// The controller may have no display date; falling back to the present moment means the picker is
// given a date in either case.
QDateTime displayDateOf(const CalendarController& controller) {
    const auto date = controller.displayDate();
    return date ? AppTime::fromWallClock(*date) : AppTime::now();
}

} // namespace

void showPickerDate(AppScope& scope, EventsCommandBarController& bar, const QDateTime& date,
                    std::optional<CalendarViewKind> view) {
    // Without a locale name the bar would write the month in the system's
    // language, not the one chosen in the app.
    bar.updateDatePickerSelected(EventContentCommandKey::calendarDatePicker, date,
                                 scope.read(appLocalizationsProvider).l10n().localeName(), view);
}

// --- calendar controller ---------------------------------------------------

CalendarControllerHolder::CalendarControllerHolder(AppScope& scope, int tenantId)
    : m_scope(scope), m_tenantId(tenantId) {
    // changed() goes out after renew(), so a listener that asks for controller() in response gets
    // the new one and not the one about to be deleted.
    connect(&scope.read(appLocalizationsProvider), &StateHolder::changed, this, [this] {
        renew();
        emit changed();
    });
    renew();
}

CalendarControllerHolder::~CalendarControllerHolder() = default;

void CalendarControllerHolder::renew() {
    // The old controller goes only after the current event: a calendar may
    // still be handling one of its signals.
    if (m_controller) {
        // The old controller lives on until its deferred deletion and could still report. Without
        // this cut its report would reach onPropertyChanged, which reads m_controller and would
        // take the new controller's values for the old one's.
        m_controller->disconnect(this);
        // The unique_ptr has to let go first: otherwise the assignment below would delete the
        // controller at once, in the middle of its own signal, and the deferred deletion would
        // come on top.
        m_controller.release()->deleteLater();
    }
    // Nothing is copied from the old controller; view, selected date and display date start from
    // the new controller's own defaults.
    m_controller = std::make_unique<CalendarController>();
    connect(m_controller.get(), &CalendarController::propertyChanged, this,
            &CalendarControllerHolder::onPropertyChanged);
}

void CalendarControllerHolder::onPropertyChanged(CalendarController::Property property) {
    // The bar is looked up when the report arrives: a change of language
    // renews this controller and the bar's, in either order, and a report
    // sent to the bar being replaced was lost (the view list then named the
    // week over a month).
    const auto toBar = [this](std::function<void(EventsCommandBarController&)> apply) {
        // The function is moved into the posted call because toBar has returned by the time it
        // runs. For the same reason the functions given to toBar capture values and guarded
        // pointers, not references to locals.
        postToUi(this, [this, apply = std::move(apply)] {
            if (EventsCommandBarController* bar =
                    m_scope.read(eventsCommandBarControllerProvider, m_tenantId).controller())
                apply(*bar);
        });
    };
    switch (property) {
    case CalendarController::Property::view: {
        // The type is fixed now and applied later. A report of the month view, for example, gives
        // CalendarViewType::month and so selects the dropdown item with id 3.
        const auto type = calendarViewTypeOf(m_controller->view());
        if (type)
            toBar([type](EventsCommandBarController& bar) {
                bar.updateDropdownSelectedId(EventContentCommandKey::calendarModeDropdown, int(*type));
            });
        return;
    }
    case CalendarController::Property::displayDate: {
        const QDateTime date = displayDateOf(*m_controller);
        // The date is taken now but the view only when the update runs, so the label suits the
        // view current by then. The controller may have been renewed and deleted in between; the
        // QPointer is then null and the label is written without a view.
        QPointer<CalendarController> controller = m_controller.get();
        toBar([&scope = m_scope, controller, date](EventsCommandBarController& bar) {
            showPickerDate(scope, bar, date, controller ? controller->view() : std::nullopt);
        });
        return;
    }
    // The bar shows nothing of the selected date; newAppointmentStart reads it from the controller
    // when it is needed.
    case CalendarController::Property::selectedDate:
        return;
    }
}

// --- command bar ---------------------------------------------------------------

EventsCommandBarHolder::EventsCommandBarHolder(AppScope& scope, int tenantId)
    : TypedCommandBarControllerHolder(scope.read(appLocalizationsProvider)), m_scope(scope),
      m_tenantId(tenantId) {
    // create() is virtual and reads m_scope and m_tenantId, so the first build has to wait until
    // the base is constructed and these members are set.
    rebuild();
}

SuperCommandBarControllerBase* EventsCommandBarHolder::create() {
    auto* controller = new EventsCommandBarController();
    // The last argument reads m_context when a button is pressed, not now. setDialogContext may
    // therefore come after the actions are built, and a widget destroyed meanwhile yields null
    // through the QPointer.
    controller->setActions(loadInitialDataMainCommandBarActions(m_scope, *controller, m_tenantId, l10n(),
                                                                [this] { return m_context.data(); }));
    return controller;
}

QList<SuperCommandbarAction> loadInitialDataMainCommandBarActions(AppScope& scope,
                                                                  EventsCommandBarController& barRef,
                                                                  int tenantId, const AppLocalizations& l10n,
                                                                  std::function<QWidget*()> context) {
    using Key = EventContentCommandKey;
    // A callback may run after this bar has been replaced. The QPointer becomes null once the bar
    // is destroyed, where a captured reference would dangle.
    QPointer<EventsCommandBarController> bar = &barRef;
    // Looked up on each call, since the holder swaps its controller on a change of language. The
    // scope itself is captured by reference and must outlive the actions.
    const auto calendar = [&scope, tenantId] {
        return scope.read(calendarControllerProvider, tenantId).controller();
    };
    const auto step = [&scope, bar, calendar](bool forward) {
        CalendarController* c = calendar();
        // The previous and next buttons do nothing in the schedule view.
        if (c->view() == CalendarViewKind::schedule)
            return;
        // The controller has to move before the picker is written, because displayDateOf reads the
        // date it has moved to.
        forward ? c->forward() : c->backward();
        if (bar)
            showPickerDate(scope, *bar, displayDateOf(*c), c->view());
    };

    QList<CommandBarDropdownItem> items;
    // The order here is the order of the dropdown, while the ids come from the enum values; rows
    // can be moved without changing what an id means.
    const std::pair<CalendarViewType, const char*> icons[] = {{CalendarViewType::day, "calendar_view_day"},
                                                              {CalendarViewType::week, "calendar_view_week"},
                                                              {CalendarViewType::workWeek, "work"},
                                                              {CalendarViewType::month, "calendar_month"},
                                                              {CalendarViewType::agenda, "list_alt"}};
    // The labels become plain text in the language l10n has now, which is why another language
    // needs a newly built bar.
    for (const auto& [type, icon] : icons)
        items.append({.id = int(type),
                      .label = CalendarViewTypeLabel::label(type, l10n),
                      .icon = QString::fromLatin1(icon)});

    // The actions hold copies of the lambdas above and none of them captures l10n, so the list
    // stays usable after this function returns.
    return {
        {.key = Key::newAppointmentButton,
         .icon = QStringLiteral("add"),
         .label =
             l10n.pick(u"Neuer Termin", u"New appointment", u"Nouveau rendez-vous", u"Nuovo appuntamento"),
         .onPressed =
             [&scope, calendar, context] {
                 // Both an empty function and a null widget end here: without a window to open
                 // over, the press has no effect.
                 QWidget* root = context ? context() : nullptr;
                 if (!root)
                     return;
                 // Id 0 stands for a new appointment. The button goes straight to the dialog
                 // opener without asking for the layout; openAppointmentEditor is the call that
                 // chooses by layout.
                 scope.read(appointmentOpenerProvider)
                     .open(root->window(),
                           {.appointmentId = 0, .startDate = newAppointmentStart(*calendar())});
             },
         .priority = CommandBarPriority::neverOverflow,
         .weight = 400,
         .order = 0,
         .isPrimary = true},
        {.key = Key::todayButton,
         .icon = QStringLiteral("today"),
         .label = CalendarTexts::today(l10n),
         .onPressed =
             [bar, calendar] {
                 // The calendar is looked up inside the posted call, so if the controller is
                 // renewed in between, the new one moves to today.
                 postToUi(bar.data(), [calendar] { calendar()->setDisplayDate(AppTime::now()); });
             },
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 400,
         .order = 0},
        {.key = Key::prevButton,
         .groupId = QStringLiteral("nav_group"),
         .icon = QStringLiteral("chevron_left"),
         .label = CalendarTexts::previous(l10n),
         .onPressed = [step] { step(false); },
         .showTextOnCommandbar = false,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 200,
         .order = 1},
        {.key = Key::nextButton,
         .groupId = QStringLiteral("nav_group"),
         .icon = QStringLiteral("chevron_right"),
         .label = CalendarTexts::next(l10n),
         .onPressed = [step] { step(true); },
         .showTextOnCommandbar = false,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 200,
         .order = 2},
        {.key = Key::calendarDatePicker,
         .icon = QStringLiteral("event"),
         // German whatever the language, until the calendar sets its own.
         .label =
             formatDateSkeleton(AppTime::now().date(), DateSkeleton::yMMMM, QLocale(QStringLiteral("de"))),
         .type = CommandBarActionType::datePicker,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 1,
         .order = 3,
         .onDatePicked =
             [calendar](const QDateTime& picked) {
                 // The picked clock reading is kept and placed in the application's zone: 14 May
                 // 09:00 stays 14 May 09:00 instead of being converted from another zone.
                 const QDateTime date = AppTime::fromWallClock(picked);
                 CalendarController* c = calendar();
                 // The selection is set along with the display date because newAppointmentStart
                 // prefers it; an older selection would otherwise decide where the next new
                 // appointment starts.
                 c->setSelectedDate(date);
                 c->setDisplayDate(date);
             }},
        {.key = Key::calendarModeDropdown,
         .icon = QStringLiteral("calendar_view_week"),
         .label = l10n.pick(u"Ansicht", u"View", u"Vue", u"Vista"),
         .type = CommandBarActionType::dropdown,
         .alignment = CommandBarSectionAlignment::center,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 1000,
         .order = 2,
         .dropdownItems = items,
         .dropdownSelectedId = int(CalendarViewType::week),
         .onDropdownChanged =
             [&scope, bar, calendar](int id) {
                 // The cast below would take any integer, so ids outside 0 to 4 are dropped first.
                 // The check relies on agenda staying the largest value of the enum.
                 if (id < 0 || id > int(CalendarViewType::agenda))
                     return;
                 const auto type = CalendarViewType(id);
                 CalendarController* c = calendar();
                 c->setView(calendarViewKindOf(type));
                 if (!bar)
                     return;
                 // This must follow setView, as both the date and the view for the label are read
                 // back from the controller.
                 showPickerDate(scope, *bar, displayDateOf(*c), c->view());
                 // Set on every choice, so leaving the month view also switches the month mode off
                 // again.
                 bar->setMonthPickerMode(type == CalendarViewType::month);
             }},
    };
}

QDateTime newAppointmentStart(const CalendarController& controller) {
    // With 3 June 10:30 selected and 1 June displayed, the result is 3 June 10:30; with nothing
    // selected it is the displayed date and time.
    const auto chosen = controller.selectedDate() ? controller.selectedDate() : controller.displayDate();
    return chosen ? AppTime::fromWallClock(*chosen) : AppTime::now();
}

const Family<CalendarControllerHolder, int> calendarControllerProvider{
    QStringLiteral("calendarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<CalendarControllerHolder>(scope, tenantId);
    }};

// The two families refer to each other, but only from callbacks that run later. Neither holder's
// constructor may read the other's provider, or creating one would start creating the other in a
// circle.
const Family<EventsCommandBarHolder, int> eventsCommandBarControllerProvider{
    QStringLiteral("eventsCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<EventsCommandBarHolder>(scope, tenantId);
    }};

const Provider<AppointmentOpener> appointmentOpenerProvider{
    QStringLiteral("appointmentOpenerProvider"), [](AppScope& scope) {
        return std::make_unique<AppointmentOpener>(
            AppointmentOpener{[&scope](QWidget* context, AppointmentEditorArgs args) {
                showAppointmentDialog(context, scope, std::move(args));
            }});
    }};

const Provider<AppointmentOpener> appointmentPageOpenerProvider{
    QStringLiteral("appointmentPageOpenerProvider"), [](AppScope& scope) {
        return std::make_unique<AppointmentOpener>(AppointmentOpener{[&scope](QWidget* context,
                                                                              AppointmentEditorArgs args) {
            Navigator* navigator = navigatorOf(scope);
            if (!navigator)
                return;
            // The period travels as milliseconds in text form, and a date that is not set leaves
            // its key out. appointmentEditorArgsOf reads the same keys, so "start" and "end" must
            // change in both places together.
            QMap<QString, QString> query;
            if (args.startDate)
                query.insert(QStringLiteral("start"),
                             QString::number(AppTime::toProtoMillis(*args.startDate)));
            if (args.endDate)
                query.insert(QStringLiteral("end"), QString::number(AppTime::toProtoMillis(*args.endDate)));
            // The page pops itself; its answer tells the caller nothing.
            navigator->pushNamed(QString::fromLatin1(kAppointmentPageRoute),
                                 {{QStringLiteral("id"), QString::number(args.appointmentId)}}, query,
                                 context, [](QVariant) {});
        }});
    }};

void openAppointmentEditor(AppScope& scope, QWidget* context, AppointmentEditorArgs args) {
    // The layout is asked for at each opening, so a changed device type counts from the next one.
    // The dialog gets the whole window to open over, the page the widget itself.
    if (isDesktopLayout(scope.read(deviceTypeProvider)))
        scope.read(appointmentOpenerProvider).open(context->window(), std::move(args));
    else
        scope.read(appointmentPageOpenerProvider).open(context, std::move(args));
}

AppointmentEditorArgs appointmentEditorArgsOf(const QMap<QString, QString>& params,
                                              const QMap<QString, QString>& query) {
    AppointmentEditorArgs args;
    // A missing or unreadable id gives 0 from toInt and a negative one is raised to 0, so "abc",
    // "-7" and no id at all each mean a new appointment, while "42" opens appointment 42.
    args.appointmentId = std::max(0, params.value(QStringLiteral("id")).toInt());
    const auto instant = [&query](const char* key) -> std::optional<QDateTime> {
        bool ok = false;
        // An absent key yields an empty string, which fails to convert just as bad text does; the
        // date then stays unset instead of becoming the instant at 0 milliseconds.
        const qint64 ms = query.value(QString::fromLatin1(key)).toLongLong(&ok);
        return ok ? AppTime::fromProtoMillis(ms) : std::nullopt;
    };
    // Only a new appointment starts from a picked period.
    if (args.appointmentId == 0) {
        args.startDate = instant("start");
        args.endDate = instant("end");
    }
    return args;
}

} // namespace orv
