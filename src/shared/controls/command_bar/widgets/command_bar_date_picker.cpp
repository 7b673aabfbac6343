#include "shared/controls/command_bar/widgets/command_bar_date_picker.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"

namespace orv {

namespace {

constexpr int kPickerSize = 300;
constexpr int kMonthColumns = 3;

} // namespace

CommandBarDatePicker::CommandBarDatePicker(QDate selected, bool monthMode, const QLocale& locale,
                                           QWidget* parent)
    : QWidget(parent), m_monthMode(monthMode), m_selected(selected), m_locale(locale) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    if (monthMode) {
        buildMonthPage(selected);
        return;
    }
    m_calendar = new QCalendarWidget(this);
    m_calendar->setLocale(locale);
    m_calendar->setFirstDayOfWeek(locale.firstDayOfWeek());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setSelectedDate(selected);
    m_calendar->setCurrentPage(selected.year(), selected.month());
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &CommandBarDatePicker::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &CommandBarDatePicker::pick);
    bindUi(this, [this] {
        m_calendar->setFont(toQFont(BuildContextX::textStyle(this, UITextRole::body, UIRegion::toolbar)));
    });
}

void CommandBarDatePicker::buildMonthPage(QDate selected) {
    auto* header = new QHBoxLayout;
    auto* previous = new CommandBarButton({.kind = CommandBarButtonKind::icon,
                                           .icon = QStringLiteral("chevron_left"),
                                           .onPressed = [this] { showYear(m_year - 1); }},
                                          this);
    auto* next = new CommandBarButton({.kind = CommandBarButtonKind::icon,
                                       .icon = QStringLiteral("chevron_right"),
                                       .onPressed = [this] { showYear(m_year + 1); }},
                                      this);
    m_yearLabel = new QLabel(this);
    m_yearLabel->setAlignment(Qt::AlignCenter);
    header->addWidget(previous);
    header->addWidget(m_yearLabel, 1);
    header->addWidget(next);
    auto* root = static_cast<QVBoxLayout*>(layout());
    root->addLayout(header);
    m_monthGrid = new QGridLayout;
    m_monthGrid->setSpacing(4);
    root->addLayout(m_monthGrid);
    root->addStretch(1);
    bindUi(this, [this] {
        applyTextStyle(m_yearLabel, BuildContextX::textStyle(this, UITextRole::title, UIRegion::toolbar));
    });
    showYear(selected.year());
}

void CommandBarDatePicker::showYear(int year) {
    m_year = year;
    m_yearLabel->setText(QString::number(year));
    for (CommandBarButton* button : std::as_const(m_months))
        button->deleteLater();
    m_months.clear();
    for (int month = 1; month <= 12; ++month) {
        // The selected month is marked on its own year's page only.
        const bool marked = m_selected.year() == year && m_selected.month() == month;
        auto* button =
            new CommandBarButton({.kind = marked ? CommandBarButtonKind::filled : CommandBarButtonKind::text,
                                  .label = m_locale.standaloneMonthName(month, QLocale::ShortFormat),
                                  .onPressed = [this, month] { pick(QDate(m_year, month, 1)); },
                                  .metrics = CommandBarButtonMetrics{12, 72, 36, 18}},
                                 this);
        m_monthGrid->addWidget(button, (month - 1) / kMonthColumns, (month - 1) % kMonthColumns,
                               Qt::AlignCenter);
        m_months.append(button);
    }
}

void CommandBarDatePicker::pick(QDate date) {
    if (m_picked || !date.isValid())
        return;
    m_picked = true;
    emit datePicked(date);
}

QSize CommandBarDatePicker::sizeHint() const {
    return QSize(kPickerSize, kPickerSize);
}

} // namespace orv
