/*
 * Sends two template commands to the document repository and turns each result into a notice and a
 * true or false answer. Both methods wrap the caller's callback with its context first, then run
 * the repository call under this object. On success the affected state is refreshed before the
 * message and the answer; on failure nothing is refreshed.
 */
#include "modules/document/services/actions/document_template_actions.h"

#include "core/scope/app_scope.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "modules/document/state/document_providers.h"

namespace orv {

DocumentTemplateActions::DocumentTemplateActions(AppScope& scope, QObject* parent)
    : QObject(parent), m_scope(scope), m_texts(scope), m_notices(scope) {}

void DocumentTemplateActions::createDocumentFromTemplate(const QString& documentName, int targetFolderId,
                                                         int templateDocumentId, int tenantId,
                                                         QObject* context, Callback<bool> done) {
    Callback<bool> answer = guarded(context, std::move(done));
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(documentName);
    if (!valid.isValid()) {
        m_notices.error(fileNameValidationErrorText(*valid.error(), m_texts.l10n()));
        // A rejected name is answered through postToUi instead of by a direct call, so the caller
        // gets its false by a callback here too.
        postToUi(this, [answer] { answer(false); });
        return;
    }
    // The name sent is the one the validator returned, not the raw argument. Passing this as the
    // context ties the refresh and the notices to this object, while the caller's context governs
    // only the answer.
    m_scope.read(documentRepositoryProvider)
        .commandCreateDocumentFromTemplate(
            tenantId, *valid.name(), targetFolderId, templateDocumentId, this,
            [this, targetFolderId, tenantId, answer](RepoResult<DocumentModel> result) {
                // A success that carries no record counts as a failure too.
                if (result.isFailure() || !result.data()) {
                    m_notices.showFailure(result, m_texts.couldNotCreateFromTemplateMessage());
                    answer(false);
                    return;
                }
                // The new record is a plain document, whatever it was made from.
                m_notices.invalidateDocumentView(targetFolderId, false, tenantId);
                m_notices.message(m_texts.createdMessage(false));
                answer(true);
            });
}

void DocumentTemplateActions::saveRootFolderAssignments(const QList<int>& rootFolderIds,
                                                        int templateDocumentId, int tenantId,
                                                        QObject* context, Callback<bool> done) {
    Callback<bool> answer = guarded(context, std::move(done));
    // The list goes out as given, with no check for an empty one or for duplicates.
    m_scope.read(documentRepositoryProvider)
        .commandSetTemplateRootFolderLinks(
            tenantId, rootFolderIds, templateDocumentId, this,
            [this, templateDocumentId, tenantId, answer](RepoResult<bool> result) {
                if (result.isFailure()) {
                    m_notices.showFailure(result, m_texts.couldNotSaveAssignmentsMessage());
                    answer(false);
                    return;
                }
                // Only assignments already held in the scope for this template and tenant are
                // refreshed; with none there, the save still reports success.
                if (auto* assignments = m_scope.existing(templateRootFolderAssignmentsProvider,
                                                         TemplateKey{templateDocumentId, tenantId}))
                    assignments->refresh();
                m_notices.message(m_texts.assignmentsSavedMessage());
                answer(true);
            });
}

// --- providers -----------------------------------------------------------

const Provider<DocumentTemplateActions> documentTemplateActionsProvider{
    QStringLiteral("documentTemplateActionsProvider"),
    [](AppScope& scope) { return std::make_unique<DocumentTemplateActions>(scope); }};

} // namespace orv
