#include "modules/member/presentation/main/tabs/person_data_tab.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/member/helpers/person_field_generator.h"
#include "modules/member/presentation/main/member_page_texts.h"
#include "modules/member/presentation/main/person_fields_widget.h"
#include "modules/member/providers/members_main_notifier.h"
#include "modules/member/widgets/persons_list_widget.h"

namespace orv {

PersonFieldsWrapper::PersonFieldsWrapper(QWidget* parent) : QWidget(parent) {
    m_stack = new PageLoadStack(this);
}

void PersonFieldsWrapper::showState(const AsyncValue<MembersMainState>& state) {
    if (!m_stack->settle(state))
        return;
    const MembersMainState& s = state.value();
    const int person = s.selectedHouseholdMember.keyIdBw;
    const QString name = QStringLiteral("person_%1").arg(person);
    QList<ResolvedViewFieldModel> cells;
    for (const ResolvedViewFieldModel& c : s.resolvedViewFields) {
        if (!c.viewField.isHh)
            cells.append(c);
    }
    const QList<DataModel> values = PersonFieldGenerator::valuesOf(s.family.datas, person);
    if (m_fields) {
        // The cells stay; building them anew for every person chosen would
        // cost nearly as much as opening the page.
        m_fields->showPerson(cells, values, s.txtMap, m_shownName != name);
    } else {
        m_fields = new PersonFieldsWidget(cells, values, s.txtMap, this);
        m_stack->addWidget(m_fields);
    }
    m_fields->setObjectName(name);
    m_shownName = name;
    m_stack->setCurrentWidget(m_fields);
}

PersonDataTab::PersonDataTab(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* listScroll = new QScrollArea(this);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setFixedWidth(listWidth);
    m_list = new PersonsListWidget;
    listScroll->setWidget(m_list);
    m_list->setOnSelect([this](const HouseholdMemberModel& member) {
        if (m_notifier)
            m_notifier->selectPersonInFamily(member);
    });
    row->addWidget(listScroll);

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    bindUi(divider, [divider] {
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, toQColor(BuildContextX::colors(divider).outlineVariant));
        divider->setPalette(pal);
    });
    row->addWidget(divider);

    m_wrapper = new PersonFieldsWrapper(this);
    row->addWidget(m_wrapper, 1);
}

void PersonDataTab::bind(MembersMainNotifier* notifier) {
    m_notifier = notifier;
}

void PersonDataTab::showState(const AsyncValue<MembersMainState>& state) {
    if (state.hasValue()) {
        const MembersMainState& s = state.value();
        m_list->setPersons(s.family.members, s.family.datas, s.genders, s.hhbwStates,
                           s.selectedHouseholdMember.keyIdBw);
    }
    m_wrapper->showState(state);
}

} // namespace orv
