/*
 * Fills the dashboard card with a tenant's next appointments. A change in the appointment, room or
 * address list or in the module's start-up calls rebuild(), which drops the current page and makes
 * a new one from the present states. The outcome is a failure, a progress box, a message that
 * nothing is coming up, or a column of rows from buildRow(). Rows are not updated in place, so no
 * pointer to a row's widgets may be kept across a rebuild.
 */
#include "modules/event/presentation/dashboard/events_upcoming.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/presentation/card_texts.h"
#include "modules/event/state/event_lists.h"

namespace orv {

namespace {

// Replaces the scheme's primary colour in the dark theme for rows that have no colour of their
// own.
constexpr Argb kDarkDefaultColour = 0xFF0DA8FF;

// The rounded colour bar at a row's left.
class ColourBar : public QWidget {
public:
    explicit ColourBar(QColor colour) : m_colour(colour) { setFixedSize(5, 58); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        // The radius is half the width of 5, which rounds both ends of the bar into half circles.
        p.drawRoundedRect(rect(), 2.5, 2.5);
    }

private:
    QColor m_colour;
};

QFont sized(const QFont& base, int pixelSize, int weight) {
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

EventsUpcoming::EventsUpcoming(AppScope& scope, int tenantId, int rowLimit, QWidget* parent)
    : QWidget(parent), m_appointments(scope.read(appointmentNotifierProvider, tenantId)),
      m_rooms(scope.read(roomNotifierProvider, tenantId)),
      m_addresses(scope.read(addressNotifierProvider, tenantId)),
      m_startup(scope.watch(moduleBootstrapProvider, {ModuleKeys::events, tenantId})), m_rowLimit(rowLimit),
      m_view(new LoadStateView(scope, &AppLocalizations::eventsAppointmentsLoadFailed, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view, 0, Qt::AlignTop);
    m_view->setProgressPage(cardBusyBox(kEmptyHeight));
    // The busy box and the empty message use the same height, so the card does not jump when it
    // passes from one to another.
    m_view->failure()->setMinimumHeight(kEmptyHeight);
    // The casts give the braced list one element type; the three notifiers are of different
    // classes.
    for (StateHolder* list : {static_cast<StateHolder*>(&m_appointments), static_cast<StateHolder*>(&m_rooms),
                              static_cast<StateHolder*>(&m_addresses)})
        connect(list, &StateHolder::changed, this, &EventsUpcoming::rebuild);
    // There may be no start-up to watch; rebuild() checks for that too before it reads an error.
    if (m_startup)
        connect(m_startup.get(), &StateHolder::changed, this, &EventsUpcoming::rebuild);
    bindUi(this, [this] { rebuild(); });
}

void EventsUpcoming::rebuild() {
    // Taken once, so that choosing the occurrences and wording their day labels refer to the same
    // moment, even around midnight.
    const QDateTime now = AppTime::now();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_rows.clear();
    m_view->dropPage(m_content);
    // Cleared before the early return below, so that the next rebuild does not drop the same page
    // a second time.
    m_content = nullptr;
    // Until the start-up has loaded the appointments the list holds at most
    // changes pushed ahead of the load. It loads the addresses and rooms
    // first, so loaded appointments come with the lists of their places.
    if (!m_appointments.isLoaded()) {
        // The start-up's message is the module's own sentence, which the
        // card says already: only the cause follows it.
        if (m_startup && m_startup->state().hasError())
            m_view->showFailure(Failure{QString(), 0, m_startup->state().errorCause()});
        else
            m_view->showProgress();
        return;
    }
    // The limit already applies to the occurrences, so texts are made only for those that passed
    // it.
    m_rows = upcomingEventRows(buildUpcomingOccurrences(m_appointments.state(), now, m_rowLimit),
                               m_rooms.state(), m_addresses.state(), now, l10n);
    if (m_rows.isEmpty()) {
        m_content = cardMessageBox(l10n.pick(u"Keine anstehenden Ereignisse", u"No upcoming events",
                                             u"Aucun événement à venir", u"Nessun evento in arrivo"),
                                   kEmptyHeight);
    } else {
        m_content = new QWidget;
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            // Dividers stand only between rows: five rows get four.
            if (i > 0) {
                auto* divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(
                    QStringLiteral("color: %1;").arg(cssColor(BuildContextX::colors(this).outlineVariant)));
                column->addWidget(divider);
            }
            column->addWidget(buildRow(m_rows[i]));
        }
    }
    m_view->showPage(m_content);
}

QWidget* EventsUpcoming::buildRow(const UpcomingEventRow& row) {
    const ColorScheme& scheme = BuildContextX::colors(this);
    // The row's own colour wins, then the default for the theme's brightness. The result also
    // colours the repeat icon and the day chip, which keeps a row in one tone.
    const QColor colour = toQColor(
        row.color.value_or(scheme.brightness == Brightness::dark ? kDarkDefaultColour : scheme.primary));
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new ColourBar(colour), 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->setAlignment(Qt::AlignVCenter);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* title = new ElidedLabel(row.title, 1);
    title->setFont(sized(font(), 14, QFont::Bold));
    first->addWidget(title, 1);
    if (row.recurs) {
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("recurringIcon"));
        // The pixel ratio is passed along so that the icon is drawn sharp on high-density screens.
        icon->setPixmap(materialIconPixmap(QStringLiteral("refresh"), 16, colour, devicePixelRatioF()));
        first->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* chip = new QLabel(row.dayLabel);
    chip->setObjectName(QStringLiteral("dayChip"));
    chip->setFont(sized(font(), 11, QFont::Bold));
    // The chip keeps its natural size while the title, added with stretch, takes the remaining
    // width and is cut short if it is too long.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    QColor border = colour;
    border.setAlphaF(0.35);
    // The colours are written with their alpha part; the plain colour name would drop it and make
    // the tint and the border opaque.
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 7px; padding: 1px 8px; }")
            .arg(colour.name(QColor::HexArgb), tint.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    first->addWidget(chip, 0, Qt::AlignVCenter);
    lines->addLayout(first);

    auto* when = new ElidedLabel(row.dateTimeText, 1);
    when->setFont(sized(font(), 12, QFont::Normal));
    lines->addWidget(when);
    // Without a location the row has two lines instead of an empty third one.
    if (!row.location.isEmpty()) {
        auto* where = new ElidedLabel(row.location, 1);
        where->setFont(sized(font(), 12, QFont::Normal));
        QPalette p = where->palette();
        p.setColor(QPalette::WindowText, toQColor(scheme.onSurfaceVariant));
        where->setPalette(p);
        lines->addWidget(where);
    }
    layout->addLayout(lines, 1);
    return box;
}

} // namespace orv
