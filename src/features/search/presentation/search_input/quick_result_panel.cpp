/*
 * Shows the search state as one form at a time. Each change of the notifier runs rebuild(), which
 * picks the form, gets its body widget from spinner(), failure(), message() or list(), and swaps
 * it in if it differs from the one shown. Bodies are created on first use and kept hidden between
 * uses. Recent searches and top hits share one scrolling list, so fillRecent() and fillHits() each
 * clear the other's rows first and otherwise touch only what changed. A theme or language change
 * drops the message and the list and builds them again.
 */
#include "features/search/presentation/search_input/quick_result_panel.h"

#include <typeinfo>

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/presentation/filters/search_category_selector.h"
#include "features/search/presentation/filters/search_panel_texts.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

namespace {

// Counted after trimming: "a " has length 1 and still shows the recent searches, "ab" has 2 and
// shows hits.
constexpr int kMinQueryLength = 2;

// A scroll area as tall as its list, and no taller than its parent lets it.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The stock hint of a scroll area is capped at a size derived from the font, which would cut
    // long lists short. Here a list 240 high without a frame asks for the full 240.
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), content.height() + 2 * frameWidth()};
    }
    // Lets the layout squeeze the area below its list when space is short; the list then scrolls.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// Two hits a tile shows alike: the same record, read the same.
bool showsSame(const ResultEntry& a, const ResultEntry& b) {
    // Also settles two null entries. Past the next check both can be dereferenced.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const ResultModel& x = *a;
    const ResultModel& y = *b;
    if (typeid(x) != typeid(y) || a->key() != b->key() || a->name() != b->name() ||
        a->subtitle() != b->subtitle() || a->category() != b->category() || a->type() != b->type())
        return false;
    return a->showsSameAs(*b);
}

void dropLater(QWidget* widget) {
    // Not at once: its own tap may be what changed the state.
    widget->hide();
    widget->deleteLater();
}

} // namespace

QuickResultPanel::QuickResultPanel(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId,
                                   Params params, QWidget* parent)
    : QWidget(parent), m_scope(scope),
      m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey, tenantId})),
      m_params(std::move(params)), m_layout(new QVBoxLayout(this)),
      m_selector(new SearchCategorySelector(scope, searchKey, tenantId, this)), m_divider(new QWidget(this)) {
    setObjectName(QStringLiteral("quickResultPanel"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_selector);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    m_layout->addWidget(m_divider);
    // The parts take only the height they need; the rest stays free below.
    m_layout->addStretch(1);
    connect(&m_notifier, &StateHolder::changed, this, &QuickResultPanel::rebuild);
    bindUi(this, [this] {
        QPalette palette = m_divider->palette();
        palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).outlineVariant));
        m_divider->setPalette(palette);
        // Texts and styles follow the language and theme: built anew.
        if (m_body)
            m_body->hide();
        // Only the outermost widgets are dropped. The header, rows and tiles are children of the
        // scroll area's content and go with it.
        for (QWidget* built : {static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_scroll)}) {
            if (built)
                dropLater(built);
        }
        // The builders create a widget when its pointer is null, so each pointer into the dropped
        // widgets has to be cleared, and the lists too, or the fill methods would take the old
        // rows for current. The spinner and the failure view are not dropped and keep their
        // pointers.
        m_message = nullptr;
        m_scroll = nullptr;
        m_rows = nullptr;
        m_header = nullptr;
        m_historyRows.clear();
        m_tiles.clear();
        m_hits.clear();
        m_recentNames.clear();
        // With no body on record, rebuild() shows whatever it picks, even a spinner or failure
        // view that was on screen before and has just been hidden.
        m_body = nullptr;
        rebuild();
    });
}

