/*
 * Lays out one clickable entry per person and paints its name and fading highlight, while a child
 * avatar paints the icon. setPersons turns the model lists into entries and either refreshes the
 * present views or builds them anew. In a view, applyLook recolours the avatar and starts or skips
 * the fade, whose steps write m_background and ask for a repaint. A left click goes back through
 * the tapped signal to the callback in m_onSelect.
 */
#include "modules/member/presentation/persons_list/persons_list_widget.h"

#include <utility>

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "modules/member/presentation/persons_list/person_status_avatar.h"

namespace orv {

namespace {

constexpr int kNamePixelSize = 14;
constexpr int kStripFirstPixelSize = 13;
constexpr int kStripSecondPixelSize = 12;

// Starts from the widget's own font, so the family stays and only size and weight change.
QFont nameFont(const QWidget* w, int pixelSize = kNamePixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

} // namespace

PersonListEntryView::PersonListEntryView(const PersonListEntry& entry, QWidget* parent,
                                         PersonsListOrientation orientation)
    : QWidget(parent), m_orientation(orientation), m_entry(entry), m_avatar(new PersonStatusAvatar(this)) {
    setCursor(Qt::PointingHandCursor);
    if (m_orientation == PersonsListOrientation::horizontal) {
        setFixedWidth(stripWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_fade.setDuration(fadeMs);
    // m_background is the one colour that paintEvent and border() read, so fill and border stay in
    // step during a fade.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_background = v.value<QColor>();
        update();
    });
    // Colours applied through this binding are set at once, without a fade.
    bindUi(this, [this] { applyLook(false); });
}

void PersonListEntryView::setEntry(const PersonListEntry& entry) {
    // Compared before m_entry is overwritten. Only a moved selection in a visible entry fades;
    // other changes, or a hidden entry, take their colours at once.
    const bool selectionMoved = entry.selected != m_entry.selected;
    m_entry = entry;
    applyLook(selectionMoved && isVisible());
}

QColor PersonListEntryView::selectedBackground() const {
    const ColorScheme& c = BuildContextX::colors(this);
    // A container colour of 0 counts as not set, and the plain colour stands in for it.
    if (m_orientation == PersonsListOrientation::horizontal)
        return toQColor(c.surfaceContainer ? c.surfaceContainer : c.surface);
    return toQColor(c.primaryContainer ? c.primaryContainer : c.primary);
}

QColor PersonListEntryView::selectedForeground() const {
    const ColorScheme& c = BuildContextX::colors(this);
    if (m_orientation == PersonsListOrientation::horizontal)
        return toQColor(c.onSurface);
    // Tests the same colour as selectedBackground, so that text and background come from the same
    // pair. Change both together.
    return toQColor(c.primaryContainer ? c.onPrimaryContainer : c.onPrimary);
}

QColor PersonListEntryView::border() const {
    if (m_orientation != PersonsListOrientation::horizontal)
        return QColor(Qt::transparent);
    // It fades in and out with the background.
    QColor primary = toQColor(BuildContextX::colors(this).primary);
    // Scales the border's alpha by the background's: with an opaque primary and a background alpha
    // of 128, the border gets 128 * 255 / 255 = 128.
    primary.setAlpha(m_background.alpha() * primary.alpha() / 255);
    return primary;
}

QColor PersonListEntryView::targetBackground() const {
    return m_entry.selected ? selectedBackground() : QColor(Qt::transparent);
}

// The avatar and the text take their new colours immediately; only the background can fade.
void PersonListEntryView::applyLook(bool animate) {
    const ColorScheme& c = BuildContextX::colors(this);
    const QColor foreground = m_entry.selected ? selectedForeground() : toQColor(c.onSurface);
    // The focus tint of the theme: its foreground at 12 %.
    QColor tint = toQColor(c.onSurface);
    tint.setAlphaF(0.12);
    m_avatar->setLook({.icon = m_entry.icon,
                       .iconColor = foreground,
                       .background = tint,
                       .statusColor = toQColor(m_entry.statusColor),
                       .ringColor = toQColor(c.surface)});
    const QColor target = targetBackground();
    // Stopped first, or a running fade would go on writing m_background after the new target is
    // set.
    m_fade.stop();
    if (animate && target != m_background) {
        // Fading from "transparent" starts from the target's hue, not black.
        QColor from = m_background;
        // m_background may be a colour from the middle of an interrupted fade. Then its alpha is
        // above 0 and the new fade goes on from what is on screen.
        if (from.alpha() == 0)
            from = QColor(target.red(), target.green(), target.blue(), 0);
        QColor to = target;
        // Fading out keeps the hue of the start and lowers the alpha alone; Qt::transparent is
        // black with alpha 0 and would darken the colour on the way.
        if (to.alpha() == 0)
            to = QColor(from.red(), from.green(), from.blue(), 0);
        m_fade.setStartValue(from);
        m_fade.setEndValue(to);
        m_fade.start();
    } else {
        m_background = target;
    }
    update();
}

QRect PersonListEntryView::avatarRect() const {
    // Centred across the 112-px strip entry: (112 - 50) / 2 puts the left edge at 31.
    if (m_orientation == PersonsListOrientation::horizontal)
        return QRect((width() - stripAvatarSquare) / 2, padding, stripAvatarSquare, stripAvatarSquare);
    return QRect(padding, (height() - avatarSquare) / 2, avatarSquare, avatarSquare);
}

QSize PersonListEntryView::sizeHint() const {
    if (m_orientation == PersonsListOrientation::horizontal) {
        // Uses the pixel sizes of paintStripNames, so the height follows the two lines drawn
        // there. With line heights of 16 and 15 the hint is 6 + 50 + 4 + 31 + 6 = 97.
        const int names = QFontMetrics(nameFont(this, kStripFirstPixelSize)).height() +
                          QFontMetrics(nameFont(this, kStripSecondPixelSize)).height();
        return QSize(stripWidth, padding + stripAvatarSquare + stripGap + names + padding);
    }
    // 35 + 8 + 12 + 80 = 135 px wide and 47 px high; the 80 is what remains for the name once
    // avatar, gap and padding are taken off.
    return QSize(avatarSquare + gap + 2 * padding + 80, avatarSquare + 2 * padding);
}

void PersonListEntryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The avatar's place depends on the width or the height, so it is set again on each resize.
    m_avatar->setGeometry(avatarRect());
}

void PersonListEntryView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor foreground =
        m_entry.selected ? selectedForeground() : toQColor(BuildContextX::colors(this).onSurface);
    if (m_orientation == PersonsListOrientation::horizontal) {
        if (m_background.alpha() > 0) {
            // A pen is centred on the outline. Moving the outline in by half the pen, 0.75 px,
            // keeps the whole border inside the widget instead of having its outer half cut off.
            const double inset = stripBorder / 2;
            p.setPen(QPen(border(), stripBorder));
            p.setBrush(m_background);
            p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), stripRadius,
                              stripRadius);
        }
        paintStripNames(p, foreground);
        return;
    }
    if (m_background.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    // QRect::right() is the last column inside the rectangle, hence the + 1: 40 + 1 + 8 puts the
    // text at 49.
    const int x = avatarRect().right() + 1 + gap;
    // A widget narrower than avatar and padding gets a text width of 0, not a negative one.
    const QRect textRect(x, 0, std::max(0, width() - x - padding), height());
    p.setFont(nameFont(this));
    p.setPen(foreground);
    const QString text = QFontMetrics(p.font()).elidedText(m_entry.name(), Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

void PersonListEntryView::paintStripNames(QPainter& p, const QColor& color) {
    const int width = std::max(0, this->width() - 2 * padding);
    // The first line starts at 6 + 50 + 4 = 60; the loop moves y down by each line's own height.
    int y = avatarRect().bottom() + 1 + stripGap;
    p.setPen(color);
    // Holds pointers to the strings in m_entry, which stay valid because the array lives only for
    // this call.
    const std::pair<const QString*, QFont> lines[] = {
        {&m_entry.firstPart, nameFont(this, kStripFirstPixelSize, QFont::DemiBold)},
        {&m_entry.secondPart, nameFont(this, kStripSecondPixelSize)}};
    for (const auto& [text, font] : lines) {
        p.setFont(font);
        const QFontMetrics metrics(font);
        const QRect line(padding, y, width, metrics.height());
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(*text, Qt::ElideRight, width));
        y += metrics.height();
    }
}

void PersonListEntryView::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the entry is no tap, so a press can be called off by dragging away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped(m_entry.member);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

PersonsListWidget::PersonsListWidget(QWidget* parent, PersonsListOrientation orientation)
    : QWidget(parent), m_orientation(orientation) {
    const bool strip = orientation == PersonsListOrientation::horizontal;
    m_column = new QBoxLayout(strip ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    m_column->setContentsMargins(4, 4, 4, 4);
    m_column->setSpacing(strip ? 8 : 2);
    // The stretch stays the last item and keeps the entries together at the start of the column or
    // strip.
    m_column->addStretch(1);
}

void PersonsListWidget::setPersons(const QList<HouseholdMemberModel>& members, const QList<DataModel>& values,
                                   const QList<TxtModel>& genders, const QList<TxtModel>& states,
                                   int selectedKey) {
    // Worked out on each call, even for unchanged lists, because the selection and the current
    // year go into the entries too.
    const QList<PersonListEntry> entries =
        PersonListEntry::of(members, values, genders, states, selectedKey, AppTime::now().date().year());
    // With no views yet there is nothing to refresh, so empty lists always take the rebuilding
    // path.
    const bool same = !m_views.isEmpty() && members == m_members && values == m_values &&
                      genders == m_genders && states == m_states;
    if (same) {
        // Keeping the views is what lets the highlight fade. Using i for both lists needs
        // PersonListEntry::of to give as many entries as at the last rebuild.
        for (qsizetype i = 0; i < entries.size(); ++i)
            m_views[i]->setEntry(entries[i]);
        return;
    }
    m_members = members;
    m_values = values;
    m_genders = genders;
    m_states = states;
    // Deleting a widget also takes it out of its layout, which leaves just the stretch in
    // m_column.
    for (PersonListEntryView* v : std::as_const(m_views))
        delete v;
    // Must be empty before the loop below, which takes its insert positions from the size of
    // m_views.
    m_views.clear();
    for (const PersonListEntry& e : entries) {
        auto* view = new PersonListEntryView(e, this, m_orientation);
        // m_onSelect is looked up at the time of the tap, so a callback set later also serves
        // views that already exist.
        connect(view, &PersonListEntryView::tapped, this, [this](const HouseholdMemberModel& m) {
            if (m_onSelect)
                m_onSelect(m);
        });
        // The number of views so far is the index just before the stretch: with two views in
        // place, the third goes to index 2 and the stretch moves to 3.
        m_column->insertWidget(int(m_views.size()), view);
        m_views.append(view);
    }
}

} // namespace orv
