/*
 * Provides the phone widgets of the hour entries: a day and week switch, a card per entry, a
 * foldable section per weekday and a host that floats buttons over its content. The widgets load
 * and save nothing. They report what the user does through callbacks or a signal, and the owner
 * acts on it. The card and the section turn raw mouse events into a long press and a fold, while
 * the host places its buttons by hand outside its layout.
 */
#include "modules/worktime/presentation/tabs/worktime_entries_mobile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/presentation/tabs/hour_entry_tiles.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"

namespace orv {

namespace {

constexpr int kActionIconSize = 22;
const QColor kActionColor = QColor(0xe5, 0x39, 0x35);

// "00:00" reads as nothing booked on the card.
bool hasTime(const std::optional<QString>& time) {
    // A missing time and "00:00" count the same here, so callers need no separate check for an
    // empty optional.
    return time && *time != QLatin1String("00:00");
}

} // namespace

namespace MobileEntryTexts {

// Each pick call in these widgets lists its texts as German, English, French, Italian; a new text
// must keep that order.
QString noHours(const AppLocalizations& l) {
    return l.pick(u"Für diesen Tag wurden noch keine Stunden eingetragen",
                  u"No hours have been entered for this day yet",
                  u"Aucune heure n’a encore été saisie pour ce jour",
                  u"Non sono ancora state inserite ore per questo giorno");
}

QString addHourEntry(const AppLocalizations& l) {
    return l.pick(u"Stundeneintrag hinzufügen", u"Add hour entry", u"Ajouter une saisie d'heures",
                  u"Aggiungi registrazione ore");
}

QString startTimer(const AppLocalizations& l) {
    return l.pick(u"Start", u"Start", u"Démarrer", u"Avvia");
}

} // namespace MobileEntryTexts

// onChosen is called for clicks only. It also runs when the button already chosen is clicked, so
// the receiver must accept the current mode again.
EntriesViewToggle::EntriesViewToggle(std::function<void(WorktimeEntryViewModeType)> onChosen, QWidget* parent)
    : QWidget(parent), m_day(new QPushButton(this)), m_week(new QPushButton(this)) {
    setObjectName(QStringLiteral("entriesViewToggle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(0);
    row->addStretch(1);
    auto* group = new QButtonGroup(this);
    // Checking one button unchecks the other, and a click cannot uncheck the chosen one, so once a
    // mode is set there is always one.
    group->setExclusive(true);
    for (QPushButton* button : {m_day, m_week}) {
        button->setCheckable(true);
        button->setMinimumSize(kMinWidth, kMinHeight);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(m_day, &QPushButton::clicked, this, [onChosen] { onChosen(WorktimeEntryViewModeType::day); });
    connect(m_week, &QPushButton::clicked, this, [onChosen] { onChosen(WorktimeEntryViewModeType::week); });
    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        const ColorScheme& c = BuildContextX::colors(this);
        m_day->setText(l.pick(u"Tag", u"Day", u"Jour", u"Giorno"));
        m_week->setText(l.pick(u"Woche", u"Week", u"Semaine", u"Settimana"));
        // Joined: the outer ends fully rounded.
        const QString look =
            QStringLiteral("QPushButton { border: 1px solid %1; padding: 0 16px; color: %2;"
                           " min-width: %5px; min-height: %6px; }"
                           "QPushButton:checked { background: %3; color: %4; }")
                .arg(toQColor(c.outline).name(), toQColor(c.onSurface).name(),
                     toQColor(c.secondaryContainer).name(), toQColor(c.onSecondaryContainer).name())
                .arg(kMinWidth)
                .arg(kMinHeight);
        // Half the minimum height, which makes the outer ends half circles at that height.
        const int radius = kMinHeight / 2;
        m_day->setStyleSheet(look + QStringLiteral("QPushButton { border-top-left-radius: %1px;"
                                                   " border-bottom-left-radius: %1px; }")
                                        .arg(radius));
        // The week button draws no left border, since the day button's right border already
        // separates the two.
        m_week->setStyleSheet(look + QStringLiteral("QPushButton { border-top-right-radius: %1px;"
                                                    " border-bottom-right-radius: %1px; border-left: none; }")
                                         .arg(radius));
    });
}

// setChecked does not emit clicked, so setting the mode from outside does not call onChosen and
// cannot start a loop.
void EntriesViewToggle::setMode(WorktimeEntryViewModeType mode) {
    (mode == WorktimeEntryViewModeType::day ? m_day : m_week)->setChecked(true);
}

// The card keeps its own copy of the entry and hands it to the handlers later. Language and
// colours are read once while building.
MobileHourEntryCard::MobileHourEntryCard(const HourModel& entry, bool editable, Handlers handlers,
                                         QWidget* parent)
    : QFrame(parent), m_entry(entry), m_editable(editable), m_handlers(std::move(handlers)),
      m_action(new QToolButton) {
    using namespace OverviewLook;
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& c = BuildContextX::colors(this);
    setObjectName(QStringLiteral("mobileHourEntryCard"));
    setStyleSheet(QStringLiteral("#mobileHourEntryCard { background: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }")
                      .arg(toQColor(c.surfaceContainerLow).name(QColor::HexArgb),
                           toQColor(c.outlineVariant).name(QColor::HexArgb)));
    const TextStyle body = sized(this, 14, 400, toQColor(c.onSurface));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 6, 10);
    column->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->addWidget(styledLabel(QStringLiteral("Dauer: ") + AppTime::doubleHoursToFormatted(entry.workHours),
                                sized(this, 15, 600, toQColor(c.onSurface))));
    head->addStretch(1);
    m_action->setAutoRaise(true);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setIconSize(QSize(kActionIconSize, kActionIconSize));
    // A locked entry has the lock in place of the bin, but the button stays clickable and leads to
    // the same handler.
    m_action->setIcon(
        materialIcon(QString::fromLatin1(isLocked() ? "lock" : "delete"), kActionIconSize, kActionColor));
    head->addWidget(m_action);
    column->addLayout(head);

    // The line is left out altogether when timeLine returns an empty text, so the card has no gap
    // there.
    if (const QString times = timeLine(entry, l); !times.isEmpty())
        column->addWidget(styledLabel(times, body));
    if (!entry.comment.isEmpty()) {
        QLabel* comment = styledLabel(l.pick(u"Kommentar", u"Comment", u"Commentaire", u"Commento") +
                                          QStringLiteral(": ") + entry.comment,
                                      body);
        // A long comment wraps and makes the card taller, while the project line below is limited
        // to one line.
        comment->setWordWrap(true);
        column->addWidget(comment);
    }
    auto* project = new ElidedLabel(entry.projectName + QStringLiteral(" - ") + entry.projectArticleName, 1);
    applyTextStyle(project, body);
    column->addWidget(project);

    // The handler also receives m_editable, so the decision whether to delete or to refuse is made
    // by the owner. An unset handler makes the click do nothing.
    connect(m_action, &QToolButton::clicked, this, [this] {
        if (m_handlers.remove)
            m_handlers.remove(m_entry, m_editable);
    });
    // Single shot, so that one long press opens the entry once however long the finger stays down.
    // The interval is the platform's own press-and-hold time.
    m_hold.setSingleShot(true);
    m_hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_hold, &QTimer::timeout, this, [this] {
        if (m_handlers.open)
            m_handlers.open(m_entry);
    });
}

