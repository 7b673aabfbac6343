/*
 * Puts one person's values on a field grid that is created once and then refilled: both the
 * constructor and showPerson turn the value list into a map and pass it on with the same minimum
 * column width.
 */
#include "modules/member/presentation/fields/person_fields_widget.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "modules/member/presentation/fields/field_grid_builder.h"

namespace orv {

PersonFieldsWidget::PersonFieldsWidget(const QList<ResolvedViewFieldModel>& personCells,
                                       const QList<DataModel>& personValues, const TxtMap& txtMap,
                                       QWidget* parent)
    : QWidget(parent), m_grid(new FieldGridBuilder(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_grid);
    m_grid->setFields(personCells, FieldValues::valueMap(personValues), txtMap, minColumnWidth);
}

void PersonFieldsWidget::showPerson(const QList<ResolvedViewFieldModel>& personCells,
                                    const QList<DataModel>& personValues, const TxtMap& txtMap,
                                    bool anotherPerson) {
    m_grid->setFields(personCells, FieldValues::valueMap(personValues), txtMap, minColumnWidth);
    // Only another person moves both scroll bars to the start; new values for the same person
    // leave the reader's position alone here.
    if (anotherPerson) {
        m_grid->scrollArea()->horizontalScrollBar()->setValue(0);
        m_grid->scrollArea()->verticalScrollBar()->setValue(0);
    }
}

} // namespace orv
