/*
 * Picks the household cells out of a cell list, pairs them with the household's values and hands
 * both to a section builder or to a grid. The constructor creates one of the two, and setFields
 * tells the forms apart by whether the section builder exists. The grid form also fixes its own
 * height to that of the grid's cells.
 */
#include "modules/member/presentation/main/family_fields_widget.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>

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
        // Leaves before the fixed size policy and the event filter are set, as only the grid form
        // manages its own height.
        return;
    }
    m_grid = new FieldGridBuilder(this);
    box->addWidget(m_grid);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_grid->scrollArea()->viewport()->installEventFilter(this);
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

bool FamilyFieldsWidget::eventFilter(QObject* watched, QEvent* event) {
    // The grid lays its rows out again when its view changes width; its
    // own filter runs after this one, so the height is taken afterwards.
    if (m_grid && watched == m_grid->scrollArea()->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &FamilyFieldsWidget::fitHeight, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void FamilyFieldsWidget::fitHeight() {
    if (!m_grid)
        return;
    QWidget* cells = m_grid->grid();
    if (!cells)
        return;
    const int h = cells->height();
    // Set only on a real difference, since a new fixed height can resize the viewport and so queue
    // this method again.
    if (h != height())
        setFixedHeight(h);
}

} // namespace orv