// Empty only if neither time counts as booked. From 00:00 to 06:00 is still shown in full, with
// the 00:00, because the end counts. A start of 08:00 without an end shows "-" for the end, and a
// missing break is shown the same way.
QString MobileHourEntryCard::timeLine(const HourModel& entry, const AppLocalizations& l) {
    const std::optional<QString> start = entry.startTimeFormatted();
    const std::optional<QString> end = entry.endTimeFormatted();
    if (!hasTime(start) && !hasTime(end))
        return {};
    const QString none = QStringLiteral("-");
    return l.pick(u"Von", u"From", u"De", u"Da") + QStringLiteral(": ") + start.value_or(none) +
           QStringLiteral(" - ") + end.value_or(none) + QStringLiteral("  ") + HourEntryTexts::breakLabel(l) +
           QStringLiteral(": ") + entry.breakTimeFormatted().value_or(none);
}

// Collected by widget type, plain labels first and elided ones after them.
QStringList MobileHourEntryCard::texts() const {
    QStringList out;
    for (const QLabel* label : findChildren<QLabel*>())
        out << label->text();
    for (const ElidedLabel* label : findChildren<ElidedLabel*>())
        out << label->text();
    return out;
}

void MobileHourEntryCard::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    // Other buttons do not start the timer, so a long right press does not open the entry.
    if (event->button() == Qt::LeftButton)
        m_hold.start();
}

void MobileHourEntryCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A release before the interval has passed cancels the long press; after it has fired,
    // stopping has no effect.
    m_hold.stop();
}

