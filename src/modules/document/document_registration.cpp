#include "modules/document/document_registration.h"

#include "modules/document/actions/ui/document_platform.h"

namespace orv {

// The file opener and folder launcher of the working copies; the module's
// screens are not registered yet, so its tab shows placeholders.
void registerDocumentsModule(AppScope& scope) {
    installDocumentPlatform(scope);
}

} // namespace orv
