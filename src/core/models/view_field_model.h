#pragma once

#include <QString>

namespace orv {

// One cell of the person or household form layout. Its settings travel as
// a small XML fragment (see ViewFieldConfigParser).
struct ViewFieldModel {
    int id = 0;
    int fieldId = 0;
    int row = 0;
    int rowSpan = 0;
    int column = 0;
    int columnSpan = 0;
    bool isHh = false; // the household form rather than the person form
    QString viewfieldConf;

    friend bool operator==(const ViewFieldModel&, const ViewFieldModel&) = default;
};

} // namespace orv