void MobileHourEntryCard::mouseMoveEvent(QMouseEvent* event) {
    QFrame::mouseMoveEvent(event);
    // A drag scrolls the list; it is no press.
    m_hold.stop();
}

// Starts folded and takes over the body as its child. The title row is the click target for
// folding, and the add button in it handles its own clicks, so adding an entry does not fold the
// section.
MobileWeekDaySection::MobileWeekDaySection(const QString& label, bool today, const QString& total,
                                           QWidget* body, QWidget* parent)
    : QFrame(parent), m_titleRow(new QWidget(this)), m_add(new QToolButton), m_body(body) {
    using namespace OverviewLook;
    const ColorScheme& c = BuildContextX::colors(this);
    setObjectName(QStringLiteral("mobileWeekDaySection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout(m_titleRow);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(8);
    m_add->setAutoRaise(true);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setIcon(materialIcon(MaterialIcons::add, 22, toQColor(c.primary)));
    m_add->setIconSize(QSize(22, 22));
    const QColor text = toQColor(c.onSurface);
    // Today's label is bold; the total has the same weight on each day.
    m_label = styledLabel(label, sized(this, 15, today ? 700 : 400, text));
    m_total = styledLabel(total, sized(this, 15, 600, text));
    m_chevron = new QLabel;
    row->addWidget(m_add);
    row->addWidget(m_label);
    row->addStretch(1);
    row->addWidget(m_total);
    row->addWidget(m_chevron);
    m_titleRow->setCursor(Qt::PointingHandCursor);
    // The row is a plain QWidget without a click signal, so its mouse events are watched in
    // eventFilter.
    m_titleRow->installEventFilter(this);
    column->addWidget(m_titleRow);
    body->setParent(this);
    column->addWidget(body);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(c.outlineVariant).name()));
    column->addWidget(line);
    // Comes last because it needs the body and the chevron. It hides the body and gives the
    // chevron its first picture.
    setExpanded(false);
}

// Body and chevron are updated even if the state stays the same, which the constructor relies on.
// The signal is sent only for a real change, so setting the same state again tells nobody.
void MobileWeekDaySection::setExpanded(bool expanded) {
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    // Drawn for the screen's pixel ratio, to stay sharp on dense displays.
    m_chevron->setPixmap(
        materialIconPixmap(expanded ? MaterialIcons::keyboardArrowUp : MaterialIcons::keyboardArrowDown, 20,
                           toQColor(BuildContextX::colors(this).onSurfaceVariant), devicePixelRatioF()));
    if (changed)
        emit expandedChanged(expanded);
}

QString MobileWeekDaySection::labelText() const {
    return m_label->text();
}

QString MobileWeekDaySection::totalText() const {
    return m_total->text();
}

bool MobileWeekDaySection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_titleRow && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Toggles on release, and only inside the row: a press that is dragged off the row before
        // letting go changes nothing.
        if (mouse->button() == Qt::LeftButton && m_titleRow->rect().contains(mouse->position().toPoint())) {
            setExpanded(!m_expanded);
            // Consumes the release, so it goes no further once it has toggled the section.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Only the content is in the layout and fills the host. The buttons become plain children, so they
// take no space from it.
FloatingButtonsHost::FloatingButtonsHost(QWidget* content, const QList<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent), m_buttons(buttons) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    for (QWidget* button : buttons) {
        button->setParent(this);
        // Keeps the button above the content, which was added to the host earlier.
        button->raise();
    }
    place();
}

// The buttons are outside the layout, so they must be placed again after each change of size.
void FloatingButtonsHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void FloatingButtonsHost::place() {
    // The first on top, the last at the bottom.
    int bottom = height() - MobileFloatingActionButton::kMargin;
    // Runs from the last button upwards. With a margin of 16, a height of 600 and two buttons 56
    // high, the last one is placed at 528 and the first at 464, which leaves half a margin (8)
    // between them.
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        QWidget* button = *it;
        // A hidden button leaves no gap. isHidden is true only for a button hidden explicitly,
        // whereas isVisible would be false for all of them until the host itself is shown.
        if (button->isHidden())
            continue;
        const QSize size = button->sizeHint();
        bottom -= size.height();
        button->setGeometry(width() - MobileFloatingActionButton::kMargin - size.width(), bottom,
                            size.width(), size.height());
        bottom -= MobileFloatingActionButton::kMargin / 2;
    }
}

} // namespace orv
