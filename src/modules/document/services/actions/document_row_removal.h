#pragma once

namespace orv {

class AppScope;

// Lets the document operations take a deleted document's row out of the
// result list that shows its folder.
void installDocumentRowRemoval(AppScope& scope);

} // namespace orv
