#pragma once

#include <optional>

#include <QString>

namespace orv {

// A folder of groups.
struct GroupFolderModel {
    int id = 0;
    QString name;
    bool isHh = false;             // under the household groups
    std::optional<int> parentId{}; // absent directly under its root

    friend bool operator==(const GroupFolderModel&, const GroupFolderModel&) = default;
};

} // namespace orv
