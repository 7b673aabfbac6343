#include "modules/member/presentation/fields/family_fields_widget.h"

#include <QBoxLayout>

#include "modules/member/presentation/fields/field_grid_builder.h"
#include "modules/member/presentation/fields/field_section_builder.h"
#include "modules/member/services/person_field_generator.h"

namespace orv {

FamilyFieldsWidget::FamilyFieldsWidget(QWidget* parent, Arrangement arrangement) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (arrangement == Arrangement::sections) {
        box->setContentsMargins(8, 8, 8, 8);
        m_sections = new FieldSectionBuilder(this);
        box->addWidget(m_sections);
        return;
    }
    m_grid = new FieldGridBuilder(this);
    box->addWidget(m_grid);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // As high as the rows the grid has just laid out, which change with its
    // width; later, so that a height set here never lands inside the grid's
    // own layout pass.
    connect(m_grid, &FieldGridBuilder::laidOut, this, &FamilyFieldsWidget::fitHeight, Qt::QueuedConnection);
}

void FamilyFieldsWidget::setFields(const QList<DataModel>& datas, int householdKey,
                                   const QList<ResolvedViewFieldModel>& cells, const TxtMap& txtMap) {
    QList<ResolvedViewFieldModel> household;
    for (const ResolvedViewFieldModel& c : cells) {
        if (c.viewField.isHh)
            household.append(c);
    }
    const FieldValueMap values =
        FieldValues::valueMap(PersonFieldGenerator::householdValuesOf(datas, householdKey));
    if (m_sections) {
        m_sections->setFields(household, values, txtMap);
        return;
    }
    m_grid->setFields(household, values, txtMap, minColumnWidth);
    fitHeight();
}

void FamilyFieldsWidget::fitHeight() {
    if (!m_grid)
        return;
    QWidget* cells = m_grid->grid();
    if (!cells)
        return;
    const int h = cells->height();
    if (h != height())
        setFixedHeight(h);
}

} // namespace orv
