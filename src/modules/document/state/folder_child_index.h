#pragma once

#include <utility>
#include <vector>

#include <QHash>
#include <QList>

#include "modules/document/models/document_folder.h"

namespace orv {

// The sub-folders of each parent id in one folder list, by position in the
// list and in list order. Built in one pass over the list, with one entry
// per parent and no list of its own per parent, since the folder walks
// run over every folder of a tenant.
class FolderChildIndex {
public:
    // Files every folder with a parent (neither none nor 0) for which
    // accept(folder) holds.
    template <class Accept> FolderChildIndex(const QList<DocumentFolder>& folders, Accept accept) {
        m_next.assign(size_t(folders.size()), kNone);
        m_ends.reserve(folders.size());
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const DocumentFolder& folder = folders[i];
            if (!folder.parentId || *folder.parentId == 0 || !accept(folder))
                continue;
            const auto at = m_ends.find(*folder.parentId);
            if (at == m_ends.end()) {
                m_ends.insert(*folder.parentId, {i, i});
            } else {
                m_next[size_t(at->second)] = i;
                at->second = i;
            }
        }
    }

    // Calls f with the position of each child of the parent, in list order.
    template <class F> void forEachChild(int parentId, F&& f) const {
        const auto at = m_ends.constFind(parentId);
        if (at == m_ends.cend())
            return;
        for (qsizetype i = at->first; i != kNone; i = m_next[size_t(i)])
            f(i);
    }

private:
    static constexpr qsizetype kNone = -1;
    // The first and the last child of each parent.
    QHash<int, std::pair<qsizetype, qsizetype>> m_ends;
    // The next child of the same parent after each position.
    std::vector<qsizetype> m_next;
};

} // namespace orv
