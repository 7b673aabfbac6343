#pragma once

#include "core/grpc/repo_result.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/key_management/models/key_receipt_template_model.h"

namespace orv {

class KeyManagementRepository;

// The tenant's receipt template. A failed load is the holder's error and
// is tried again with the program's failed loads (RebuildsWhenFailed). A
// failed save keeps the last good template, so the screen keeps
// the user's edits, and hands the failure to the caller.
class KeyReceiptTemplateNotifier : public AsyncNotifier<KeyReceiptTemplateModel> {
public:
    KeyReceiptTemplateNotifier(KeyManagementRepository& repository, int tenantId);

    void upsert(const KeyReceiptTemplateModel& model, QObject* context,
                Callback<RepoResult<KeyReceiptTemplateModel>> done);

private:
    KeyManagementRepository& m_repository;
    int m_tenantId;
};

// By tenant id.
extern const Family<KeyReceiptTemplateNotifier, int> keyReceiptTemplateProvider;

} // namespace orv
