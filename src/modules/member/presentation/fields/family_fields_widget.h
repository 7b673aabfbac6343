#pragma once

#include <QWidget>

#include "modules/member/state/members_main_state.h"

namespace orv {

class FieldGridBuilder;
class FieldSectionBuilder;

// The household part of the form: the cells marked as household cells,
// filled with the household's own values (household values of the
// household key; person values never show here), on a grid whose columns
// are at least 320 px wide and as high as its rows (a layout short of that
// room gets less, and the grid scrolls), or on a narrow page stacked in
// sections.
class FamilyFieldsWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr double minColumnWidth = 320;

    enum class Arrangement { grid, sections };

    explicit FamilyFieldsWidget(QWidget* parent = nullptr, Arrangement arrangement = Arrangement::grid);

    void setFields(const QList<DataModel>& datas, int householdKey,
                   const QList<ResolvedViewFieldModel>& cells, const TxtMap& txtMap);

    // The one of the arrangement; the other is null.
    FieldGridBuilder* grid() const { return m_grid; }
    FieldSectionBuilder* sections() const { return m_sections; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followRows();

    FieldGridBuilder* m_grid = nullptr;
    FieldSectionBuilder* m_sections = nullptr;
};

} // namespace orv
