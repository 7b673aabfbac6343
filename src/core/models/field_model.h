#pragma once

#include <QString>

namespace orv {

// A data field of the tenant.
struct FieldModel {
    int id = 0;
    QString fieldSys;
    QString fieldLabel;
    QString fieldTypeName;
    QString fieldModulSysname;
    QString fieldSearchkeyLabel;
    bool fieldSearchable = false;

    friend bool operator==(const FieldModel&, const FieldModel&) = default;
};

} // namespace orv
