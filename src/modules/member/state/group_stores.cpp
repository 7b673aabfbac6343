/*
 * Defines the providers that create the group header and folder stores, which the drawer load
 * fills before it builds its tree.
 */
#include "modules/member/state/group_stores.h"

namespace orv {

const Provider<GroupHeaderNotifier> groupHeaderNotifierProvider{
    QStringLiteral("groupHeaderNotifierProvider"),
    [](AppScope&) { return std::make_unique<GroupHeaderNotifier>(); }};
const Provider<GroupFolderNotifier> groupFolderNotifierProvider{
    QStringLiteral("groupFolderNotifierProvider"),
    [](AppScope&) { return std::make_unique<GroupFolderNotifier>(); }};

} // namespace orv
