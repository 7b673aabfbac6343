#pragma once

#include "features/search/data/search_source.h"

namespace orv {

class AppScope;
class DocumentRepository;
class GrpcGatewayService;

// The documents of the global search. The server's candidates are sorted
// out against the folder tree, so that only what the user may read in the
// searched tenant is listed (see judgeDocumentPage).
class DocumentSearchSource : public SearchSource {
public:
    DocumentSearchSource(GrpcGatewayService& gateway, DocumentRepository& documents);

    // Pages of candidates until request.limit readable hits (20 when the
    // limit is below 1): per page one read of the candidates and one of
    // their link targets, the folder tree read once, each document listed
    // once.
    void search(const SearchSourceRequest& request, QObject* context, Callback<SearchHits> done) override;
    // The recent documents are listed unchecked: no folders, no reads.
    void history(int tenantId, int userId, const QString& failureHint, QObject* context,
                 Callback<SearchHits> done) override;

    // Candidates come in pages of this size, and at most this many pages
    // are read.
    static constexpr int kDocumentPageSize = 100;
    static constexpr int kMaxDocumentPages = 100;

private:
    GrpcGatewayService& m_gateway;
    DocumentRepository& m_documents;
};

// Registers the documents' source with the search of the scope.
void addDocumentSearchSource(AppScope& scope);

} // namespace orv
