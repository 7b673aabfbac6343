#pragma once

#include <memory>

#include "features/search/models/person_summary_model.h"
#include "features/search/models/result_model.h"

namespace orv {

// A person as a hit of the search and an entry of the members' result list.
// Here, not in the members module, because the person search reads it too.
class ResultPersonModel : public ResultModel {
public:
    // "persons:<id>"; first and last name with one blank between, always;
    // the birth date as dd.MM.yyyy or empty.
    static std::shared_ptr<const ResultPersonModel> fromModel(const PersonSummaryModel& model);
    const PersonSummaryModel& model() const { return m_model; }

    // The person tile: the name and the birth date in the language's short
    // numeric form (no text without a valid date).
    ResultTileContent tileContent(const AppLocalizations& l10n) const override;
    bool showsSameAs(const ResultModel& other) const override;
    // The person's page, with the tenant and the name in its query.
    ResultOpenTarget openTarget(int tenantId) const override;

private:
    ResultPersonModel(PersonSummaryModel model, QString key, QString id, QString name, QString subtitle);
    PersonSummaryModel m_model;
};

} // namespace orv
