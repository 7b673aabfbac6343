/*
 * Builds a grid's title row with its collapsible search field, and the popup menu that edits the
 * grid's filters. The header reads filter values from the params its owner hands in; opening the
 * menu copies them into a FilterMenuContent, which keeps its own selection. A click there updates
 * that selection, redraws the menu and then calls the filter's onChanged, and the header's icon
 * follows once the owner answers with setParams. Search text takes a shorter path, from the field
 * through searchEdited to the owner. Lists in the menu are matched by index, so their order must
 * stay the same.
 */
#include "modules/key_management/presentation/form_kit/grid_section_header.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/flow_layout.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "shared/controls/calendar/widgets/date_picker_dialogs.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"

namespace orv {

namespace {

constexpr int kChipSpacing = 6;
constexpr int kMenuPadding = 12;
constexpr int kMenuMinHeight = 48;
constexpr int kBoxRadius = 8;

// Replaces the alpha byte and keeps the colour's other three, so any alpha the colour had is lost.
// The opacity must lie between 0 and 1: 0.6 gives 153, or 0x99.
Argb withOpacity(Argb color, double opacity) {
    return (Argb(std::lround(opacity * 255)) << 24) | (color & 0x00FFFFFFu);
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    bindUi(label, [label] {
        applyTextStyle(label,
                       BuildContextX::textStyle(label, UITextRole::label, UIRegion::content).withWeight(600));
    });
    return label;
}

} // namespace

// The box of a date filter: the period or an invitation to choose one, and
// a clear button while a period is set.
class FilterMenuContent::RangeBox : public QAbstractButton {
public:
    // The labels let mouse clicks through to the box, while the tool button takes its own, so
    // clearing a period does not open the picker as well.
    explicit RangeBox(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 6, 6, 6);
        layout->setSpacing(8);
        icon = new QLabel(this);
        caption = new QLabel(this);
        clear = new QToolButton(this);
        clear->setAutoRaise(true);
        clear->setCursor(Qt::ArrowCursor);
        layout->addWidget(icon);
        layout->addWidget(caption, 1);
        layout->addWidget(clear);
        bindUi(this, [this] {
            const ColorScheme& s = BuildContextX::colors(this);
            applyTextStyle(caption, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
            icon->setPixmap(materialIconPixmap(QStringLiteral("date_range"), 18, toQColor(s.onSurfaceVariant),
                                               devicePixelRatioF()));
            clear->setIcon(materialIcon(QStringLiteral("close"), 16, toQColor(s.onSurfaceVariant)));
            update();
        });
    }

