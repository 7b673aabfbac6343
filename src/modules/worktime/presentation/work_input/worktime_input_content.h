#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/presentation/work_input/hour_entry_type.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orv {

class LoadStateView;
class TimeOffForm;
class WorkForm;
class WorktimeInput;
class WorktimeProjectSelector;
struct WorktimeInputState;

// The one input block for work, holiday and absence entries: the project
// cascade, the form that suits the chosen article and the save button. The
// form's values are the tenant's WorktimeInput; the block loads it for its
// entry, shows it, forwards every change and reports the save.
class WorktimeInputContent : public QWidget {
    Q_OBJECT

public:
    // close: takes the block away with its answer (true after a save); the
    // dialog or page around it decides how. preset: a new entry's values
    // (a clocked time the user books by hand); saveHook: what the save of
    // that time stands for besides (its timer).
    WorktimeInputContent(AppScope& scope, int tenantId, int hourDataId, const QDateTime& date,
                         HourEntryType type, std::function<void(bool)> close, QWidget* parent = nullptr,
                         std::optional<HourModel> preset = std::nullopt, HourSaveHook saveHook = {});
    ~WorktimeInputContent() override;

    // What tests and the surrounding page look at; null when not shown.
    WorktimeProjectSelector* projectSelector() const;
    WorkForm* workForm() const { return m_workForm; }
    TimeOffForm* timeOffForm() const { return m_timeOffForm; }
    QPushButton* saveButton() const;
    // The text shown instead of a part ("Keine Projekte verfügbar", "Bitte
    // Artikel wählen", the failed load); empty when none.
    QString noticeText() const;
    QWidget* dropDownArea() const { return m_dropDowns; }
    QWidget* inputArea() const { return m_inputs; }
    int formVersion() const { return m_formVersion; }
    // The values the save would send.
    std::optional<int> pendingKilometres() const { return m_km; }
    std::optional<QString> pendingComment() const { return m_comment; }

private:
    enum class InputKind { none, work, timeOff, chooseArticle };

    void load();
    void render();
    // A load's values: the kilometres and remark to save, a new time off's
    // first article.
    void takeLoadedValues(const WorktimeInputState& state);
    void showValue(const WorktimeInputState& state);
    void showInputs(const WorktimeInputState& state);
    void clearInputs();
    void save();
    bool isNewTimeOff(const WorktimeInputState& state) const;

    AppScope& m_scope;
    int m_tenantId;
    int m_hourDataId;
    QDateTime m_date;
    HourEntryType m_type;
    std::function<void(bool)> m_close;
    std::optional<HourModel> m_preset;
    HourSaveHook m_saveHook;
    Watch<WorktimeInput> m_input;
    Watch<HourEntryActions> m_actions;

    std::optional<int> m_km;
    std::optional<QString> m_comment;
    int m_formVersion = 0;
    bool m_loaded = false;
    // The next value comes from a load, not from a pick.
    bool m_fresh = true;
    bool m_saving = false;

    LoadStateView* m_state;
    QWidget* m_page;
    QVBoxLayout* m_column;
    QWidget* m_dropDowns;
    QLabel* m_noProjects;
    WorktimeProjectSelector* m_selector;
    QWidget* m_inputs;
    QVBoxLayout* m_inputsColumn;
    InputKind m_inputKind = InputKind::none;
    int m_inputVersion = -1;
    WorkForm* m_workForm = nullptr;
    TimeOffForm* m_timeOffForm = nullptr;
    QLabel* m_chooseArticle = nullptr;
    QPushButton* m_save;
};

} // namespace orv
