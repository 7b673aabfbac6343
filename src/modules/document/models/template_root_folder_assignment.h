#pragma once

#include <QString>

namespace orv {

// A root folder as a place where a template can be offered: the template
// is stored in one root folder and linked into others.
struct TemplateRootFolderAssignment {
    int rootFolderId = 0;
    QString rootFolderName; // empty when the server sent none
    bool linked = false;    // the template is offered in this root folder

    friend bool operator==(const TemplateRootFolderAssignment&,
                           const TemplateRootFolderAssignment&) = default;
};

} // namespace orv
