#include "modules/document/document_registration.h"

#include "modules/document/actions/ui/document_platform.h"
#include "modules/document/result_list/document_row_removal.h"

namespace orv {

// The file opener, folder launcher and save dialog of the document
// operations and how they reach the result list; the module's screens are
// not registered yet, so its tab shows placeholders.
void registerDocumentsModule(AppScope& scope) {
    installDocumentPlatform(scope);
    installDocumentRowRemoval(scope);
}

} // namespace orv
