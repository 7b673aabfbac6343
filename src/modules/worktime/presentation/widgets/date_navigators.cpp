/*
 * Makes the date texts of the working-time views and the navigator rows that show them. The base
 * class lays out the arrows and the label and handles the double click, while each subclass passes
 * its handlers and gives follow a function for its text. That function runs again whenever the
 * look or language is applied, so the text is computed afresh and not stored. Dates are converted
 * to the application zone before a day, week or year is read from them.
 */
#include "modules/worktime/presentation/widgets/date_navigators.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

constexpr int kArrowSize = 24;
constexpr int kCalendarSize = 20;

// The calendar day depends on the zone: 23:30 UTC on 12 December is already the 13th in a zone one
// hour ahead.
QDate zonedDate(const QDateTime& date) {
    return AppTime::inAppZone(date).date();
}

// The icon is only named here, in a property; follow draws it in the theme's colour. An empty
// handler leaves the button without effect.
QToolButton* arrowButton(const QString& icon, std::function<void()> handler, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setProperty("orvIcon", icon);
    button->setIconSize(QSize(kArrowSize, kArrowSize));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, parent, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    return button;
}

} // namespace

namespace WorktimeDateTexts {

QString today(const AppLocalizations& l) {
    return l.pick(u"Heute", u"Today", u"Aujourd'hui", u"Oggi");
}

QString numericDate(const QDateTime& date, const AppLocalizations& l) {
    return formatDateSkeleton(zonedDate(date), DateSkeleton::yMd, l.locale());
}

QString shortWeekday(const QDateTime& date, const AppLocalizations& l) {
    return formatDateSkeleton(zonedDate(date), DateSkeleton::E, l.locale());
}

// Only today gets the short numeric form; other days are written out with weekday and month name.
// A null clock falls back to the current one.
QString dayWithToday(const QDateTime& date, const AppLocalizations& l, const AppClock* clock) {
    if (AppDate::isSameDay(date, AppTime::now(AppClock::orCurrent(clock))))
        return today(l) + QStringLiteral(", ") + numericDate(date, l);
    return formatDateSkeleton(zonedDate(date), DateSkeleton::yMMMMEEEEd, l.locale());
}

QString week(const QDateTime& date, const AppLocalizations& l) {
    const QDateTime zoned = AppTime::inAppZone(date);
    // Qt counts Monday as 1 and Sunday as 7. Wednesday 10.12.2025 moves by 1 - 3 = -2 days to
    // 08.12, and six days on is 14.12.2025. A Sunday moves back six days and so stays in the week
    // it ends.
    const QDateTime monday = AppDate::addDays(zoned, 1 - zoned.date().dayOfWeek());
    const QDate sunday = zonedDate(AppDate::addDays(monday, 6));
    // The year stands only after the Sunday, so a week across New Year reads 29.12 - 04.01.2026.
    return l.pick(u"Woche", u"Week", u"Semaine", u"Settimana") + QLatin1Char(' ') +
           l.locale().toString(zonedDate(monday), QStringLiteral("dd.MM")) + QStringLiteral(" - ") +
           l.locale().toString(sunday, QStringLiteral("dd.MM.yyyy"));
}

} // namespace WorktimeDateTexts

// m_middle has to be declared before m_icon and m_label, as members are initialised in that order
// and both take it as their parent. The stretches on either side keep the label between the arrows
// at the centre.
DateNavigatorBase::DateNavigatorBase(std::function<void()> onPrevious, std::function<void()> onNext,
                                     std::function<void()> onToday, QWidget* parent)
    : QWidget(parent), m_onToday(std::move(onToday)),
      m_previous(arrowButton(QStringLiteral("chevron_left"), std::move(onPrevious), this)),
      m_next(arrowButton(QStringLiteral("chevron_right"), std::move(onNext), this)),
      m_middle(new QWidget(this)), m_icon(new QLabel(m_middle)), m_label(new QLabel(m_middle)) {
    auto* middle = new QHBoxLayout(m_middle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(8);
    middle->addWidget(m_icon);
    middle->addWidget(m_label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_previous);
    row->addStretch(1);
    row->addWidget(m_middle);
    row->addStretch(1);
    row->addWidget(m_next);
    // Without a today handler no filter is installed, and the label does not react. Double clicks
    // on the icon or the text arrive here too, since plain labels pass mouse events on to their
    // parent.
    if (m_onToday)
        m_middle->installEventFilter(this);
}

QString DateNavigatorBase::labelText() const {
    return m_label->text();
}

// Icons are pixmaps with the colour drawn in, so they must be made again with each change of
// theme, together with the text style and the label.
void DateNavigatorBase::follow(std::function<QString()> label) {
    bindUi(this, [this, label = std::move(label)] {
        const ColorScheme& c = BuildContextX::colors(this);
        for (QToolButton* arrow : {m_previous, m_next})
            arrow->setIcon(
                materialIcon(arrow->property("orvIcon").toString(), kArrowSize, toQColor(c.onSurface)));
        m_icon->setPixmap(materialIconPixmap(QStringLiteral("calendar_today"), kCalendarSize,
                                             toQColor(c.onSurfaceVariant), devicePixelRatioF()));
        TextStyle style =
            BuildContextX::textStyle(this, UITextRole::body, UIRegion::content).withSize(16, 1.3);
        style.fontWeight = 700;
        applyTextStyle(m_label, style);
        m_label->setText(label());
    });
}

bool DateNavigatorBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_middle && event->type() == QEvent::MouseButtonDblClick && m_onToday) {
        m_onToday();
        // The double click is used up here; other events go on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The date is captured by value, so another day needs a new navigator. A clock passed in must live
// as long as the widget, because the label function keeps the pointer.
DayDateNavigatorWidget::DayDateNavigatorWidget(const QDateTime& date, std::function<void()> onPreviousDay,
                                               std::function<void()> onNextDay, std::function<void()> onToday,
                                               QWidget* parent, const AppClock* clock)
    : DateNavigatorBase(std::move(onPreviousDay), std::move(onNextDay), std::move(onToday), parent) {
    follow([this, date, clock] {
        return WorktimeDateTexts::dayWithToday(date, BuildContextX::l10n(this), clock);
    });
}

WeekDateNavigatorWidget::WeekDateNavigatorWidget(const QDateTime& date, std::function<void()> onPreviousWeek,
                                                 std::function<void()> onNextWeek,
                                                 std::function<void()> onToday, QWidget* parent)
    : DateNavigatorBase(std::move(onPreviousWeek), std::move(onNextWeek), std::move(onToday), parent) {
    follow([this, date] { return WorktimeDateTexts::week(date, BuildContextX::l10n(this)); });
}

// The empty today handler switches off the double click. The year is read in the application zone,
// which matters for instants close to New Year.
YearDateNavigatorWidget::YearDateNavigatorWidget(const QDateTime& date, std::function<void()> onPreviousYear,
                                                 std::function<void()> onNextYear, QWidget* parent)
    : DateNavigatorBase(std::move(onPreviousYear), std::move(onNextYear), {}, parent) {
    follow([date] { return QString::number(AppTime::inAppZone(date).date().year()); });
}

} // namespace orv
