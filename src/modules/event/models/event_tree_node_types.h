#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

namespace orv {
namespace event_tree {
Q_NAMESPACE

// The node kinds of the events drawer tree. Ids are unique only within a
// kind, so a node's key is its id with its kind.
enum class EventTreeNodeTypes { tenant, address, room };
Q_ENUM_NS(EventTreeNodeTypes)

} // namespace event_tree

using event_tree::EventTreeNodeTypes;

// "EventTreeNodeTypes.room"
inline QString toString(EventTreeNodeTypes type) {
    const QMetaEnum meta = QMetaEnum::fromType<EventTreeNodeTypes>();
    return QString::fromLatin1(meta.name()) + QLatin1Char('.') +
           QString::fromLatin1(meta.valueToKey(int(type)));
}

} // namespace orv
