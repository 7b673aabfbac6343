/*
 * Turns an appointment into a search hit: fromModel builds the key and the id text from the
 * appointment's number, and the tile, the comparison and the open target are answered from the
 * stored copy. The period is formatted when the tile is asked for, so it follows the language
 * passed in then.
 */
#include "modules/event/models/result_appointment_model.h"

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"
#include "modules/event/event_routes.h"

namespace orv {

namespace {

QString periodText(const AppointmentSummaryModel& appointment, const AppLocalizations& l10n) {
    // Without a valid start the period is empty, even if an end is set.
    if (!appointment.start.isValid())
        return {};
    const QLocale locale = l10n.locale();
    const QString start =
        locale.toString(AppTime::inAppZone(appointment.start), QStringLiteral("d. MMM HH:mm"));
    // The end is optional and may also be set but invalid; both cases leave just the start.
    if (!appointment.end || !appointment.end->isValid())
        return start;
    return start + QStringLiteral(" – ") +
           locale.toString(AppTime::inAppZone(*appointment.end), QStringLiteral("HH:mm"));
}

} // namespace

ResultAppointmentModel::ResultAppointmentModel(AppointmentSummaryModel model, QString key, QString id,
                                               QString name)
    : ResultModel(std::move(key), std::move(id), std::move(name), std::nullopt, SearchCategory::events,
                  SearchResultType::normal),
      m_model(std::move(model)) {}

std::shared_ptr<const ResultAppointmentModel>
ResultAppointmentModel::fromModel(const AppointmentSummaryModel& model) {
    // The id serves twice: appointment 42 gets the id "42" and the key "events:42".
    const QString id = QString::number(model.appointmentId);
    // The constructor is private, so std::make_shared could not reach it; hence the plain new.
    return std::shared_ptr<const ResultAppointmentModel>(
        new ResultAppointmentModel(model, QStringLiteral("events:") + id, id, model.title));
}

ResultTileContent ResultAppointmentModel::tileContent(const AppLocalizations& l10n) const {
    return {.kind = ResultTileContent::Kind::appointment,
            .title = name(),
            .subtitle = periodText(m_model, l10n),
            .fileType = {}};
}

bool ResultAppointmentModel::showsSameAs(const ResultModel& other) const {
    // A hit of another type gives a null cast and so counts as different.
    const auto* appointment = dynamic_cast<const ResultAppointmentModel*>(&other);
    return appointment && appointment->m_model == m_model;
}

ResultOpenTarget ResultAppointmentModel::openTarget(int) const {
    // The route carries no id, so the hit opens the calendar as a whole.
    return {.kind = ResultOpenTarget::Kind::location,
            .route = eventsPath(),
            .params = {},
            .query = {},
            .extra = {}};
}

} // namespace orv