    // Public because FilterMenuContent connects the clear button and writes the caption itself.
    // The box holds no period of its own, and both parts are brought up to date in refresh.
    QLabel* icon;
    QLabel* caption;
    QToolButton* clear;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel pen on the outermost pixels. In a box 100
        // wide the line runs from 0.5 to 99.5; without the inset half of it would be cut off at
        // the edge.
        p.setPen(QPen(toQColor(BuildContextX::colors(this).outline), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
    }
};

// Builds one heading and chip row per choice filter, then one heading and box per date filter.
// Each pass also appends the starting value, so index i means the same filter in m_filters,
// m_selected and m_chips, and likewise in m_dateFilters, m_selectedRanges and m_rangeBoxes.
// Nothing adds to or removes from these lists afterwards, which is why the click handlers can hold
// a plain index.
FilterMenuContent::FilterMenuContent(QList<GridFilterOption> filters,
                                     QList<GridDateRangeFilterOption> dateFilters, QWidget* dialogContext,
                                     QWidget* parent)
    : QWidget(parent), m_filters(std::move(filters)), m_dateFilters(std::move(dateFilters)),
      m_dialogContext(dialogContext) {
    setMinimumHeight(kMenuMinHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMenuPadding, kMenuPadding, kMenuPadding, kMenuPadding);
    column->setSpacing(8);

    for (int i = 0; i < m_filters.size(); ++i) {
        const GridFilterOption& filter = m_filters[i];
        m_selected << filter.selected;
        column->addWidget(heading(filter.label, this));
        auto* chipRow = new QWidget(this);
        auto* flow = new FlowLayout(chipRow, kChipSpacing, kChipSpacing);
        QList<ChoiceChip*> chips;
        for (const QString& option : filter.options) {
            auto* chip = new ChoiceChip(option, UIRegion::search, chipRow);
            flow->addWidget(chip);
            // The closure holds its own copy of the option text, since the loop's reference does
            // not outlive the loop. It asks for the opposite of what the chip shows, and refresh
            // then sets the chip from the stored selection.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, i, option, chip] { toggle(i, option, !chip->isChosen()); });
            chips << chip;
        }
        m_chips << chips;
        column->addWidget(chipRow);
    }

    for (int i = 0; i < m_dateFilters.size(); ++i) {
        m_selectedRanges << m_dateFilters[i].value;
        column->addWidget(heading(m_dateFilters[i].label, this));
        auto* box = new RangeBox(this);
        connect(box, &QAbstractButton::clicked, this, [this, i] { pickDateRange(i); });
        connect(box->clear, &QAbstractButton::clicked, this, [this, i] { clearDateRange(i); });
        m_rangeBoxes << box;
        column->addWidget(box);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_reset = new QPushButton(this);
    m_done = new QPushButton(this);
    actions->addWidget(m_reset);
    actions->addWidget(m_done);
    column->addSpacing(4);
    column->addLayout(actions);
    connect(m_reset, &QPushButton::clicked, this, &FilterMenuContent::resetAll);
    connect(m_done, &QPushButton::clicked, this, &FilterMenuContent::doneRequested);

    // Bound after the widgets are made, because the closure reaches the buttons, the boxes and,
    // through refresh, the chips. It ends in refresh because the invitation in an empty range box
    // is localized text too.
    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_reset->setText(l.pick(u"Zurücksetzen", u"Reset", u"Réinitialiser", u"Ripristina"));
        m_done->setText(l.pick(u"Fertig", u"Done", u"Terminé", u"Fatto"));
        applyButtonStyle(m_reset, BuildContextX::textButtonStyle(this, UIRegion::content),
                         ButtonDensity::compact);
        applyButtonStyle(m_done, BuildContextX::filledButtonStyle(this, UIRegion::content),
                         ButtonDensity::compact);
        for (RangeBox* box : std::as_const(m_rangeBoxes))
            box->clear->setToolTip(l.pick(u"Zeitraum entfernen", u"Clear date range", u"Effacer la période",
                                          u"Rimuovi periodo"));
        refresh();
    });
}

// Judges by the menu's own copies, so the answer is right even before the owner has reacted to a
// change.
bool FilterMenuContent::hasActiveSelection() const {
    return std::any_of(m_selected.cbegin(), m_selected.cend(),
                       [](const QSet<QString>& s) { return !s.isEmpty(); }) ||
           std::any_of(m_selectedRanges.cbegin(), m_selectedRanges.cend(),
                       [](const std::optional<GridDateRange>& r) { return r.has_value(); });
}

// QList::value yields a null pointer for an index out of range, so callers may ask for a box that
// does not exist.
QAbstractButton* FilterMenuContent::rangeBox(int dateFilter) const {
    return m_rangeBoxes.value(dateFilter);
}

QAbstractButton* FilterMenuContent::rangeClearButton(int dateFilter) const {
    RangeBox* box = m_rangeBoxes.value(dateFilter);
    return box ? box->clear : nullptr;
}

// Returns what the box shows, which is the invitation to choose while no period is set. An unknown
// index gives an empty string.
QString FilterMenuContent::rangeText(int dateFilter) const {
    RangeBox* box = m_rangeBoxes.value(dateFilter);
    return box ? box->caption->text() : QString();
}

// An unknown filter index is ignored. The option itself is not checked against the filter's list,
// and setting it to the state it already has still notifies the owner.
void FilterMenuContent::toggle(int filter, const QString& option, bool selected) {
    if (filter < 0 || filter >= m_selected.size())
        return;
    if (selected)
        m_selected[filter].insert(option);
    else
        m_selected[filter].remove(option);
    refresh();
    // The owner gets the whole set, not the single change: with "A" chosen, switching on "B" hands
    // over both. The closure comes from this menu's copy of the filters, so it stays in place even
    // if the owner gives the header new params meanwhile.
    if (m_filters[filter].onChanged)
        m_filters[filter].onChanged(m_selected[filter]);
}

// Opens the picker on the current period, if there is one, within the filter's first and last day.
// The answer arrives in a callback, so nothing changes here before the user has chosen.
void FilterMenuContent::pickDateRange(int dateFilter) {
    if (dateFilter < 0 || dateFilter >= m_dateFilters.size())
        return;
    const GridDateRangeFilterOption& filter = m_dateFilters[dateFilter];
    DateRangePickerOptions options;
    options.helpText = filter.label;
    options.firstDay = AppDate::calendarDate(filter.firstDate);
    options.lastDay = AppDate::calendarDate(filter.lastDate);
    if (const std::optional<GridDateRange>& current = m_selectedRanges[dateFilter]) {
        options.initialStart = AppDate::calendarDate(current->start);
        options.initialEnd = AppDate::calendarDate(current->end);
    }
    // The picker is drawn inside the main window; a popup menu above it
    // would take its clicks, so the menu steps aside until the answer.
    QPointer<QWidget> popup = window() != this && window()->windowType() == Qt::Popup ? window() : nullptr;
    if (popup)
        popup->hide();
    // Falls back to the menu itself when no context was given or it has since been destroyed,
    // which the QPointer reports as null.
    QWidget* context = m_dialogContext ? m_dialogContext.data() : this;
    showDateRangePickerDialog(
        context, options,
        [self = QPointer<FilterMenuContent>(this), popup, dateFilter](std::optional<PickedDateRange> picked) {
            // A menu closed meanwhile takes no answer.
            if (!self)
                return;
            // The menu returns before the answer is looked at, so cancelling brings it back too,
            // with the period left as it was.
            if (popup)
                popup->show();
            if (!picked)
                return;
            // The index was checked before the picker opened and the lists keep their length, so
            // it still fits here.
            self->setRange(dateFilter, GridDateRange{AppTime::fromWallClock(picked->start),
                                                     AppTime::fromWallClock(picked->end)});
        });
}

// Checks the index because setRange does not.
void FilterMenuContent::clearDateRange(int dateFilter) {
    if (dateFilter >= 0 && dateFilter < m_selectedRanges.size())
        setRange(dateFilter, std::nullopt);
}

// Shared by picking and clearing, with no value meaning no period. The index must be valid. The
// menu is redrawn before the owner is told, so it already shows the new state when the callback
// runs.
void FilterMenuContent::setRange(int dateFilter, const std::optional<GridDateRange>& range) {
    m_selectedRanges[dateFilter] = range;
    refresh();
    if (m_dateFilters[dateFilter].onChanged)
        m_dateFilters[dateFilter].onChanged(range);
}

// Empties every selection first, redraws once and only then notifies, so no callback meets a
// half-reset menu. Filters that were already empty are reported as well: two choice filters and
// one date filter, each with a callback, give one redraw and three calls.
void FilterMenuContent::resetAll() {
    for (QSet<QString>& set : m_selected)
        set.clear();
    for (std::optional<GridDateRange>& range : m_selectedRanges)
        range.reset();
    refresh();
    for (const GridFilterOption& filter : std::as_const(m_filters)) {
        if (filter.onChanged)
            filter.onChanged({});
    }
    for (const GridDateRangeFilterOption& filter : std::as_const(m_dateFilters)) {
        if (filter.onChanged)
            filter.onChanged(std::nullopt);
    }
}

// Derives what the chips, range boxes and reset button show from the stored selection, so a change
// is made there first and then followed by this call.
void FilterMenuContent::refresh() {
    for (int i = 0; i < m_chips.size(); ++i) {
        // The chip's text is the key into the selected set, so it must equal the option string
        // exactly.
        for (ChoiceChip* chip : std::as_const(m_chips[i]))
            chip->setChosen(m_selected[i].contains(chip->text()));
    }
    const AppLocalizations& l = BuildContextX::l10n(this);
    for (int i = 0; i < m_rangeBoxes.size(); ++i) {
        RangeBox* box = m_rangeBoxes[i];
        const std::optional<GridDateRange>& range = m_selectedRanges[i];
        box->caption->setText(range ? formatGridDate(range->start) + QStringLiteral(" – ") +
                                          formatGridDate(range->end)
                                    : l.pick(u"Zeitraum wählen…", u"Select date range…",
                                             u"Choisir une période…", u"Seleziona periodo…"));
        // A hidden button takes no room in the layout, which leaves the caption the full width
        // while no period is set.
        box->clear->setVisible(range.has_value());
    }
    m_reset->setEnabled(hasActiveSelection());
    // Sent on every refresh, whether or not the height changed; the receiver works out the
    // difference.
    emit contentChanged();
}

GridSectionHeader::GridSectionHeader(Params params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_bar = new QWidget(this);
    // The style sheet in restyle selects the bar by this name, which keeps its background off the
    // label and buttons inside. Both places must use the same name.
    m_bar->setObjectName(QStringLiteral("gridSectionBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(12, 4, 4, 4);
    row->setSpacing(2);
    m_title = new QLabel(m_bar);
    m_searchToggle = new QToolButton(m_bar);
    m_filterButton = new QToolButton(m_bar);
    for (QToolButton* button : {m_searchToggle, m_filterButton}) {
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(m_title, 1);
    row->addWidget(m_searchToggle);
    row->addWidget(m_filterButton);
    column->addWidget(m_bar);

    m_search = new AppTextField(QString(), this);
    m_search->hide();
    m_clearSearch = m_search->addTrailingAction(QIcon());
    m_clearSearch->setVisible(false);
    column->addWidget(m_search);
    // Takes up spare height, so the bar and the search field stay at the top.
    column->addStretch(1);

    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchOpen(!m_searchOpen); });
    connect(m_filterButton, &QToolButton::clicked, this, &GridSectionHeader::openFilterMenu);
    connect(m_search, &AppTextField::textChanged, this, &GridSectionHeader::searchEdited);
    // Clears through the line edit, so the change is reported as if typed and searchEdited passes
    // the empty search on.
    connect(m_clearSearch, &QAction::triggered, m_search->lineEdit(), &QLineEdit::clear);
    bindUi(this, [this] { restyle(); });
}

GridSectionHeader::~GridSectionHeader() = default;

// A menu that is already open keeps the values it was opened with; the ones given here reach the
// next menu.
void GridSectionHeader::setParams(Params params) {
    m_params = std::move(params);
    restyle();
}

bool GridSectionHeader::hasFilters() const {
    return !m_params.filters.isEmpty() || !m_params.dateFilters.isEmpty();
}

// Reads the owner's values, not the open menu's, so the button is highlighted only after the owner
// has handed the change back.
bool GridSectionHeader::hasActiveFilters() const {
    return std::any_of(m_params.filters.cbegin(), m_params.filters.cend(),
                       [](const GridFilterOption& f) { return !f.selected.isEmpty(); }) ||
           std::any_of(m_params.dateFilters.cbegin(), m_params.dateFilters.cend(),
                       [](const GridDateRangeFilterOption& f) { return f.value.has_value(); });
}

// Closing also ends the search: emptying the field runs searchEdited, which gives the owner an
// empty text. The flag is set before that, because the owner may answer with setParams, whose
// restyle must already see the new state.
void GridSectionHeader::setSearchOpen(bool open) {
    m_searchOpen = open;
    if (!open)
        m_search->setText(QString());
    m_search->setVisible(open);
    if (open)
        m_search->setFocus();
    restyle();
}

void GridSectionHeader::searchEdited() {
    // Goes by the raw text: with only spaces typed the clear action shows, although the owner
    // receives an empty search.
    m_clearSearch->setVisible(!m_search->text().isEmpty());
    // A copy: the owner's answer to the search may give this header new
    // params (setParams), replacing the closure while it runs.
    const std::function<void(const QString&)> onSearchChanged = m_params.onSearchChanged;
    if (onSearchChanged)
        onSearchChanged(m_search->text().toLower().trimmed());
}

// Runs again on new params, on each search toggle and through the binding, so it must stay
// repeatable.
void GridSectionHeader::restyle() {
    const ColorScheme& s = BuildContextX::colors(this);
    const AppLocalizations& l = BuildContextX::l10n(this);
    const int iconSize = BuildContextX::iconButtonSize(this);
    const QColor muted = toQColor(withOpacity(s.onSurface, 0.6));

    // A container colour of 0 counts as not set and falls back to the plain surface.
    m_bar->setStyleSheet(
        QStringLiteral("QWidget#gridSectionBar { background-color: %1; border-radius: 10px; }")
            .arg(cssColor(s.surfaceContainerHigh ? s.surfaceContainerHigh : s.surface)));
    m_title->setText(m_params.title);
    applyTextStyle(m_title,
                   BuildContextX::textStyle(this, UITextRole::title, UIRegion::content).withWeight(600));

    m_searchToggle->setIcon(m_searchOpen
                                ? materialIcon(QStringLiteral("search_off"), iconSize, toQColor(s.primary))
                                : materialIcon(QStringLiteral("search"), iconSize, muted));
    m_searchToggle->setToolTip(
        m_searchOpen ? l.pick(u"Suche schließen", u"Close search", u"Fermer la recherche", u"Chiudi ricerca")
                     : l.pick(u"Suche", u"Search", u"Rechercher", u"Cerca"));

    m_filterButton->setVisible(hasFilters());
    m_filterButton->setIcon(materialIcon(QStringLiteral("filter_list"), iconSize,
                                         hasActiveFilters() ? toQColor(s.primary) : muted));
    m_filterButton->setToolTip(l.pick(u"Filter", u"Filter", u"Filtrer", u"Filtro"));

    QLineEdit* edit = m_search->lineEdit();
    edit->setPlaceholderText(m_params.searchHint);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 4px 8px; }")
            .arg(cssColor(s.outlineVariant)));
    // Created once and reused, as each further addAction would put another icon into the field.
    if (m_searchIcon == nullptr)
        m_searchIcon = edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_searchIcon->setIcon(materialIcon(QStringLiteral("search"), iconSize, toQColor(s.onSurfaceVariant)));
    m_clearSearch->setIcon(materialIcon(QStringLiteral("close"), iconSize, toQColor(s.onSurfaceVariant)));
    m_clearSearch->setToolTip(
        l.pick(u"Suche leeren", u"Clear search", u"Effacer la recherche", u"Cancella ricerca"));
}

