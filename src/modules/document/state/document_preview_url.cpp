/*
 * Fetches the preview link of one document after a delay and holds it as loading, data or error.
 * start() opens a round, the timer passes it to ask(), and the repository's answer closes it.
 * m_generation ties an answer to its round: start() and the destructor raise it, so a late answer
 * no longer matches.
 */
#include "modules/document/state/document_preview_url.h"

#include "modules/document/data/document_repository.h"
#include "modules/document/state/document_load.h"

namespace orv {

const QString DocumentPreviewUrl::cancelledText = QStringLiteral("Preview request cancelled");

DocumentPreviewUrl::DocumentPreviewUrl(AppScope& scope, DocumentKey key, std::chrono::milliseconds delay)
    : m_scope(scope), m_key(key) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(delay);
    connect(&m_delay, &QTimer::timeout, this, &DocumentPreviewUrl::ask);
    // A repository made after the one this link came from (the old one is
    // gone, so its handle is empty) asks again.
    connect(&scope, &AppScope::created, this, [this](const QString& name) {
        // While the delay still runs, m_asked is false and no restart is needed, since ask() will
        // fetch the repository itself.
        if (name == documentRepositoryProvider.name() && m_asked && !m_repository)
            start();
    });
    start();
}

DocumentPreviewUrl::~DocumentPreviewUrl() {
    m_delay.stop();
    ++m_generation; // an answer still on its way is dropped
    if (state().isLoading())
        setState(AsyncValue<QString>::error(cancelledText));
}

void DocumentPreviewUrl::rebuildIfFailed() {
    if (state().hasError())
        start();
}

// Starting a running timer begins its wait anew, so several starts within one delay lead to a
// single request.
void DocumentPreviewUrl::start() {
    ++m_generation;
    m_asked = false;
    m_repository.reset();
    setState(AsyncValue<QString>::reloading(state()));
    m_delay.start();
}

void DocumentPreviewUrl::ask() {
    // m_asked is set after watch(): should watch() itself make the repository, the created signal
    // finds it false and starts no second round.
    m_repository = m_scope.watch(documentRepositoryProvider);
    m_asked = true;
    const int generation = m_generation;
    m_repository->getPreviewUrl(
        m_key.tenantId, m_key.documentId, this, [this, generation](RepoResult<QString> result) {
            // The first round carries 1; a restart makes the member 2, so the answer to round 1 is
            // dropped.
            if (generation != m_generation)
                return;
            const Result<QString> url = loadedOrFailure(
                std::move(result), QStringLiteral("Preview-URL konnte nicht geladen werden."));
            setState(url ? AsyncValue<QString>::data(url.value())
                         : AsyncValue<QString>::error(url.failure()));
        });
}

const Provider<DocumentPreviewTiming> documentPreviewTimingProvider{
    QStringLiteral("documentPreviewTimingProvider"),
    [](AppScope&) { return std::make_unique<DocumentPreviewTiming>(); }};

const Family<DocumentPreviewUrl, DocumentKey> documentPreviewUrlProvider{
    QStringLiteral("documentPreviewUrlProvider"), [](AppScope& scope, const DocumentKey& key) {
        return std::make_unique<DocumentPreviewUrl>(scope, key,
                                                    scope.read(documentPreviewTimingProvider).delay);
    }};

} // namespace orv
