#pragma once

#include <QString>

#include "core/core_data/tenant_list_notifier.h"
#include "core/models/field_conf_search_model.h"
#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "core/models/view_field_model.h"
#include "core/scope/provider.h"

namespace orv {

using TxtsNotifier = TenantListNotifier<TxtModel>;
using FieldsNotifier = TenantListNotifier<FieldModel>;
using ViewFieldsNotifier = TenantListNotifier<ViewFieldModel>;
using FieldConfSearchNotifier = TenantListNotifier<FieldConfSearchModel>;

// A selection list is one tenant's list of one kind ("bw_geschlecht").
struct TxtsKey {
    int tenantId = 0;
    QString txtArt;

    friend bool operator<(const TxtsKey& a, const TxtsKey& b) {
        if (a.tenantId != b.tenantId)
            return a.tenantId < b.tenantId;
        return a.txtArt < b.txtArt;
    }
};

// The tenant's shared lists, each loaded from coreRepositoryProvider on
// first read and kept until sign-out. Readers pass the active tenant; after
// a switch they read the new tenant's holders.
extern const Family<TxtsNotifier, TxtsKey> txtsProvider;
extern const Family<FieldsNotifier, int> fieldsProvider;
extern const Family<ViewFieldsNotifier, int> viewFieldsProvider;
// The search module refreshes it after it saved the user's choice.
extern const Family<FieldConfSearchNotifier, int> fieldConfSearchProvider;

} // namespace orv
