/*
 * Hands a household query on to the function set on the source and answers with a failure when
 * there is none.
 */
#include "features/person_search/data/person_household_source.h"

#include <memory>

namespace orv {

void PersonHouseholdSource::queryFamily(int tenantId, int personId, QObject* context,
                                        Callback<RepoResult<FamilyModel>> done) const {
    // An empty std::function is false here; calling it would throw std::bad_function_call.
    if (m_query) {
        m_query(tenantId, personId, context, std::move(done));
        return;
    }
    // No message of its own: the caller words a missing household.
    deliver(context, std::move(done), RepoResult<FamilyModel>::failureMessage(QString()));
}

const Provider<PersonHouseholdSource> personHouseholdSourceProvider{
    QStringLiteral("personHouseholdSourceProvider"),
    [](AppScope&) { return std::make_unique<PersonHouseholdSource>(); }};

} // namespace orv
