/*
 * Builds, reads and takes apart node paths, which are chains of shared placements linked upwards
 * through pathParent. setTreePath() makes a chain from a list of texts, pathSegments() walks one
 * from the node to the root and turns the result round, and the destructor frees one in a loop.
 */
#include "shared/controls/tree/super_tree_node.h"

#include <QVarLengthArray>

namespace orv {

TreePlacement::~TreePlacement() {
    // Whatever this placement alone keeps alive goes here, link by link.
    std::shared_ptr<const TreePlacement> next = std::move(pathParent);
    // A use count above 1 means another placement or node still needs this link and those above
    // it, so the walk stops there.
    while (next && next.use_count() == 1) {
        // Taking pathParent out first leaves the link without a parent, so its own destructor has
        // nothing to follow.
        std::shared_ptr<const TreePlacement> after = std::move(const_cast<TreePlacement&>(*next).pathParent);
        next = std::move(after);
    }
}

const TreePlacement& TreeNodeValue::placement() const {
    static const TreePlacement none;
    return m_p ? *m_p : none;
}

QStringList TreeNodeValue::pathSegments() const {
    QVarLengthArray<QString, 16> segments;
    for (const TreePlacement* p = m_p.get(); p; p = p->pathParent.get()) {
        // A given text wins over the title and is kept even when empty; only a null one falls
        // through.
        if (!p->pathSegment.isNull()) {
            segments.append(p->pathSegment);
        } else if (p->pathTitleOf) {
            QString title = p->pathTitleOf->title.trimmed();
            if (!title.isEmpty())
                segments.append(std::move(title));
        }
    }
    QStringList out;
    out.reserve(segments.size());
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        out.append(std::move(*it));
    return out;
}

void setTreePath(TreePlacement& placement, const QStringList& segments) {
    // All but the last segment become a chain of their own.
    std::shared_ptr<const TreePlacement> chain;
    // For A, B, C the loop links A and B, and C goes into placement itself. One segment or none
    // makes no link.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        auto link = std::make_shared<TreePlacement>();
        link->pathParent = std::move(chain);
        // A null text would count as no segment in pathSegments(), so it is stored as an empty
        // one.
        link->pathSegment = segments.at(i).isNull() ? QStringLiteral("") : segments.at(i);
        chain = std::move(link);
    }
    placement.pathParent = std::move(chain);
    // A title left here would show up in the path when segments is empty.
    placement.pathTitleOf.reset();
    placement.pathSegment = segments.isEmpty() ? QString() : segments.last();
    if (!segments.isEmpty() && placement.pathSegment.isNull())
        placement.pathSegment = QStringLiteral("");
}

} // namespace orv
