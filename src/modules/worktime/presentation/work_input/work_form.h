#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/worktime/state/input/worktime_input_state.h"
#include "modules/worktime/state/worktime_authorizations.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace orv {

class AppTextField;
class SwitchButton;
class TimeFieldButton;
class WindowWidthWatch;
class WorktimeInput;

// The lower half of the hour input block for work: the time as a period
// (from, to, break) or as plain hours, lunch, kilometres and a remark. What
// shows and reacts follows the tenant's working-time permissions; every
// pick goes straight to the tenant's form state, only the kilometres and
// the remark are typed here and reported through onChanged.
class WorkForm : public QWidget {
    Q_OBJECT

public:
    enum class TimeField { start, end, breakTime, total };
    using ChangeHandler = std::function<void(int km, const QString& comment)>;

    // The window width from which the time fields stand in one row.
    static constexpr int kDesktopRowWidth = 800;

    WorkForm(AppScope& scope, int tenantId, ChangeHandler onChanged, const WorktimeInputState& state,
             int minuteInterval, QWidget* parent = nullptr);
    ~WorkForm() override;

    // The kilometre text as a whole number, 0 when it is not one.
    static int kilometresOf(const QString& text);

    // Null when not shown.
    SwitchButton* periodSwitch() const { return m_periodSwitch; }
    SwitchButton* lunchSwitch() const { return m_lunchSwitch; }
    TimeFieldButton* timeField(TimeField field) const;
    AppTextField* kilometresField() const { return m_km; }
    QPlainTextEdit* remarkField() const { return m_comment; }
    // True while the time fields stand in one row.
    bool showsDesktopRow() const { return m_desktopRow; }

private:
    void refresh();
    QWidget* buildTimeSection(const WorktimeInputState& state, const WorktimeAuthorizations& auth);
    TimeFieldButton* makeField(TimeField field, const WorktimeInputState& state, bool enabled);
    void openPicker(TimeField field);
    QString labelOf(TimeField field) const;
    void report();

    int m_tenantId;
    ChangeHandler m_onChanged;
    WorktimeInputState m_state;
    int m_minuteInterval;
    Watch<WorktimeInput> m_input;
    Watch<WorktimeAuthorizationsNotifier> m_authorizations;

    QVBoxLayout* m_column;
    QWidget* m_timeSection = nullptr;
    SwitchButton* m_periodSwitch = nullptr;
    SwitchButton* m_lunchSwitch = nullptr;
    TimeFieldButton* m_fields[4] = {nullptr, nullptr, nullptr, nullptr};
    AppTextField* m_km;
    QLabel* m_commentLabel;
    QPlainTextEdit* m_comment;
    WindowWidthWatch* m_width;
    bool m_desktopRow = false;
};

} // namespace orv
