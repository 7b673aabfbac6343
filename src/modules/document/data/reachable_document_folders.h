#pragma once

#include <vector>

#include <QList>

#include "modules/document/models/document_folder.h"
#include "shared/controls/tree/tree_key_index.h"

namespace orv {

// Folders by id, in the order they were put in: positions in the list they
// were picked from, which the map shares instead of copying its records.
class DocumentFolderMap {
public:
    DocumentFolderMap() = default;

    bool contains(int folderId) const { return m_index.value(keyOf(folderId)) >= 0; }
    // The folder with the id, or null.
    const DocumentFolder* find(int folderId) const {
        const int at = m_index.value(keyOf(folderId));
        return at < 0 ? nullptr : &m_source[at];
    }
    qsizetype size() const { return qsizetype(m_positions.size()); }
    bool isEmpty() const { return m_positions.empty(); }
    // In the order they were put in.
    QList<DocumentFolder> folders() const;

private:
    friend DocumentFolderMap reachableDocumentFolders(const QList<DocumentFolder>& folders);

    explicit DocumentFolderMap(const QList<DocumentFolder>& source) : m_source(source) {
        m_positions.reserve(size_t(source.size()));
        m_index.reset(size_t(source.size()));
    }
    static TreeKey keyOf(int folderId) { return {folderId, 0}; }
    // Puts the source's folder at the position in unless its id (given, so
    // that the record is not read) is already there; whether it did.
    bool insert(qsizetype position, int folderId);

    QList<DocumentFolder> m_source;
    std::vector<int> m_positions;
    TreeKeyIndex m_index; // folder id to position in m_source
};

// The folders of one tenant's folder list that the user can reach: those
// whose whole path up to a root is of created, undeleted folders with a
// right of 0 or more, each of its parent's tenant. In the order of a
// breadth-first walk from the roots (roots in list order, then their
// children level by level); of two folders with one id the first reached
// stays. Linear in the list's length.
DocumentFolderMap reachableDocumentFolders(const QList<DocumentFolder>& folders);

} // namespace orv
