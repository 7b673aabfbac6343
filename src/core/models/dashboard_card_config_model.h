#pragma once

#include <optional>

#include <QString>

namespace orv {

// The stored place of one dashboard card: column 0 is the left one, row
// counts from 0 within the column.
struct DashboardCardConfigModel {
    QString cardKey;
    int column = 0;
    int row = 0;
    bool isVisible = false;

    // The card key never changes.
    DashboardCardConfigModel copyWith(int newColumn, int newRow, std::optional<bool> visible = {}) const {
        return DashboardCardConfigModel{cardKey, newColumn, newRow, visible.value_or(isVisible)};
    }

    friend bool operator==(const DashboardCardConfigModel&, const DashboardCardConfigModel&) = default;
};

} // namespace orv
