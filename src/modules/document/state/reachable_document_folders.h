#pragma once

#include <QHash>
#include <QList>

#include "modules/document/models/document_folder.h"

namespace orv {

// Folders by id, in the order they were put in.
class DocumentFolderMap {
public:
    bool contains(int folderId) const { return m_index.contains(folderId); }
    // The folder with the id, or null.
    const DocumentFolder* find(int folderId) const {
        const auto at = m_index.constFind(folderId);
        return at == m_index.cend() ? nullptr : &m_folders[*at];
    }
    qsizetype size() const { return m_folders.size(); }
    bool isEmpty() const { return m_folders.isEmpty(); }
    // In the order they were put in.
    const QList<DocumentFolder>& folders() const { return m_folders; }

    void reserve(qsizetype size) {
        m_folders.reserve(size);
        m_index.reserve(size);
    }
    // Puts the folder in unless its id is already there; whether it did.
    bool insert(const DocumentFolder& folder);

private:
    QList<DocumentFolder> m_folders;
    QHash<int, qsizetype> m_index;
};

// The folders of one tenant's folder list that the user can reach: those
// whose whole path up to a root is of created, undeleted folders with a
// right of 0 or more, each of its parent's tenant. In the order of a
// breadth-first walk from the roots (roots in list order, then their
// children level by level); of two folders with one id the first reached
// stays. Linear in the list's length.
DocumentFolderMap reachableDocumentFolders(const QList<DocumentFolder>& folders);

} // namespace orv
