#pragma once

#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

enum class WorktimeEntryViewModeType { day, week };

// "WorktimeEntryViewModeType.day", "WorktimeEntryViewModeType.week".
QString textOf(WorktimeEntryViewModeType type);

// Whether the entries tab lists one day or one week; the screens set it.
class WorktimeEntryViewMode : public Notifier<WorktimeEntryViewModeType> {
public:
    explicit WorktimeEntryViewMode(int tenantId, QObject* parent = nullptr)
        : Notifier(WorktimeEntryViewModeType::day, parent), m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }
    void set(WorktimeEntryViewModeType type) { setState(type); }

private:
    int m_tenantId;
};

// Watched only: the next watch after none starts in day mode again.
extern const Family<WorktimeEntryViewMode, int> worktimeEntryViewModeProvider;

} // namespace orv
