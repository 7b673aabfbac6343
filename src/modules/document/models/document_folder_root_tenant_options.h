#pragma once

#include <QString>

namespace orv {

// Whether a root folder is shared with one other tenant. The tenant id
// identifies the entry within a root folder's list.
struct DocumentFolderRootTenantOptions {
    int customerId = 0;   // kept, not shown
    QString customerName; // kept, not shown
    int tenantId = 0;
    QString tenantName;
    bool shared = false;

    DocumentFolderRootTenantOptions copyWith(bool sharedNow) const {
        DocumentFolderRootTenantOptions copy = *this;
        copy.shared = sharedNow;
        return copy;
    }

    friend bool operator==(const DocumentFolderRootTenantOptions&,
                           const DocumentFolderRootTenantOptions&) = default;
};

} // namespace orv
