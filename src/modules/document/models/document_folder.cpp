/*
 * Makes changed copies of a folder record and a one-line text of its main fields.
 */
#include "modules/document/models/document_folder.h"

namespace orv {

// Starts from a full copy and overwrites only what is set in changes; the original stays as it
// was.
DocumentFolder DocumentFolder::copyWith(const Changes& changes) const {
    DocumentFolder copy = *this;
    if (changes.name)
        copy.name = *changes.name;
    // Unset means keep, so a copy made here cannot lose its parent.
    if (changes.parentId)
        copy.parentId = changes.parentId;
    // Checks presence, not truth, so a release set to false is taken over as well.
    if (changes.releaseWebIntern)
        copy.releaseWebIntern = changes.releaseWebIntern;
    if (changes.releaseWebPublic)
        copy.releaseWebPublic = changes.releaseWebPublic;
    return copy;
}

QString DocumentFolder::toString() const {
    return QStringLiteral("DocumentFolder(folderId: %1, name: \"%2\", tenantId: %3, parentId: %4, right: %5, "
                          "deleted: %6)")
        .arg(folderId)
        .arg(name)
        .arg(tenantId)
        .arg(parentId ? QString::number(*parentId) : QStringLiteral("null"))
        .arg(right)
        .arg(deleted ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace orv
