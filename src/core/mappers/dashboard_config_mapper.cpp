/*
 * Converts the dashboard layout in both directions, the list functions calling the single-card
 * ones for each element. Card order is kept, and an empty list gives a message without cards and
 * the reverse.
 */
#include "core/mappers/dashboard_config_mapper.h"

namespace orv {

DashboardCardConfigModel
DashboardConfigMapper::mapDashboardCardConfig(const core::ProtoDashboardCardConfig& p) {
    // The values are passed by position, column before row, so their order must match the model's
    // members.
    return DashboardCardConfigModel{QString::fromStdString(p.card_key()), p.column_index(), p.row_index(),
                                    p.is_visible()};
}

QList<DashboardCardConfigModel>
DashboardConfigMapper::mapDashboardCardConfigs(const core::ProtoDashboardConfig& proto) {
    QList<DashboardCardConfigModel> cards;
    cards.reserve(proto.cards_size());
    for (const core::ProtoDashboardCardConfig& card : proto.cards())
        cards.append(mapDashboardCardConfig(card));
    return cards;
}

core::ProtoDashboardCardConfig
DashboardConfigMapper::mapProtoDashboardCardConfig(const DashboardCardConfigModel& m) {
    core::ProtoDashboardCardConfig p;
    p.set_card_key(m.cardKey.toStdString());
    p.set_column_index(m.column);
    p.set_row_index(m.row);
    p.set_is_visible(m.isVisible);
    return p;
}

core::ProtoDashboardConfig
DashboardConfigMapper::mapProtoDashboardConfig(const QList<DashboardCardConfigModel>& models) {
    core::ProtoDashboardConfig proto;
    // add_cards() appends an element owned by proto and returns a pointer to it, which the
    // assignment fills.
    for (const DashboardCardConfigModel& m : models)
        *proto.add_cards() = mapProtoDashboardCardConfig(m);
    return proto;
}

} // namespace orv
