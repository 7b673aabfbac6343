/*
 * Loads one tenant's receipt template and saves changes to it. The load runs through repoWork,
 * which makes a failed or empty answer the holder's error. A save goes to the server first, and
 * the record the server answers with, not the one sent, becomes the new state.
 */
#include "modules/key_management/state/key_receipt_template_notifier.h"

#include <memory>

#include "core/scope/app_scope.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/state/key_repo_work.h"
#include "modules/key_management/state/key_server_answer.h"

namespace orv {

KeyReceiptTemplateNotifier::KeyReceiptTemplateNotifier(KeyManagementRepository& repository, int tenantId)
    : AsyncNotifier<KeyReceiptTemplateModel>(
          repoWork<KeyReceiptTemplateModel>([&repository, tenantId](QObject* context, auto done) {
              repository.fetchReceiptTemplate(tenantId, context, std::move(done));
          })),
      m_repository(repository), m_tenantId(tenantId) {}

void KeyReceiptTemplateNotifier::upsert(const KeyReceiptTemplateModel& model, QObject* context,
                                        Callback<RepoResult<KeyReceiptTemplateModel>> done) {
    // The callback uses this, so this is the repository's context, while the caller's context
    // guards only done: if the caller is gone, the saved template can still reach the state.
    m_repository.upsertReceiptTemplate(
        model, m_tenantId, this,
        applyStoredThenAnswer<KeyReceiptTemplateModel>(
            context, std::move(done), [this](const KeyReceiptTemplateModel& stored) {
                setState(AsyncValue<KeyReceiptTemplateModel>::data(stored));
            }));
}

const Family<KeyReceiptTemplateNotifier, int> keyReceiptTemplateProvider{
    QStringLiteral("keyReceiptTemplateProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<KeyReceiptTemplateNotifier>(scope.read(keyManagementRepositoryProvider),
                                                            tenantId);
    }};

} // namespace orv
