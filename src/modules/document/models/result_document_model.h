#pragma once

#include <memory>

#include "features/search/models/result_model.h"
#include "modules/document/models/document_model.h"

namespace orv {

// A document as a hit of the search and an entry of the documents' result
// list.
class ResultDocumentModel : public ResultModel {
public:
    // "<type>:documents:<id>" with the record's own id (also for a link);
    // "Unbenanntes Dokument" for a document without a name.
    static std::shared_ptr<const ResultDocumentModel>
    fromModel(const DocumentModel& model, SearchResultType type = SearchResultType::normal);
    const DocumentModel& model() const { return m_model; }

    // The document tile: the name with ".kind" unless it already ends so
    // (letter case ignored), the description, and the kind the file-type
    // icon is chosen by: the extension, else the type, trimmed.
    ResultTileContent tileContent(const AppLocalizations& l10n) const override;
    bool showsSameAs(const ResultModel& other) const override;
    // The document's page by its extension, the record beside it; nothing
    // opens without an extension.
    ResultOpenTarget openTarget(int tenantId) const override;

private:
    ResultDocumentModel(DocumentModel model, QString key, QString id, QString name,
                        std::optional<QString> subtitle, SearchResultType type);
    DocumentModel m_model;
};

} // namespace orv
