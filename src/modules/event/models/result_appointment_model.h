#pragma once

#include <memory>

#include "features/search/models/result_model.h"
#include "modules/event/models/appointment_summary_model.h"

namespace orv {

// An appointment as a hit of the search.
class ResultAppointmentModel : public ResultModel {
public:
    // "events:<id>"; the tile formats the period itself, so no subtitle.
    static std::shared_ptr<const ResultAppointmentModel> fromModel(const AppointmentSummaryModel& model);
    const AppointmentSummaryModel& model() const { return m_model; }

    // The appointment tile: the title and the period, "7. Mai 14:00 – 15:30"
    // in the application zone with the language's month abbreviations; an
    // appointment without an end shows only its start.
    ResultTileContent tileContent(const AppLocalizations& l10n) const override;
    bool showsSameAs(const ResultModel& other) const override;
    // The module has no page of one appointment: its calendar.
    ResultOpenTarget openTarget(int tenantId) const override;

private:
    ResultAppointmentModel(AppointmentSummaryModel model, QString key, QString id, QString name);
    AppointmentSummaryModel m_model;
};

} // namespace orv
