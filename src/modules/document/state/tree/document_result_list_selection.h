#pragma once

#include <optional>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/document/models/document_model.h"

namespace orv {

// The document selected in a tenant's result list: the record itself, so
// that it survives a reload of the list. Starts empty.
class DocumentResultListSelection : public Notifier<std::optional<DocumentModel>> {
public:
    explicit DocumentResultListSelection(int tenantId) : m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }

    void select(const DocumentModel& document) { setState(document); }
    // Publishes only when something was selected.
    void clear() {
        if (state())
            setState(std::nullopt);
    }

private:
    int m_tenantId;
};

// By tenant id, for the scope's life.
extern const Family<DocumentResultListSelection, int> documentResultListSelectionProvider;

} // namespace orv
