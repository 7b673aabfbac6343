#pragma once

#include <tuple>

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace orv {

// What a module result list shows.
enum class ResultNodeType { folder, groupFolder, groupFolderRoot, groupHeader, none };

// The key of one module result list: the selected drawer node. Keys of the
// same node (tenant, id and kind) are equal whatever their title, root or
// ids, so a renamed node keeps its list; a document folder and a member
// group with the same id are two lists.
struct ResultViewKey {
    int tenantId = 0;
    int nodeId = 0;
    int rootId = 0;
    // The members drawer: the group-header ids at and below the node.
    QList<int> ids = {};
    QString title = {};
    ResultNodeType nodeType = ResultNodeType::none;

    static ResultViewKey fromDrawer(QList<int> ids, QString title, int nodeId, ResultNodeType nodeType,
                                    int rootId, int tenantId);

    friend bool operator==(const ResultViewKey& a, const ResultViewKey& b) {
        return a.tenantId == b.tenantId && a.nodeId == b.nodeId && a.nodeType == b.nodeType;
    }
    // The order of a keyed family: the same fields as equality.
    friend bool operator<(const ResultViewKey& a, const ResultViewKey& b) {
        return std::tie(a.tenantId, a.nodeId, a.nodeType) < std::tie(b.tenantId, b.nodeId, b.nodeType);
    }
};

inline size_t qHash(const ResultViewKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.tenantId, key.nodeId, int(key.nodeType));
}

} // namespace orv
