#pragma once

#include <QList>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/member/models/group_folder_model.h"
#include "modules/member/models/group_header_model.h"

namespace orv {

// A raw list of the most recent drawer load, whichever tenant it was for;
// only that load writes it.
template <class T> class GroupListStore : public Notifier<QList<T>> {
public:
    void set(QList<T> list) { this->setState(std::move(list)); }
};

using GroupHeaderNotifier = GroupListStore<GroupHeaderModel>;
using GroupFolderNotifier = GroupListStore<GroupFolderModel>;

extern const Provider<GroupHeaderNotifier> groupHeaderNotifierProvider;
extern const Provider<GroupFolderNotifier> groupFolderNotifierProvider;

} // namespace orv
