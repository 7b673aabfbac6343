#pragma once

#include <QWidget>

#include "modules/member/state/members_main_state.h"

namespace orv {

class FieldGridBuilder;

// The person part of the form: the cells that are not household cells,
// filled with one person's values, on a grid whose columns are at least
// 220 px wide. Another person is shown in the same cells, from the top.
class PersonFieldsWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr double minColumnWidth = 220;

    PersonFieldsWidget(const QList<ResolvedViewFieldModel>& personCells, const QList<DataModel>& personValues,
                       const TxtMap& txtMap, QWidget* parent = nullptr);

    // Shows another person's values (or the same person's new ones); the
    // grid goes back to the top when the person is another one.
    void showPerson(const QList<ResolvedViewFieldModel>& personCells, const QList<DataModel>& personValues,
                    const TxtMap& txtMap, bool anotherPerson);

    FieldGridBuilder* grid() const { return m_grid; }

private:
    FieldGridBuilder* m_grid = nullptr;
};

} // namespace orv
