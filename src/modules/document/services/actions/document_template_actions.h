#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/services/actions/document_action_notices.h"
#include "modules/document/services/actions/document_action_texts.h"

namespace orv {

class AppScope;

// What the server does with templates beyond the common document
// operations. Each reports its outcome on the message bus and answers done
// once its notice is shown, while the caller's context lives.
class DocumentTemplateActions : public QObject {
    Q_OBJECT

public:
    explicit DocumentTemplateActions(AppScope& scope, QObject* parent = nullptr);

    // A new document in the target folder made by the server from the
    // template; the name is validated first and an invalid one sends
    // nothing. true once the server created it.
    void createDocumentFromTemplate(const QString& documentName, int targetFolderId, int templateDocumentId,
                                    int tenantId, QObject* context, Callback<bool> done);
    // The root folders the template is offered in besides its own, as a
    // whole: those left out are unlinked. true once saved.
    void saveRootFolderAssignments(const QList<int>& rootFolderIds, int templateDocumentId, int tenantId,
                                   QObject* context, Callback<bool> done);

private:
    AppScope& m_scope;
    DocumentActionTexts m_texts;
    DocumentActionNotices m_notices;
};

extern const Provider<DocumentTemplateActions> documentTemplateActionsProvider;

} // namespace orv