// Replaces a menu that is still open, then builds a new one from the current params. m_popup and
// m_menu must be set before menuPanelSize is called, since it measures m_menu.
void GridSectionHeader::openFilterMenu() {
    if (!hasFilters())
        return;
    if (m_popup)
        m_popup->close();
    const ColorScheme& s = BuildContextX::colors(this);
    auto* popup =
        new CommandBarPopup({.cornerRadius = 8,
                             .elevation = 8,
                             .background = s.surfaceContainerLow ? s.surfaceContainerLow : s.surface,
                             .border = s.outlineVariant,
                             .inset = 0},
                            this);
    popup->setAnchor(m_filterButton);
    auto* content = new FilterMenuContent(m_params.filters, m_params.dateFilters, this, popup);
    content->setMinimumWidth(kMenuMinWidth);
    content->setMaximumWidth(kMenuMaxWidth);
    popup->contentLayout()->addWidget(content);
    connect(content, &FilterMenuContent::doneRequested, popup, &QWidget::close);
    m_popup = popup;
    m_menu = content;
    // A chosen chip grows and may wrap its row: the menu grows with it.
    connect(content, &FilterMenuContent::contentChanged, popup, [this] {
        // Only the panel's difference is added, so whatever the popup keeps around it stays the
        // same. A popup 300 high with a panel of 260 that now needs 290 becomes 330.
        const QSize panel = menuPanelSize();
        m_popup->resize(m_popup->width(),
                        m_popup->height() + panel.height() - m_popup->panelGeometry().height());
    });

    // Just below the button, its left edges aligned, kept inside the window.
    const QSize panel = menuPanelSize();
    QPoint topLeft = m_filterButton->mapToGlobal(QPoint(0, m_filterButton->height()));
    const QRect frame(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    // QRect::right() is the last pixel inside, hence the + 1. In a window from 100 to 900 a panel
    // 340 wide may start at 560 at most, so a button at 700 moves it left. If the window is
    // narrower than the panel, the inner max keeps the upper bound from dropping below the lower,
    // which std::clamp requires, and the menu starts at the left edge.
    topLeft.setX(
        std::clamp(topLeft.x(), frame.left(), std::max(frame.left(), frame.right() + 1 - panel.width())));
    popup->showAt(QRect(topLeft, panel));
}

// Fixes the width first, because the height depends on how the chips wrap at that width. A hint of
// 500 becomes 340 and one of 200 becomes 300; the height is never below kMenuMinHeight.
QSize GridSectionHeader::menuPanelSize() const {
    const int width = std::clamp(m_menu->sizeHint().width(), kMenuMinWidth, kMenuMaxWidth);
    const int height =
        m_menu->hasHeightForWidth() ? m_menu->heightForWidth(width) : m_menu->sizeHint().height();
    return QSize(width, std::max(height, kMenuMinHeight));
}

} // namespace orv
