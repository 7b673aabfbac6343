/*
 * Lays out the first tab in two forms and feeds it from the page's state. The desktop form sets
 * the person list beside a PersonFieldsWrapper; the compact form sets it above the household
 * widget and leaves the wrapper null. showState passes data down to the list and the wrapper,
 * while a tap goes up through select to the notifier given to bind.
 */
#include "modules/member/presentation/main/tabs/person_data_tab.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "core/components/widgets/load_state_view.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/member/presentation/common/member_page_texts.h"
#include "modules/member/presentation/fields/family_fields_widget.h"
#include "modules/member/presentation/fields/person_fields_widget.h"
#include "modules/member/presentation/persons_list/persons_list_widget.h"
#include "modules/member/services/person_field_generator.h"
#include "modules/member/state/members_main_notifier.h"

namespace orv {

PersonFieldsWrapper::PersonFieldsWrapper(AppScope& scope, QWidget* parent) : QWidget(parent) {
    m_stack = new LoadStateView(scope, &MemberPageTexts::loadFailed, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
}

void PersonFieldsWrapper::showState(const AsyncValue<MembersMainState>& state) {
    // Without a value to show, the method ends here and the fields built earlier are kept for the
    // next one.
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
        m_stack->addPage(m_fields);
    }
    m_fields->setObjectName(name);
    // Updated only after the comparison above. Going from person_12 to person_15 counts as another
    // person and scrolls to the start; new values for person_12 do not.
    m_shownName = name;
    m_stack->showPage(m_fields);
}

PersonDataTab::PersonDataTab(AppScope& scope, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* listScroll = new QScrollArea(this);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setFixedWidth(listWidth);
    m_list = new PersonsListWidget;
    // The list is created without a parent; setWidget hands it to the scroll area, which then owns
    // it.
    listScroll->setWidget(m_list);
    m_list->setOnSelect([this](const HouseholdMemberModel& member) { select(member); });
    row->addWidget(listScroll);
    row->addWidget(divider(this, true));

    m_wrapper = new PersonFieldsWrapper(scope, this);
    row->addWidget(m_wrapper, 1);
}

PersonDataTab::PersonDataTab(QWidget* parent, FamilyFieldsWidget* household) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("personsStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(stripHeight);
    m_list = new PersonsListWidget(nullptr, PersonsListOrientation::horizontal);
    strip->setWidget(m_list);
    m_list->setOnSelect([this](const HouseholdMemberModel& member) { select(member); });
    column->addWidget(strip);
    column->addWidget(divider(this, false));

    auto* fields = new QScrollArea(this);
    fields->setObjectName(QStringLiteral("householdFields"));
    fields->setFrameShape(QFrame::NoFrame);
    fields->setWidgetResizable(true);
    fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ownership passes to the scroll area here, so the household widget is destroyed with this tab
    // and the caller keeps a plain pointer.
    fields->setWidget(household);
    column->addWidget(fields, 1);
}

QWidget* PersonDataTab::divider(QWidget* parent, bool vertical) {
    auto* line = new QWidget(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    // A plain child widget paints no background of its own; with this it fills itself with the
    // Window colour set below, which makes the line visible.
    line->setAutoFillBackground(true);
    bindUi(line, [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, toQColor(BuildContextX::colors(line).outlineVariant));
        line->setPalette(pal);
    });
    return line;
}

// Does nothing before bind or once the notifier is gone, as m_notifier is a QPointer. The list is
// not touched here; it gets the selected key through showState.
void PersonDataTab::select(const HouseholdMemberModel& member) {
    if (m_notifier)
        m_notifier->selectPersonInFamily(member);
}

void PersonDataTab::bind(MembersMainNotifier* notifier) {
    m_notifier = notifier;
}

void PersonDataTab::showState(const AsyncValue<MembersMainState>& state) {
    // While loading or after a failure the list keeps its persons, but the wrapper below still
    // gets the state, so that it can show progress or the failure.
    if (state.hasValue()) {
        const MembersMainState& s = state.value();
        m_list->setPersons(s.family.members, s.family.datas, s.genders, s.hhbwStates,
                           s.selectedHouseholdMember.keyIdBw);
    }
    if (m_wrapper)
        m_wrapper->showState(state);
}

} // namespace orv
