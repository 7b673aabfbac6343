#include "modules/member/presentation/main/family_fields_widget.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "modules/member/helpers/person_field_generator.h"
#include "modules/member/widgets/field_grid_builder.h"

namespace orv {

FamilyFieldsWidget::FamilyFieldsWidget(QWidget* parent)
    : QWidget(parent), m_grid(new FieldGridBuilder(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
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
    m_grid->setFields(household,
                      FieldValues::valueMap(PersonFieldGenerator::householdValuesOf(datas, householdKey)),
                      txtMap, minColumnWidth);
    fitHeight();
}

bool FamilyFieldsWidget::eventFilter(QObject* watched, QEvent* event) {
    // The grid lays its rows out again when its view changes width; its
    // own filter runs after this one, so the height is taken afterwards.
    if (watched == m_grid->scrollArea()->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &FamilyFieldsWidget::fitHeight, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void FamilyFieldsWidget::fitHeight() {
    QWidget* cells = m_grid->grid();
    if (!cells)
        return;
    const int h = cells->height() + m_grid->scrollArea()->horizontalScrollBar()->sizeHint().height();
    if (h != height())
        setFixedHeight(h);
}

} // namespace orv
