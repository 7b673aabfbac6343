#pragma once

#include <QList>

#include "core.pb.h"
#include "core/models/dashboard_card_config_model.h"

namespace orv {

// The stored dashboard layout between wire and model, card by card in
// order. Absent wire fields read as "", 0 and false.
class DashboardConfigMapper {
public:
    static DashboardCardConfigModel mapDashboardCardConfig(const core::ProtoDashboardCardConfig& proto);
    static QList<DashboardCardConfigModel> mapDashboardCardConfigs(const core::ProtoDashboardConfig& proto);
    static core::ProtoDashboardCardConfig mapProtoDashboardCardConfig(const DashboardCardConfigModel& model);
    static core::ProtoDashboardConfig mapProtoDashboardConfig(const QList<DashboardCardConfigModel>& models);
};

} // namespace orv
