#pragma once

#include <QWidget>

#include "modules/member/providers/members_main_state.h"

namespace orv {

class FieldGridBuilder;

// The household part of the form: the cells marked as household cells,
// filled with the household's own values (household values of the
// household key; person values never show here), on a grid whose columns
// are at least 320 px wide. As high as its rows.
class FamilyFieldsWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr double minColumnWidth = 320;

    explicit FamilyFieldsWidget(QWidget* parent = nullptr);

    void setFields(const QList<DataModel>& datas, int householdKey,
                   const QList<ResolvedViewFieldModel>& cells, const TxtMap& txtMap);

    FieldGridBuilder* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    FieldGridBuilder* m_grid = nullptr;
};

} // namespace orv
