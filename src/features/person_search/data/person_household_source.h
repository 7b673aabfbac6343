#pragma once

#include <functional>

#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "features/person_search/models/family_model.h"

namespace orv {

// Where the person search reads a person's household: the module that
// keeps the persons' register gives the query in its registration step.
// Without one every household is missing: the hits show no address and a
// choice fails.
class PersonHouseholdSource {
public:
    // done runs later, on the UI thread, while context lives.
    using Query = std::function<void(int tenantId, int personId, QObject* context,
                                     Callback<RepoResult<FamilyModel>> done)>;

    void set(Query query) { m_query = std::move(query); }

    void queryFamily(int tenantId, int personId, QObject* context,
                     Callback<RepoResult<FamilyModel>> done) const;

private:
    Query m_query;
};

extern const Provider<PersonHouseholdSource> personHouseholdSourceProvider;

} // namespace orv
