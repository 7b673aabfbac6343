#pragma once

#include <chrono>

#include <QString>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/document/state/document_providers.h"

namespace orv {

class DocumentRepository;

// How long the preview link waits before it asks the server.
struct DocumentPreviewTiming {
    static constexpr std::chrono::milliseconds defaultDelay{250};
    std::chrono::milliseconds delay = defaultDelay;
};

// The preview link of one document. It waits first, so a selection that
// moves on quickly asks the server nothing: the holder goes with its last
// watcher, and a holder that goes before its answer ends with "Preview
// request cancelled". It asks again when the scope makes a new repository.
class DocumentPreviewUrl : public Notifier<AsyncValue<QString>>, public RebuildsWhenFailed {
public:
    static const QString cancelledText;

    DocumentPreviewUrl(AppScope& scope, DocumentKey key, std::chrono::milliseconds delay);
    ~DocumentPreviewUrl() override;

    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }

    const DocumentKey& key() const { return m_key; }

private:
    void start();
    void ask();

    AppScope& m_scope;
    DocumentKey m_key;
    QTimer m_delay;
    Watch<DocumentRepository> m_repository;
    // Whether the link came, or is coming, from a repository: only then does
    // a new one make it ask again.
    bool m_asked = false;
    int m_generation = 0;
};

// The wait of the preview links; a test or tool may override it.
extern const Provider<DocumentPreviewTiming> documentPreviewTimingProvider;
// By document and tenant. Watch it: a plain read would keep it, and its
// cancellation, for the session.
extern const Family<DocumentPreviewUrl, DocumentKey> documentPreviewUrlProvider;

} // namespace orv
