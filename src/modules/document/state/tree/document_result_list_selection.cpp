/*
 * Registers one result-list selection holder per tenant id, made by the factory and given that id.
 */
#include "modules/document/state/tree/document_result_list_selection.h"

namespace orv {

const Family<DocumentResultListSelection, int> documentResultListSelectionProvider{
    QStringLiteral("documentResultListSelectionProvider"),
    [](AppScope&, const int& tenantId) { return std::make_unique<DocumentResultListSelection>(tenantId); }};

} // namespace orv
