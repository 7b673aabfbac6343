#include "features/search/models/result_model.h"

namespace orv {

QString searchResultTypeName(SearchResultType type) {
    switch (type) {
    case SearchResultType::normal:
        break;
    }
    return QStringLiteral("normal");
}

ResultPersonModel::ResultPersonModel(PersonSummaryModel model, QString key, QString id, QString name,
                                     QString subtitle)
    : ResultModel(std::move(key), std::move(id), std::move(name), std::move(subtitle),
                  SearchCategory::persons, SearchResultType::normal),
      m_model(std::move(model)) {}

std::shared_ptr<const ResultPersonModel> ResultPersonModel::fromModel(const PersonSummaryModel& model) {
    const QString id = QString::number(model.id);
    const QString subtitle =
        model.birthDate ? model.birthDate->toString(QStringLiteral("dd.MM.yyyy")) : QString();
    return std::shared_ptr<const ResultPersonModel>(new ResultPersonModel(
        model, QStringLiteral("persons:") + id, id, model.firstName + u' ' + model.lastName, subtitle));
}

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
    return std::shared_ptr<const ResultDocumentModel>(
        new ResultDocumentModel(model, searchResultTypeName(type) + QStringLiteral(":documents:") + id, id,
                                name, model.description, type));
}

ResultAppointmentModel::ResultAppointmentModel(AppointmentSummaryModel model, QString key, QString id,
                                               QString name)
    : ResultModel(std::move(key), std::move(id), std::move(name), std::nullopt, SearchCategory::events,
                  SearchResultType::normal),
      m_model(std::move(model)) {}

std::shared_ptr<const ResultAppointmentModel>
ResultAppointmentModel::fromModel(const AppointmentSummaryModel& model) {
    const QString id = QString::number(model.appointmentId);
    return std::shared_ptr<const ResultAppointmentModel>(
        new ResultAppointmentModel(model, QStringLiteral("events:") + id, id, model.title));
}

} // namespace orv
