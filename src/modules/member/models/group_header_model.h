#pragma once

#include <optional>

#include <QString>

namespace orv {

// A group of households or persons.
struct GroupHeaderModel {
    int id = 0;
    QString name; // the default name, German and wherever no translation applies
    bool isHousehold = false;
    bool isRuleBased = false;
    std::optional<QString> nameFr{};
    std::optional<QString> nameIt{};
    std::optional<QString> nameEn{};
    std::optional<int> groupFolderId{}; // absent directly under its root

    friend bool operator==(const GroupHeaderModel&, const GroupHeaderModel&) = default;
};

} // namespace orv
