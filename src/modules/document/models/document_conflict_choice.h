#pragma once

#include <QString>

namespace orv {

// The user's answer to a conflict between a working copy and the server.
// Compared only for identity; no behaviour depends on the order.
enum class DocumentConflictChoice {
    cancel,      // opening: open nothing; saving: upload later
    keepDraft,   // opening: open the copy as it is; saving: upload later
    uploadLocal, // upload the working copy over the server version
    useServer,   // discard the working copy for the server version
};

// "DocumentConflictChoice.cancel" ...
QString documentConflictChoiceName(DocumentConflictChoice choice);

} // namespace orv