void QuickResultPanel::rebuild() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    QWidget* body = nullptr;
    bool withSelector = true;
    if (async.isLoading()) {
        m_form = Form::stateLoading;
        withSelector = false;
        body = spinner();
    } else if (async.hasError()) {
        m_form = Form::stateFailed;
        withSelector = false;
        body = failure(&SearchPanelTexts::searchFailed, async.failure());
    } else {
        const SearchInputState& state = async.value();
        const bool hasQuery = state.query().trimmed().size() >= kMinQueryLength;
        QList<ResultEntry> topHits;
        // Entries of another type are left out, so quick results made up only of those count as
        // empty and lead to the searching or noResults form.
        for (const ResultEntry& hit : state.quickResults()) {
            if (hit && hit->type() == SearchResultType::normal)
                topHits.append(hit);
        }
        // The order of the cases matters. A failure wins over hits still held. Loading counts only
        // while there are no hits: if "ab" has hits and "abc" is being searched with those still
        // in the state, they stay on screen and no spinner flashes in between.
        if (const std::optional<Failure> failed = state.searchFailure()) {
            m_form = Form::searchFailed;
            body = failure(&SearchPanelTexts::resultsFailed, *failed);
        } else if (!hasQuery && state.recentResults().isEmpty()) {
            m_form = Form::nothing;
            withSelector = false;
        } else if (hasQuery && topHits.isEmpty() && state.isLoading()) {
            m_form = Form::searching;
            body = spinner();
        } else if (hasQuery && topHits.isEmpty()) {
            m_form = Form::noResults;
            body = message(SearchPanelTexts::noResults(l10n));
        } else {
            // The cases above leave only two ways to get here: a query with at least one hit, or
            // no query and at least one recent search.
            m_form = hasQuery ? Form::hits : Form::recent;
            body = list(hasQuery);
            if (hasQuery)
                fillHits(topHits);
            else
                fillRecent(state.recentResults());
        }
    }
    m_selector->setVisible(withSelector);
    m_divider->setVisible(withSelector);
    // While typing stays within one form, the body is the same widget and was refilled in place,
    // so nothing is hidden, shown or measured again here.
    if (body != m_body) {
        if (m_body)
            m_body->hide();
        m_body = body;
        // At once, not when the layout gets to it: a host may measure now.
        if (m_body)
            m_body->show();
        updateGeometry();
    }
}

void QuickResultPanel::addBody(QWidget* body) {
    // A widget hidden explicitly stays hidden when the panel is shown. Only rebuild() makes a body
    // visible, which keeps the bodies in the layout from showing together.
    body->hide();
    // Under the selector and its divider, above the free space.
    m_layout->insertWidget(2, body);
}

QWidget* QuickResultPanel::spinner() {
    if (!m_spinner) {
        m_spinner = SearchPanelTexts::spinner(this);
        addBody(m_spinner);
    }
    return m_spinner;
}

// The view survives a language change, unlike the message label, so it is handed the function that
// gives the sentence and not a finished text.
QWidget* QuickResultPanel::failure(QString (*text)(const AppLocalizations&), const Failure& why) {
    if (!m_failure) {
        m_failure = new FailedLoadView(m_scope, this);
        addBody(m_failure);
    }
    m_failure->setFailure(text, why);
    return m_failure;
}

QWidget* QuickResultPanel::message(const QString& text) {
    if (!m_message) {
        m_message = SearchPanelTexts::message(this, text);
        addBody(m_message);
    } else if (m_message->text() != text) {
        m_message->setText(text);
    }
    return m_message;
}

QWidget* QuickResultPanel::list(bool hasQuery) {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    if (!m_scroll) {
        m_scroll = new FittingScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The content follows the width of the viewport, so the rows span the panel and need no
        // horizontal scrolling.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Maximum makes the size hint the upper limit: the area never grows past its list, and the
        // stretch below takes the rest.
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Transparent, so that the free background is the panel's own.
        m_scroll->viewport()->setAutoFillBackground(false);

        auto* rows = new QWidget;
        rows->setAutoFillBackground(false);
        m_rows = new QVBoxLayout(rows);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
        m_header = new QLabel(rows);
        m_header->setObjectName(QStringLiteral("quickResultHeader"));
        m_header->setContentsMargins(4, 4, 4, 4);
        applyTextStyle(m_header,
                       BuildContextX::textStyle(this, UITextRole::label, UIRegion::search).withWeight(700));
        m_rows->addWidget(m_header);
        m_scroll->setWidget(rows);
        addBody(m_scroll);
    }
    const QString header =
        hasQuery ? SearchPanelTexts::topResults(l10n) : SearchPanelTexts::recentSearches(l10n);
    if (m_header->text() != header)
        m_header->setText(header);
    return m_scroll;
}

