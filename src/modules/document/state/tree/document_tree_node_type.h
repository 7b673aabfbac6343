#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

namespace orv {
namespace document_tree {
Q_NAMESPACE

// The node kinds of the documents drawer tree. Ids are unique only within a
// kind: a tenant node's id is the tenant id, a folder node's the folder id.
enum class DocumentTreeNodeType { tenant, folder };
Q_ENUM_NS(DocumentTreeNodeType)

} // namespace document_tree

using document_tree::DocumentTreeNodeType;

// "DocumentTreeNodeType.folder"
inline QString toString(DocumentTreeNodeType type) {
    const QMetaEnum meta = QMetaEnum::fromType<DocumentTreeNodeType>();
    return QString::fromLatin1(meta.name()) + QLatin1Char('.') +
           QString::fromLatin1(meta.valueToKey(int(type)));
}

} // namespace orv
