/*
 * Turns a document record into a search hit: fromModel fixes key, id, name and subtitle for the
 * base class, and the record itself is kept for the tile and the page it opens. The tile and the
 * comparison share one notion of kind, the extension or else the type, while opening relies on the
 * extension alone. A document with only a type therefore has a kind on its tile but opens no page.
 */
#include "modules/document/models/result_document_model.h"

#include "modules/document/document_routes.h"

namespace orv {

namespace {

QString kindOf(const DocumentModel& document) {
    // An extension that is present but blank gives an empty kind; the type is read only when there
    // is no extension at all.
    if (document.ext)
        return document.ext->trimmed();
    return document.type.value_or(QString()).trimmed();
}

QString titleOf(const QString& name, const QString& kind) {
    if (kind.isEmpty())
        return name;
    const QString suffix = u'.' + kind;
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return name;
    return name + suffix;
}

} // namespace

ResultDocumentModel::ResultDocumentModel(DocumentModel model, QString key, QString id, QString name,
                                         std::optional<QString> subtitle, SearchResultType type)
    : ResultModel(std::move(key), std::move(id), std::move(name), std::move(subtitle),
                  SearchCategory::documents, type),
      m_model(std::move(model)) {}

std::shared_ptr<const ResultDocumentModel> ResultDocumentModel::fromModel(const DocumentModel& model,
                                                                          SearchResultType type) {
    const QString id = QString::number(model.id);
    const QString name =
        model.name && !model.name->isEmpty() ? *model.name : QStringLiteral("Unbenanntes Dokument");
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<const ResultDocumentModel>(
        new ResultDocumentModel(model, searchResultTypeName(type) + QStringLiteral(":documents:") + id, id,
                                name, model.description, type));
}

ResultTileContent ResultDocumentModel::tileContent(const AppLocalizations&) const {
    const QString kind = kindOf(m_model);
    return {.kind = ResultTileContent::Kind::document,
            .title = titleOf(name(), kind),
            .subtitle = subtitle().value_or(QString()),
            .fileType = kind};
}

bool ResultDocumentModel::showsSameAs(const ResultModel& other) const {
    // A hit of another class yields null here and so counts as different.
    const auto* document = dynamic_cast<const ResultDocumentModel*>(&other);
    return document && kindOf(document->m_model) == kindOf(m_model);
}

ResultOpenTarget ResultDocumentModel::openTarget(int) const {
    const QString ext = m_model.ext.value_or(QString()).trimmed();
    if (ext.isEmpty())
        return {.kind = ResultOpenTarget::Kind::unknownFileType,
                .route = {},
                .params = {},
                .query = {},
                .extra = {}};
    // The whole record travels along as extra, while the route's parameters carry only id and
    // extension as text.
    return {.kind = ResultOpenTarget::Kind::namedRoute,
            .route = QString::fromLatin1(kDocumentsDetailRoute),
            .params = {{QStringLiteral("id"), id()}, {QStringLiteral("ext"), ext}},
            .query = {},
            .extra = QVariant::fromValue(m_model)};
}

} // namespace orv
