#pragma once

#include <QDateTime>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/worktime/state/input/worktime_input_state.h"

class QLabel;

namespace orv {

class ReadOnlyField;
class SuperMonthCalendar;
class TimeFieldButton;
class WorktimeInput;

// The lower half of the hour input block for holidays and absences: a
// calendar to pick a range (new entry) or the day (existing entry), the
// chosen first and last day and the hours for each bookable day. Every
// change goes straight to the tenant's form state, which splits the range
// into entries when it is saved.
class TimeOffForm : public QWidget {
    Q_OBJECT

public:
    TimeOffForm(AppScope& scope, int tenantId, const WorktimeInputState& state, const QDateTime& firstDay,
                const QDateTime& lastDay, QWidget* parent = nullptr);
    ~TimeOffForm() override;

    SuperMonthCalendar* calendar() const { return m_calendar; }
    ReadOnlyField* fromField() const { return m_from; }
    ReadOnlyField* toField() const { return m_to; }
    TimeFieldButton* hoursField() const { return m_hours; }

private:
    void start();
    void refresh();
    void openPicker();

    int m_tenantId;
    WorktimeInputState m_state;
    QDateTime m_firstDay;
    QDateTime m_lastDay;
    Watch<WorktimeInput> m_input;
    bool m_initialised = false;

    SuperMonthCalendar* m_calendar;
    ReadOnlyField* m_from;
    ReadOnlyField* m_to;
    TimeFieldButton* m_hours;
    QLabel* m_note;
};

} // namespace orv
