#include "modules/member/presentation/fields/family_fields_widget.h"

#include <QBoxLayout>

#include "modules/member/presentation/fields/field_grid_builder.h"
#include "modules/member/presentation/fields/field_section_builder.h"
#include "modules/member/services/person_field_generator.h"

namespace orv {

FamilyFieldsWidget::FamilyFieldsWidget(QWidget* parent, Arrangement arrangement) : QWidget(parent) {
    if (arrangement == Arrangement::sections) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(8, 8, 8, 8);
        m_sections = new FieldSectionBuilder(this);
        box->addWidget(m_sections);
        return;
    }
    // As high as the grid's rows at the width the layout offers, answered
    // before the first show: a height fixed after a layout pass would come
    // from whatever width the grid had then and settle a round later.
    // Without a layout of its own, so that the parent's layout asks this
    // widget's heightForWidth.
    m_grid = new FieldGridBuilder(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_grid, &FieldGridBuilder::laidOut, this, &FamilyFieldsWidget::followRows);
}

bool FamilyFieldsWidget::hasHeightForWidth() const {
    return m_grid != nullptr;
}

int FamilyFieldsWidget::heightForWidth(int width) const {
    return m_grid ? m_grid->contentHeightFor(width) : QWidget::heightForWidth(width);
}

QSize FamilyFieldsWidget::sizeHint() const {
    if (!m_grid)
        return QWidget::sizeHint();
    const int width = m_grid->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize FamilyFieldsWidget::minimumSizeHint() const {
    return m_grid ? QSize(m_grid->minimumSizeHint().width(), 0) : QWidget::minimumSizeHint();
}

void FamilyFieldsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_grid)
        m_grid->setGeometry(rect());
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
}

void FamilyFieldsWidget::followRows() {
    // Rows laid out at this width to another height than this widget has:
    // other cells or values, or another language; the layout asks again.
    if (QWidget* cells = m_grid->grid(); cells && cells->height() != height())
        updateGeometry();
}

} // namespace orv
