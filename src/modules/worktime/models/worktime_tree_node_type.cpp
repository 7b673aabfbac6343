/*
 * Turns a section into its fixed text, type name included, through a switch without a default.
 */
#include "modules/worktime/models/worktime_tree_node_type.h"

namespace orv {

QString toString(WorktimeTreeNodeType type) {
    switch (type) {
    case WorktimeTreeNodeType::input:
        return QStringLiteral("WorktimeTreeNodeType.input");
    case WorktimeTreeNodeType::work:
        return QStringLiteral("WorktimeTreeNodeType.work");
    case WorktimeTreeNodeType::holiday:
        return QStringLiteral("WorktimeTreeNodeType.holiday");
    case WorktimeTreeNodeType::absence:
        return QStringLiteral("WorktimeTreeNodeType.absence");
    }
    // Reached only with a value outside the enumerators, such as one from a cast.
    return {};
}

} // namespace orv
