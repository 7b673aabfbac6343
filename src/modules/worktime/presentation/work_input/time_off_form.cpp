/*
 * Lets the user choose the days and hours of a time-off entry and mirrors the tenant's shared
 * input state. Data runs in a circle: calendar and time picker call m_input, its changed signal
 * brings a new state, and refresh() copies that into the fields. The constructor fills the
 * calendar from its arguments, and start() then writes the same days to the shared state once, so
 * that both agree before the user picks anything.
 */
#include "modules/worktime/presentation/work_input/time_off_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/components/widgets/text_fields.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/work_input/time_field_button.h"
#include "modules/worktime/presentation/work_input/worktime_input_texts.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/controls/time_picker/widgets/super_time_picker.h"

namespace orv {

namespace {

constexpr int kTimeOffGap = 12;

// An hourDataId of 0 stands for a new entry, which may span several days. With another id the
// calendar works in day mode and last is not used.
SuperMonthCalendar::Params calendarParams(const WorktimeInputState& state, const QDateTime& first,
                                          const QDateTime& last) {
    SuperMonthCalendar::Params p;
    const QDate firstDay = AppDate::calendarDate(first);
    if (state.hourDataId == 0) {
        p.mode = MonthCalendarMode::range;
        p.rangeStart = firstDay;
        p.rangeEnd = AppDate::calendarDate(last);
    } else {
        // An existing entry stays one entry: its day can move, not grow.
        p.mode = MonthCalendarMode::day;
        p.selected = firstDay;
    }
    // The page follows today, even when the entry's day lies in another month.
    p.page = AppDate::calendarDate(AppTime::now());
    return p;
}

// Without a config the picker gets an interval of one minute.
int minuteIntervalOf(const WorktimeInputState& state) {
    return state.config ? state.config->timeMinuteIntervalInput : 1;
}

} // namespace

// m_state starts as a copy of the given state and serves until the first change arrives. The field
// labels start empty because refresh() sets them in the current language.
TimeOffForm::TimeOffForm(AppScope& scope, int tenantId, const WorktimeInputState& state,
                         const QDateTime& firstDay, const QDateTime& lastDay, QWidget* parent)
    : QWidget(parent), m_tenantId(tenantId), m_state(state), m_firstDay(firstDay), m_lastDay(lastDay),
      m_input(scope.watch(worktimeInputProvider, tenantId)),
      m_calendar(new SuperMonthCalendar(calendarParams(state, firstDay, lastDay), this)),
      m_from(new ReadOnlyField(QString(), QString(), this)),
      m_to(new ReadOnlyField(QString(), QString(), this)),
      m_hours(buildTimeFieldButton(
          this, QString(), state.isEditable, [this] { openPicker(); }, state.totalHours)),
      m_note(new QLabel(WorktimeInputTexts::hoursPerBookableDay(), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTimeOffGap);
    column->addWidget(m_calendar);
    auto* days = new QHBoxLayout;
    days->setSpacing(kTimeOffGap);
    days->addWidget(m_from, 1);
    days->addWidget(m_to, 1);
    column->addLayout(days);
    column->addWidget(m_hours);
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    // The three calendar signals below end here. A single day is passed as a range with equal
    // ends, e.g. 4 March to 4 March, so it has an end date from the first click.
    const auto select = [this](const QDateTime& first, const std::optional<QDateTime>& last) {
        m_input->selectDateRange(first, last);
    };
    // The first click of a range is a period of that one day, ready to
    // enter; a second click on another day makes the range.
    connect(m_calendar, &SuperMonthCalendar::rangeStartPicked, this,
            [select](const QDateTime& start) { select(start, start); });
    connect(m_calendar, &SuperMonthCalendar::rangePicked, this,
            [select](const QDateTime& start, const QDateTime& end) { select(start, end); });
    connect(m_calendar, &SuperMonthCalendar::dayPicked, this,
            [select](const QDateTime& day) { select(day, day); });
    // A state without a value is skipped, so the form goes on showing the last m_state.
    connect(m_input.get(), &StateHolder::changed, this, [this] {
        if (const std::optional<WorktimeInputState> s = m_input->state().valueOrNull()) {
            m_state = *s;
            refresh();
        }
    });
    bindUi(this, [this] {
        applyTextStyle(m_note,
                       BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog).withSize(12, 1.3));
        refresh();
    });
    // The range starts as the block's day once the form stands.
    QTimer::singleShot(0, this, [this] { start(); });
}

// Defined here, where worktime_input.h is included; the header just forward-declares
// WorktimeInput, which m_input refers to.
TimeOffForm::~TimeOffForm() = default;

// Runs from the event loop after the constructor has returned, and not at all if the form is
// destroyed before that. The flag keeps another call from overwriting a range picked since.
void TimeOffForm::start() {
    if (m_initialised)
        return;
    m_initialised = true;
    m_input->selectDateRange(m_firstDay, m_lastDay);
}

// Reads m_state and writes nothing back to m_input, so calling it from the changed handler does
// not start another round.
void TimeOffForm::refresh() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_from->setLabel(WorktimeInputTexts::from(l));
    m_to->setLabel(WorktimeInputTexts::to(l));
    // The date keeps its German weekday in every language.
    m_from->setValue(AppDate::formatDate(m_state.selectedStartDate));
    // Without an end date in the state the field shows a dash.
    m_to->setValue(m_state.selectedEndDate ? AppDate::formatDate(*m_state.selectedEndDate)
                                           : QStringLiteral("-"));
    m_hours->setLabel(WorktimeInputTexts::workingHours(l));
    m_hours->setTime(m_state.totalHours);
    m_hours->setEnabled(m_state.isEditable);
}

// Interval and preset time come from m_state at the moment of opening. The pick is not shown
// directly: it goes to m_input, and the field follows when the changed state comes back.
void TimeOffForm::openPicker() {
    showCustomTimePicker(this, WorktimeInputTexts::workingHours(BuildContextX::l10n(this)),
                         minuteIntervalOf(m_state), m_state.totalHours.toQTime(),
                         [this](QTime picked) { m_input->selectedTotalHours(TimeOfDay::fromQTime(picked)); });
}

} // namespace orv
