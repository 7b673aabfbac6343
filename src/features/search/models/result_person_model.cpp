/*
 * Makes a person record into a search hit and answers what its tile shows and which page it opens.
 * fromModel() derives the base class's key, id, name and subtitle once; the full record is kept
 * beside them, because the tile formats the birth date anew for the language given.
 */
#include "features/search/models/result_person_model.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/time/app_date.h"

namespace orv {

ResultPersonModel::ResultPersonModel(PersonSummaryModel model, QString key, QString id, QString name,
                                     QString subtitle)
    : ResultModel(std::move(key), std::move(id), std::move(name), std::move(subtitle),
                  SearchCategory::persons, SearchResultType::normal),
      m_model(std::move(model)) {}

std::shared_ptr<const ResultPersonModel> ResultPersonModel::fromModel(const PersonSummaryModel& model) {
    const QString id = QString::number(model.id);
    // A fixed format, independent of language and without conversion to the application zone;
    // tileContent() does not use this text. An invalid date gives an empty string, as an absent
    // one does.
    const QString subtitle =
        model.birthDate ? model.birthDate->toString(QStringLiteral("dd.MM.yyyy")) : QString();
    // The constructor is private, so std::make_shared could not reach it. Person 7 gets the key
    // "persons:7" and the id "7".
    return std::shared_ptr<const ResultPersonModel>(new ResultPersonModel(
        model, QStringLiteral("persons:") + id, id, model.firstName + u' ' + model.lastName, subtitle));
}

ResultTileContent ResultPersonModel::tileContent(const AppLocalizations& l10n) const {
    QString birthDate;
    // The day in the application zone, written as the dashboard's cards
    // write their dates.
    if (m_model.birthDate && m_model.birthDate->isValid())
        birthDate =
            formatDateSkeleton(AppDate::calendarDate(*m_model.birthDate), DateSkeleton::yMd, l10n.locale());
    return {.kind = ResultTileContent::Kind::person, .title = name(), .subtitle = birthDate, .fileType = {}};
}

bool ResultPersonModel::showsSameAs(const ResultModel& other) const {
    const auto* person = dynamic_cast<const ResultPersonModel*>(&other);
    // Compares the whole record, since the tile's date comes from the record and not from the base
    // subtitle.
    return person && person->m_model == m_model;
}

// The person's id fills the route's path parameter, while tenant and name travel as query values.
ResultOpenTarget ResultPersonModel::openTarget(int tenantId) const {
    return {
        .kind = ResultOpenTarget::Kind::namedRoute,
        .route = QStringLiteral("member_detail"),
        .params = {{QStringLiteral("id"), id()}},
        .query = {{QStringLiteral("tenantId"), QString::number(tenantId)}, {QStringLiteral("name"), name()}},
        .extra = {}};
}

} // namespace orv
