/*
 * Builds a result list's key from a drawer node; the fields are named because the parameters come
 * in another order and three are plain ints, easily swapped.
 */
#include "features/search/state/result_view_key.h"

namespace orv {

ResultViewKey ResultViewKey::fromDrawer(QList<int> ids, QString title, int nodeId, ResultNodeType nodeType,
                                        int rootId, int tenantId) {
    return ResultViewKey{.tenantId = tenantId,
                         .nodeId = nodeId,
                         .rootId = rootId,
                         .ids = std::move(ids),
                         .title = std::move(title),
                         .nodeType = nodeType};
}

} // namespace orv
