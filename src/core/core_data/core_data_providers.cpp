/*
 * Defines the keyed providers for a tenant's shared lists. Each one makes a TenantListNotifier
 * whose loader calls a CoreRepository query for the key's tenant and hands the result to the
 * notifier's callback. Three differ only in model, query and failure text and share tenantList();
 * the text lists need a second key part and build theirs directly.
 */
#include "core/core_data/core_data_providers.h"

#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

// The shape a query must have to go through tenantList(): tenant, context object, callback. A
// query with a further argument doesn't fit.
template <class T>
using TenantListQuery = void (CoreRepository::*)(int, QObject*, Callback<RepoResult<QList<T>>>);

template <class T>
std::unique_ptr<TenantListNotifier<T>> tenantList(AppScope& scope, int tenantId, TenantListQuery<T> query,
                                                  const QString& fallbackFailure) {
    // The loader keeps this reference and uses it again on every reload, so the repository must
    // live as long as the notifier can load.
    CoreRepository& repository = scope.read(coreRepositoryProvider);
    return std::make_unique<TenantListNotifier<T>>(
        tenantId,
        [&repository, tenantId, query](QObject* context, Callback<RepoResult<QList<T>>> done) {
            (repository.*query)(tenantId, context, std::move(done));
        },
        fallbackFailure);
}

} // namespace

const Family<TxtsNotifier, TxtsKey> txtsProvider{
    QStringLiteral("txtsProvider"), [](AppScope& scope, const TxtsKey& key) {
        // The key is copied into the loader below, since the loader runs after this function's
        // reference to it may be gone; the repository is held by reference.
        CoreRepository& repository = scope.read(coreRepositoryProvider);
        return std::make_unique<TxtsNotifier>(
            key.tenantId,
            [&repository, key](QObject* context, Callback<RepoResult<QList<TxtModel>>> done) {
                repository.queryTxt(key.tenantId, key.txtArt, context, std::move(done));
            },
            QStringLiteral("Texte konnten nicht geladen werden"));
    }};

const Family<FieldsNotifier, int> fieldsProvider{
    QStringLiteral("fieldsProvider"), [](AppScope& scope, const int& tenantId) {
        // The model type is named explicitly, and it has to match the list type of the query
        // passed with it.
        return tenantList<FieldModel>(scope, tenantId, &CoreRepository::queryStreamFields,
                                      QStringLiteral("Felder konnten nicht geladen werden"));
    }};

const Family<ViewFieldsNotifier, int> viewFieldsProvider{
    QStringLiteral("viewFieldsProvider"), [](AppScope& scope, const int& tenantId) {
        return tenantList<ViewFieldModel>(scope, tenantId, &CoreRepository::queryStreamViewFields,
                                          QStringLiteral("ViewFields konnten nicht geladen werden"));
    }};

const Family<FieldConfSearchNotifier, int> fieldConfSearchProvider{
    QStringLiteral("fieldConfSearchProvider"), [](AppScope& scope, const int& tenantId) {
        return tenantList<FieldConfSearchModel>(
            scope, tenantId, &CoreRepository::queryStreamFieldConfSearch,
            QStringLiteral("FieldConfSearch konnte nicht geladen werden"));
    }};

} // namespace orv
