#pragma once

#include <utility>
#include <vector>

#include <QList>

#include "modules/document/models/document_folder.h"
#include "shared/controls/tree/tree_key_index.h"

namespace orv {

// The sub-folders of each parent id in one folder list, by position in the
// list and in list order. Built in one pass over the list, with one entry
// per parent and no list of its own per parent, since the folder walks
// run over every folder of a tenant. The parents sit in one flat table
// keyed like the tree's nodes (all of one type): a tenant's folder ids are
// mostly consecutive, and so are the parents a pass in list order meets.
class FolderChildIndex {
public:
    // Files every folder with a parent (neither none nor 0) for which
    // accept(folder) holds.
    template <class Accept>
    FolderChildIndex(const QList<DocumentFolder>& folders, Accept accept) : FolderChildIndex(folders.size()) {
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const DocumentFolder& folder = folders[i];
            if (folder.parentId && *folder.parentId != 0 && accept(folder))
                file(*folder.parentId, i);
        }
    }
    // Empty, for a list of count folders that the caller files itself
    // while it reads the list for more.
    explicit FolderChildIndex(qsizetype count) : m_next(size_t(count), kNone) {}

    // Files the folder at the position as the last child so far of the
    // parent; positions must come in ascending order.
    void file(int parentId, qsizetype position) {
        const int at = int(position);
        int& entry = m_parents.findOrInsert(keyOf(parentId));
        if (entry < 0) {
            entry = int(m_ends.size());
            m_ends.emplace_back(at, at);
        } else {
            m_next[size_t(m_ends[size_t(entry)].second)] = at;
            m_ends[size_t(entry)].second = at;
        }
    }

    // Calls f with the position of each child of the parent, in list order.
    template <class F> void forEachChild(int parentId, F&& f) const {
        const int at = m_parents.value(keyOf(parentId));
        if (at < 0)
            return;
        for (int i = m_ends[size_t(at)].first; i != kNone; i = m_next[size_t(i)])
            f(qsizetype(i));
    }

private:
    static constexpr int kNone = -1;

    static TreeKey keyOf(int folderId) { return {folderId, 0}; }

    // Parent id to its entry in m_ends.
    TreeKeyIndex m_parents;
    // The first and the last child of each parent.
    std::vector<std::pair<int, int>> m_ends;
    // The next child of the same parent after each position.
    std::vector<int> m_next;
};

} // namespace orv
