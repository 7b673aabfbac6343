#pragma once

#include <optional>

#include <QString>

namespace orv {

// One entry of a tenant's selection list ("text") of some kind. Optional
// fields are absent when the server did not send them: an absent sort
// order is not the same as a sort order of 0.
struct TxtModel {
    int id = 0;
    int langId = 0;
    int ident = 0;
    std::optional<QString> txtName;
    std::optional<QString> txtSys; // system key of the entry
    std::optional<QString> txtShortTerm;
    std::optional<QString> txtArt; // the list's kind
    std::optional<QString> txtIcon;
    std::optional<int> txtSort;
    std::optional<int> txtCode;
    std::optional<int> txtTenantId;
    std::optional<QString> txtGui;
    std::optional<QString> txtPlz2;
    std::optional<bool> txtDel;

    friend bool operator==(const TxtModel&, const TxtModel&) = default;
};

} // namespace orv