// Empties the rows together with the copies they are compared against. The header stays, as both
// kinds of list use it.
void QuickResultPanel::dropRows() {
    for (ListTileRow* row : std::as_const(m_historyRows))
        dropLater(row);
    m_historyRows.clear();
    m_recentNames.clear();
    for (ResultTileBuilder* tile : std::as_const(m_tiles))
        dropLater(tile);
    m_tiles.clear();
    m_hits.clear();
}

// Tile i shows hit i, and on entry m_hits still holds the hits of the previous fill. Going from A,
// B, C to A, D keeps tile 0, replaces tile 1 and drops tile 2 in the closing loop.
void QuickResultPanel::fillHits(const QList<ResultEntry>& topHits) {
    if (!m_historyRows.isEmpty())
        dropRows();
    // A tile that shows its hit alike stays; the others are made anew.
    for (qsizetype i = 0; i < topHits.size(); ++i) {
        if (i < m_tiles.size() && showsSame(m_hits.at(i), topHits.at(i)))
            continue;
        // The tap looks its hit up by index and does not capture it, so that a tile that was kept
        // hands out the entry the state holds now. The bounds check covers a tap from a tile whose
        // place in the list has gone.
        auto* tile = new ResultTileBuilder({.result = topHits.at(i),
                                            .onTap =
                                                [this, i] {
                                                    if (m_params.onResultSelected && i < m_hits.size())
                                                        m_params.onResultSelected(m_hits.at(i));
                                                },
                                            .selected = false},
                                           m_rows->parentWidget());
        if (i < m_tiles.size()) {
            // The layout hands back the former tile's item.
            delete m_rows->replaceWidget(m_tiles.at(i), tile);
            dropLater(m_tiles.at(i));
            m_tiles[i] = tile;
        } else {
            m_rows->addWidget(tile);
            m_tiles.append(tile);
        }
    }
    while (m_tiles.size() > topHits.size())
        dropLater(m_tiles.takeLast());
    // Done even when all tiles stayed: they may look the same while the entries behind them are
    // new ones. It must come after the loop, which compares against the old hits.
    m_hits = topHits;
}

void QuickResultPanel::fillRecent(const QList<ResultEntry>& recent) {
    QStringList names;
    for (const ResultEntry& entry : recent) {
        if (entry)
            names.append(entry->name());
    }
    // Rows are replaced all together or not at all. The same names in the same order leave them
    // alone; one name more, or a change of order, builds them all again.
    if (!m_tiles.isEmpty() || names != m_recentNames)
        dropRows();
    // Rows still here at this point show exactly these names.
    if (!m_historyRows.isEmpty() || names.isEmpty())
        return;
    const QIcon history = materialIcon(QStringLiteral("history"), ListTileRow::kIconSize,
                                       toQColor(BuildContextX::colors(this).onSurfaceVariant));
    for (const QString& name : std::as_const(names)) {
        // A tap changes the query, and through the notifier that can run rebuild() and drop this
        // very row while its handler is still running, which is why dropRows() defers the
        // deletion. The name is captured by value for the same reason.
        auto* row = new ListTileRow({.region = UIRegion::search,
                                     .leadingKind = AppLeadingKind::icon,
                                     .icon = history,
                                     .title = name,
                                     .onTap = [this, name] { m_notifier.setQuery(name); },
                                     .dense = true},
                                    m_rows->parentWidget());
        m_historyRows.append(row);
        m_rows->addWidget(row);
    }
    m_recentNames = names;
}

void QuickResultPanel::mousePressEvent(QMouseEvent* event) {
    // Only the list form has a tappable background.
    if (event->button() == Qt::LeftButton && (m_form == Form::recent || m_form == Form::hits)) {
        // Presses arrive here only where no child took them. Accepting one also brings the
        // matching release to the panel, where the base class would let the press pass on to the
        // parent.
        m_backgroundPressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QuickResultPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The release is consumed even if the form has changed since the press. It counts as a tap
    // only if the pointer is still inside the panel, so dragging out cancels it.
    if (m_backgroundPressed && event->button() == Qt::LeftButton) {
        m_backgroundPressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()) && m_params.onBackgroundTap)
            m_params.onBackgroundTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace orv
