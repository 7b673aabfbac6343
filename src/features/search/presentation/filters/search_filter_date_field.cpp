/*
 * Edits one accepted date through a text input and a month calendar that is created on demand.
 * Typed text is only parsed at a commit; commits, picks and the clear icon all end in report(),
 * which stores the value and then calls the owner. Pending text is recognised by comparing the
 * input with displayText(), so m_value has to be updated before the text is rewritten from it. An
 * event filter on the whole application turns a press outside into a commit.
 */
#include "features/search/presentation/filters/search_filter_date_field.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "features/search/presentation/filters/search_filter_row.h"
#include "features/search/presentation/filters/tap_group.h"
#include "features/search/services/filters/filter_date_text.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"

namespace orv {

SearchFilterInlineDateField::SearchFilterInlineDateField(Params params, QWidget* parent)
    : QWidget(parent), m_field(std::move(params.field)), m_onChanged(std::move(params.onChanged)),
      m_clock(params.clock), m_tapGroup(std::move(params.tapGroup)),
      m_value(params.value ? params.value : emptySearchFilterValue()),
      m_input(new SearchFilterInputField({}, this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(m_input);
    m_input->setText(displayText());
    m_input->setShowClear(!m_input->text().trimmed().isEmpty());

    // Typing only switches the clear icon; the owner hears nothing until a commit.
    connect(m_input, &SearchFilterInputField::changed, this,
            [this](const QString& text) { m_input->setShowClear(!text.trimmed().isEmpty()); });
    connect(m_input, &SearchFilterInputField::tapped, this, &SearchFilterInlineDateField::toggleOpen);
    // Enter emits editingComplete and then submitted, so commitTyped() runs twice. After a parsed
    // or rejected text the input already shows displayText(), and the second run returns early.
    connect(m_input, &SearchFilterInputField::editingComplete, this,
            &SearchFilterInlineDateField::commitTyped);
    connect(m_input, &SearchFilterInputField::submitted, this, &SearchFilterInlineDateField::commitAndClose);
    connect(m_input, &SearchFilterInputField::clearRequested, this, &SearchFilterInlineDateField::clear);
    // Every pointer-down of the program passes here first, before the
    // widget it lands on acts on it.
    qApp->installEventFilter(this);
}

void SearchFilterInlineDateField::setValue(SearchFilterValueRef value) {
    m_value = value ? value : emptySearchFilterValue();
    // With focus in the input the text stays, yet m_value is already the new one, so the next
    // commit compares the typed text with the new date.
    if (!m_input->lineEdit()->hasFocus()) {
        m_input->setText(displayText());
        m_input->setShowClear(!m_input->text().trimmed().isEmpty());
    }
}

QString SearchFilterInlineDateField::displayText() const {
    return FilterDateText::format(m_value->date);
}

bool SearchFilterInlineDateField::eventFilter(QObject* watched, QEvent* event) {
    // An application filter also sees objects that are not widgets, such as windows, for which the
    // cast below would be invalid.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    const bool inside = target == this || isAncestorOf(target);
    // Only when something is pending: the press may be passed on to parents.
    const bool pending = m_calendar || m_input->text().trimmed() != displayText();
    // The commit runs before the press goes on to its target, and the event is not consumed.
    if (!inside && pending && isVisible())
        commitAndClose();
    return QWidget::eventFilter(watched, event);
}

void SearchFilterInlineDateField::toggleOpen() {
    if (m_calendar)
        close();
    else
        open();
}

void SearchFilterInlineDateField::open() {
    SuperMonthCalendar::Params params;
    params.mode = MonthCalendarMode::day;
    if (m_value->date)
        params.selected = AppDate::calendarDate(*m_value->date);
    params.page =
        FilterDateText::initialPage(m_field, m_value->date, AppTime::now(AppClock::orCurrent(m_clock)));
    params.clock = m_clock;
    m_calendar = new SuperMonthCalendar(params, this);
    markTapGroup(m_calendar, m_tapGroup);
    connect(m_calendar, &SuperMonthCalendar::dayPicked, this, &SearchFilterInlineDateField::picked);
    layout()->addWidget(m_calendar);
    m_calendar->show();
    updateGeometry();
}

void SearchFilterInlineDateField::close() {
    if (!m_calendar)
        return;
    // Not at once: a pick in the calendar may be what closes it.
    m_calendar->hide();
    // Clearing the pointer right away lets open() build a new calendar while the old one still
    // waits for deletion.
    m_calendar->deleteLater();
    m_calendar = nullptr;
    updateGeometry();
}

void SearchFilterInlineDateField::commitTyped() {
    const QString text = m_input->text().trimmed();
    // Unchanged text ends here, so confirming or leaving the field without an edit does not call
    // the owner.
    if (text == displayText())
        return;
    if (text.isEmpty()) {
        report(emptySearchFilterValue());
        return;
    }
    const std::optional<QDateTime> day = FilterDateText::parse(text);
    if (!day) {
        // Back to the last accepted date; nothing reaches the owner.
        m_input->setText(displayText());
        m_input->setShowClear(!m_input->text().isEmpty());
        return;
    }
    // The report comes first because displayText() reads m_value; the input then shows the
    // accepted date in its standard form.
    report(makeFilterValue({.date = *day}));
    m_input->setText(displayText());
}

void SearchFilterInlineDateField::commitAndClose() {
    commitTyped();
    close();
}

void SearchFilterInlineDateField::picked(const QDateTime& day) {
    report(makeFilterValue({.date = AppDate::dateOnly(AppTime::fromWallClock(day))}));
    m_input->setText(displayText());
    // setText() does not emit changed, so the icon has to be switched by hand.
    m_input->setShowClear(true);
    close();
}

void SearchFilterInlineDateField::clear() {
    m_input->setText(QString());
    m_input->setShowClear(false);
    report(emptySearchFilterValue());
    close();
}

void SearchFilterInlineDateField::report(SearchFilterValueRef value) {
    // Stored before the callback, so an owner that calls setValue() from it is not overwritten
    // afterwards. The callback may be empty.
    m_value = value;
    if (m_onChanged)
        m_onChanged(std::move(value));
}

} // namespace orv
