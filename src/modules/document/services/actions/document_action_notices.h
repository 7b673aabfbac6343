#pragma once

#include <QString>

#include "core/grpc/repo_result.h"

namespace orv {

class AppScope;

// What every document action does after the server or the store answered:
// a notice on the message bus and a reload of the lists that show the
// change.
class DocumentActionNotices {
public:
    explicit DocumentActionNotices(AppScope& scope) : m_scope(scope) {}

    void error(const QString& text) const;
    void message(const QString& text) const;
    // Shows the server's message of a failed answer, else the fallback.
    template <class T> void showFailure(const RepoResult<T>& result, const QString& fallback) const {
        const QString text = result.message().value_or(QString());
        error(text.isEmpty() ? fallback : text);
    }
    // Reloads the list that shows the folder's documents or templates.
    void invalidateDocumentView(int folderId, bool isTemplate, int tenantId) const;
    void invalidateSyncStatus(int tenantId) const;

private:
    AppScope& m_scope;
};

} // namespace orv
