/*
 * Builds the shared visual parts of the overview tabs from the theme and texts of a context
 * widget. The helpers build on each other: sized() makes a text style, styledLabel() turns it into
 * a label, and legendItem() and TimeOffPeriodTile combine such labels. OverviewCard paints its own
 * background and leaves its column for a subclass or caller to fill, while HorizontalScrollStrip
 * takes finished widgets and derives its height from them. legendItem() returns a widget without a
 * parent, so the caller has to place it in a layout or delete it.
 */
#include "modules/worktime/presentation/widgets/overview_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/components/widgets/flow_layout.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "modules/worktime/models/time_off_types.h"

namespace orv {

namespace OverviewLook {

QColor balanceColor(const QWidget* context, double value) {
    const ColorScheme& c = BuildContextX::colors(context);
    return toQColor(value >= 0 ? c.tertiary : c.error);
}

// A negative value gets nothing in front here; its sign is left to doubleHoursToFormatted.
QString signedHours(double hours) {
    return (hours >= 0 ? QStringLiteral("+") : QString()) + AppTime::doubleHoursToFormatted(hours, true);
}

// Starts from the theme's body style for content and overrides size, weight and colour. rgba()
// packs the alpha too, so a translucent colour stays translucent.
TextStyle sized(const QWidget* context, double size, int weight, const QColor& color) {
    TextStyle s = BuildContextX::textStyle(context, UITextRole::body, UIRegion::content).withSize(size, 1.3);
    s.fontWeight = weight;
    s.color = color.rgba();
    return s;
}

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    applyTextStyle(l, style);
    return l;
}

namespace {

// The colour is set once in the constructor, so another colour needs a new Dot. The fixed square
// size makes the ellipse drawn into rect() a circle.
class Dot : public QWidget {
public:
    Dot(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

QWidget* legendItem(const QWidget* context, const QColor& dot, const QString& text, const QString& value,
                    int valueWeight, int valueSpacing) {
    const ColorScheme& c = BuildContextX::colors(context);
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Dot(dot, item));
    row->addWidget(styledLabel(text, sized(context, 14, 400, toQColor(c.onSurface)), item));
    // The two labels already have the row's 6 px between them, so just the rest is added: a
    // valueSpacing of 16 adds 10, the default of 6 adds 0.
    row->addSpacing(valueSpacing - 6);
    row->addWidget(styledLabel(value, sized(context, 14, valueWeight, toQColor(c.onSurfaceVariant)), item));
    return item;
}

QString loadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Arbeitszeit konnte nicht geladen werden.", u"Worktime could not be loaded.",
                     u"Le temps de travail n’a pas pu être chargé.",
                     u"Non è stato possibile caricare l’orario di lavoro.");
}

QWidget* progress(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    auto* bar = new QProgressBar(box);
    // A range from 0 to 0 puts QProgressBar into its busy state, for work without a known end.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    column->addWidget(bar, 0, Qt::AlignCenter);
    return box;
}

QWidget* centredText(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QWidget* wrappingLegend(const QList<QWidget*>& items, QWidget* parent) {
    auto* outer = new QWidget(parent);
    auto* centring = new QHBoxLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(outer);
    auto* flow = new FlowLayout(box, 16, 8);
    for (QWidget* item : items)
        flow->addWidget(item);
    // With an alignment the layout keeps box at its preferred width and centres it; without one,
    // box would be stretched across outer.
    centring->addWidget(box, 0, Qt::AlignHCenter);
    return outer;
}

// A colour that does not follow the theme. Text that QColor cannot parse gives an invalid colour,
// not an error.
QColor fixed(const char* hex) {
    return QColor(QLatin1String(hex));
}

} // namespace OverviewLook

OverviewCard::OverviewCard(int radius, int padding, QWidget* parent)
    : QFrame(parent), m_radius(radius), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(0);
}

// The fill colour is read at each paint, so a repaint is enough to pick up a changed scheme. The
// area outside the rounded corners stays unpainted. QFrame's own painting is not called, so a
// frame style set on a card would not show.
void OverviewCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, toQColor(BuildContextX::colors(this).surfaceContainerLow));
}

// The row becomes the children's parent; m_items keeps plain pointers in the given order and owns
// nothing.
HorizontalScrollStrip::HorizontalScrollStrip(const QList<QWidget*>& children, QWidget* parent)
    : QScrollArea(parent), m_items(children) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row grows with the viewport but does not shrink below its minimum width; from there on
    // the strip scrolls.
    setWidgetResizable(true);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(kGap);
    for (QWidget* child : children)
        layout->addWidget(child);
    // Takes the spare width, so that a few children stay at the left instead of being spread out.
    layout->addStretch(1);
    // Set once the row has its layout, as QScrollArea requires. The scroll area owns the row from
    // here on.
    setWidget(row);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Row plus scrollbar, e.g. 90 + 14 = 104. The vertical policy is Fixed, so layouts use this height
// as it is; without the scrollbar's share the bar would take its space from the row.
QSize HorizontalScrollStrip::sizeHint() const {
    const int row = widget() ? widget()->sizeHint().height() : 0;
    return QSize(QScrollArea::sizeHint().width(), row + horizontalScrollBar()->sizeHint().height());
}

TimeOffPeriodTile::TimeOffPeriodTile(const QString& iconName, const TimeOffRange& range,
                                     const QString& figure, QWidget* parent)
    : OverviewCard(12, 0, parent) {
    using namespace OverviewLook;
    const ColorScheme& c = BuildContextX::colors(this);
    // The base takes one padding for all four sides, so it gets 0 and the uneven margins are set
    // here.
    column()->setContentsMargins(12, 10, 12, 10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(materialIcon(iconName, 24, toQColor(c.primary)).pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The first entry names the whole period; without entries the title stays empty.
    m_title = styledLabel(range.entries.isEmpty() ? QString() : range.entries.first().projectArticleName,
                          sized(this, 14, 600, toQColor(c.onSurface)), this);
    const QLocale locale = BuildContextX::l10n(this).locale();
    // The day is taken after the conversion to the app's zone: in a zone at UTC+2, 22:30 UTC on 4
    // March counts as 5 March. The pattern is fixed, so the order of day, month and year does not
    // vary with the language.
    const auto dayText = [&locale](const QDateTime& d) {
        return locale.toString(AppTime::inAppZone(d).date(), QStringLiteral("dd.MM.yyyy"));
    };
    m_dates =
        styledLabel(dayText(range.start.dateTime()) + QStringLiteral(" – ") + dayText(range.end.dateTime()),
                    sized(this, 12, 400, toQColor(c.onSurfaceVariant)), this);
    texts->addWidget(m_title);
    texts->addWidget(m_dates);
    row->addLayout(texts, 1);
    // Comes on top of the row's spacing of 10, so texts and figure stand 18 px apart.
    row->addSpacing(8);
    m_figure = styledLabel(figure, sized(this, 14, 700, toQColor(c.primary)), this);
    row->addWidget(m_figure);
    column()->addLayout(row);
    setCursor(Qt::PointingHandCursor);
}

QString TimeOffPeriodTile::titleText() const {
    return m_title->text();
}

QString TimeOffPeriodTile::datesText() const {
    return m_dates->text();
}

QString TimeOffPeriodTile::figureText() const {
    return m_figure->text();
}

} // namespace orv
