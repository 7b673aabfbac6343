#pragma once

#include <QString>

namespace orv {

// The working-time module's sections.
enum class WorktimeTreeNodeType { input, work, holiday, absence };

// "WorktimeTreeNodeType.input" and so on.
QString toString(WorktimeTreeNodeType type);

} // namespace orv
