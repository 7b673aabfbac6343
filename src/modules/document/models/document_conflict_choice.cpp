/*
 * Gives each conflict choice its qualified name as text; the switch has no default, so compilers
 * that warn about unhandled enumerators point here when one is added.
 */
#include "modules/document/models/document_conflict_choice.h"

namespace orv {

QString documentConflictChoiceName(DocumentConflictChoice choice) {
    switch (choice) {
    case DocumentConflictChoice::cancel:
        return QStringLiteral("DocumentConflictChoice.cancel");
    case DocumentConflictChoice::keepDraft:
        return QStringLiteral("DocumentConflictChoice.keepDraft");
    case DocumentConflictChoice::uploadLocal:
        return QStringLiteral("DocumentConflictChoice.uploadLocal");
    case DocumentConflictChoice::useServer:
        return QStringLiteral("DocumentConflictChoice.useServer");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is a
    // null string.
    return {};
}

} // namespace orv
