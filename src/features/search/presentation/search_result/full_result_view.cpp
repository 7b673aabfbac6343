/*
 * Draws the full result page from the search state. Each change signal from the notifier leads to
 * rebuild, which reduces the state to one form, compares a text key of the page with the one last
 * shown, and swaps the body widget when they differ. Results go through buildResults, which has
 * addSection turn each group of hits into cards. The section list and the header, placeholder and
 * content pointers refer into the current body, so rebuild resets them together; the category
 * selector and the notice outlive it. Strip sizes follow the window's width, so fitStrips runs
 * after a build and on resize.
 */
#include "features/search/presentation/search_result/full_result_view.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include "core/components/widgets/failed_load_view.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "features/search/presentation/filters/search_category_selector.h"
#include "features/search/presentation/filters/search_panel_texts.h"
#include "features/search/presentation/search_result/search_result_opener.h"
#include "features/search/presentation/search_result/search_result_texts.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "features/search/state/search_input_notifier.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"

namespace orv {

namespace {

constexpr int kWideFrom = 900;
constexpr int kStripGap = 10;
constexpr int kSectionGap = 20;
constexpr int kCardGap = 8;
constexpr int kPlaceholderWidth = 520;

// Lays its one child out at the centred body's span of its width.
class CentredBody : public QWidget {
public:
    explicit CentredBody(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
        m_column->setSpacing(0);
        m_column->setContentsMargins(0, 0, 0, 0);
    }
    QVBoxLayout* column() const { return m_column; }

protected:
    // The margins are worked out anew from the width at each resize, and the layout then keeps the
    // child centred. A body 1000 px wide gets 140 on the left and 1000 - 140 - 720 = 140 on the
    // right; below 900 both come out as 0.
    void resizeEvent(QResizeEvent* event) override {
        const CentredBodySpan span = centredBodySpan(width());
        m_column->setContentsMargins(span.left, 0, width() - span.left - span.width, 0);
        QWidget::resizeEvent(event);
    }

private:
    QVBoxLayout* m_column;
};

// Gives a frameless area that scrolls one way, with the bar for the other direction switched off.
// The area resizes its content to the viewport; the caller hands that content over with setWidget.
QScrollArea* scrollArea(QWidget* parent, Qt::Orientation orientation) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// The groups of the grouped list: persons, documents, events, then the
// others by their first hit, each in hit order.
QList<std::pair<SearchCategory, QList<ResultEntry>>> groupHits(const QList<ResultEntry>& hits) {
    QList<std::pair<SearchCategory, QList<ResultEntry>>> groups;
    // The three fixed categories go in first, still empty, so their order holds whatever hit comes
    // first. Hits of an event, a category outside the three and a person give persons, events,
    // then that other category; the empty documents group is dropped at the end.
    for (SearchCategory c : {SearchCategory::persons, SearchCategory::documents, SearchCategory::events})
        groups.append({c, {}});
    for (const ResultEntry& hit : hits) {
        // A null entry joins no group, so the counts in the section headers leave it out.
        if (!hit)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == hit->category(); });
        // The iterator has to be taken from insert: growing the list may move it, and the old one
        // would then point nowhere.
        if (it == groups.end())
            it = groups.insert(groups.end(), {hit->category(), {}});
        it->second.append(hit);
    }
    groups.removeIf([](const auto& g) { return g.second.isEmpty(); });
    return groups;
}

} // namespace

CentredBodySpan centredBodySpan(int width) {
    // A negative width gives an empty span rather than a negative one.
    if (width < kWideFrom)
        return {0, std::max(0, width)};
    // At 1000 px, margins of 80 leave 840, 0.72 gives 720, and the left edge is 80 + (840 - 720) /
    // 2 = 140. At 2000 px, margins of 160 leave 1680, 1440 is cut to 1100, and the left edge is
    // 160 + 290 = 450. At 900 the 648 is raised to 720, which still fits the 756 between the
    // margins.
    const int margin = int(std::lround(width * 0.08));
    const int inner = width - 2 * margin;
    const int content = std::min(inner, std::clamp(int(std::lround(width * 0.72)), 720, 1100));
    return {margin + (inner - content) / 2, content};
}

// The width goes in steps: 899 gives 260, 900 to 1199 gives 300, and 1200 upwards gives 340. The
// 900 is also where the centred body gains its margins, but that is measured on the body's own
// width and this on the window's.
int stripCardWidth(int windowWidth) {
    if (windowWidth >= 1200)
        return 340;
    return windowWidth >= kWideFrom ? 300 : 260;
}

int stripHeight(int windowWidth) {
    return windowWidth >= kWideFrom ? 96 : 92;
}

// Adding the tile to the layout makes it a child of the card, so a tile made without a parent is
// deleted with its card.
ResultCard::ResultCard(ResultTileBuilder* tile, QWidget* parent) : QWidget(parent), m_tile(tile) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    // In a card taller than the tile (the strip's), the tile sits in the middle.
    box->addWidget(tile, 0, Qt::AlignVCenter);
}

void ResultCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = BuildContextX::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inward on each side: a 1 px pen is centred on its path, so on the bare edge its
    // outer half would be clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, toQColor(colors.surfaceContainerLow));
    painter.setPen(QPen(toQColor(colors.outlineVariant), 1));
    painter.drawPath(path);
}

FullResultView::FullResultView(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId,
                               QWidget* parent)
    : QWidget(parent), m_scope(scope), m_searchKey(searchKey), m_tenantId(tenantId),
      m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey, tenantId})),
      m_layout(new QVBoxLayout(this)), m_notice(new QLabel(this)) {
    setObjectName(QStringLiteral("fullResultView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_notice->setObjectName(QStringLiteral("openNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 8, 12, 8);
    m_notice->hide();
    m_layout->addWidget(m_notice);
    connect(&m_notifier, &StateHolder::changed, this, &FullResultView::rebuild);
    bindUi(this, [this] {
        applyTextStyle(m_notice, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search)
                                     .withColor(BuildContextX::colors(this).error));
        // Texts, colours and fonts are set while the widgets are built, so an unchanged state
        // still needs new widgets here. The key that rebuild makes is never empty, so an empty
        // m_shown cannot match it and the early return is not taken.
        m_shown.clear();
        rebuild();
    });
}

QString FullResultView::headerText() const {
    return m_header && m_form == Form::results ? m_header->text() : QString();
}

// Visibility is asked relative to this view, so the answer does not depend on the page itself
// being on screen. A hidden label keeps its old text, hence the check.
QString FullResultView::notice() const {
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

// Does nothing without a navigator. An unknown file type shows the notice above the body; any
// other outcome hides what an earlier hit left there.
void FullResultView::openHit(const ResultEntry& hit) {
    Navigator* navigator = navigatorOf(m_scope);
    if (!navigator)
        return;
    const SearchResultOpening opened = openSearchResult(*navigator, hit, m_tenantId, this);
    if (opened == SearchResultOpening::unknownFileType) {
        m_notice->setText(SearchResultTexts::unknownFileType(BuildContextX::l10n(this)));
        m_notice->show();
    } else {
        m_notice->hide();
    }
}

void FullResultView::showPlaceholder(char16_t icon, const QString& title, const QString& message) {
    // The placeholder is the body itself, so both pointers name one widget and rebuild has to
    // reset both.
    m_placeholder = new EmptySelectionPlaceholder(
        {.icon = icon, .title = title, .message = message, .maxWidth = kPlaceholderWidth}, this);
    m_body = m_placeholder;
}

void FullResultView::rebuild() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    // Null while the notifier has no value. The phase then counts as busy, so the branches below
    // that dereference state are not reached without one.
    const SearchInputState* state = async.hasValue() ? &async.value() : nullptr;

    // Rule 1: the label and the hits.
    bool documentContents = false;
    QString label;
    QList<ResultEntry> hits;
    if (state) {
        const QString contents = state->fileContentsFilter()
                                     ? state->fileContentsFilter()->text.value_or(QString()).trimmed()
                                     : QString();
        // The text looked for inside documents counts only with the documents category chosen, its
        // filter added and something left after trimming. It then stands in as the label for a
        // blank query, and picks the placeholder used when nothing is found.
        documentContents = state->selectedCategory() == SearchCategory::documents &&
                           state->isFileContentsFilterAdded() && !contents.isEmpty();
        label = state->query().trimmed();
        if (label.isEmpty() && documentContents)
            label = contents;
        hits = state->inlineResults().value_or(QList<ResultEntry>());
    }

    Form form = Form::notSubmitted;
    const SearchHitsPhase phase = state ? state->inlineHitsPhase() : SearchHitsPhase::busy;
    // The search's own load, or its hits.
    const bool searchFailed = async.hasError();
    Failure failure;
    // The order decides: a failed load of the search goes before failed hits, failure before busy,
    // and busy before a look at the hits, so an empty list during loading is not taken for no
    // results. An answered phase without a committed search stays notSubmitted.
    if (searchFailed || phase == SearchHitsPhase::failed) {
        form = Form::failed;
        failure = searchFailed ? async.failure() : *state->searchFailure();
    } else if (phase == SearchHitsPhase::busy)
        form = Form::loading;
    else if (state->hasCommittedSearch() && hits.isEmpty())
        form = Form::noResults;
    else if (state->hasCommittedSearch())
        form = Form::results;

    // What the page shows; the same again keeps its widgets (and their scroll).
    QString shown = QString::number(int(form)) + u'|' + label + u'|' + QString::number(documentContents) +
                    u'|' + QString::number(int(failure.cause)) + u'|' + failure.message;
    // For results the key also holds the category and the address of each hit, so a new object for
    // the same hit rebuilds the page even if its content is equal.
    if (form == Form::results) {
        shown += u'|' + QString::number(int(state->selectedCategory().value_or(SearchCategory::all)));
        for (const ResultEntry& hit : hits)
            shown += u'|' + QString::number(quintptr(hit.get()), 16);
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    // This comes after the comparison, so a state change that alters nothing on the page leaves
    // the notice standing.
    m_notice->hide();

    // On a desktop layout the selector sits inside the old body, and would be deleted with it if
    // it were not taken out first.
    if (m_selector)
        m_selector->setParent(nullptr);
    if (m_body) {
        // Not at once: a card's tap may be what changed the state.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    m_content = nullptr;
    m_header = nullptr;
    m_placeholder = nullptr;
    m_sections.clear();
    m_form = form;

    switch (form) {
    case Form::failed: {
        auto* view = new FailedLoadView(m_scope, this);
        view->setFailure(searchFailed ? &SearchPanelTexts::searchFailed : &SearchPanelTexts::resultsFailed,
                         failure);
        m_body = view;
        break;
    }
    case Form::loading:
        m_body = SearchPanelTexts::spinner(this);
        break;
    case Form::noResults: {
        const SearchResultTexts::Placeholder p = documentContents
                                                     ? SearchResultTexts::noDocumentContents(l10n)
                                                     : SearchResultTexts::noResults(l10n);
        showPlaceholder(p.icon, p.title, p.message);
        break;
    }
    case Form::results:
        m_body = buildResults(*state, label, hits);
        break;
    case Form::notSubmitted: {
        const SearchResultTexts::Placeholder p = SearchResultTexts::notSubmitted(l10n);
        showPlaceholder(p.icon, p.title, p.message);
        break;
    }
    }
    // The selector has a parent again only if the switch built results on a desktop layout.
    // Otherwise it goes under this view, which then owns it.
    if (m_selector && !m_selector->parent()) {
        // Shown only with results; kept for the next time.
        m_selector->setParent(this);
        m_selector->hide();
    }
    m_layout->addWidget(m_body, 1);
    m_body->show();
}

QWidget* FullResultView::buildResults(const SearchInputState& state, const QString& label,
                                      const QList<ResultEntry>& hits) {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto* body = new CentredBody(this);
    m_content = new QWidget(body);
    body->column()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(8);

    // Unset and all both become nullopt, which leads to the grouped list; one chosen category
    // leads to the flat one.
    const std::optional<SearchCategory> category =
        state.selectedCategory() == SearchCategory::all ? std::nullopt : state.selectedCategory();
    m_header = new ElidedLabel(SearchResultTexts::header(l10n, category, label), 1, m_content);
    m_header->setObjectName(QStringLiteral("fullResultHeader"));
    applyTextStyle(m_header,
                   BuildContextX::textStyle(this, UITextRole::title, UIRegion::search).withWeight(700));
    column->addWidget(m_header);

    if (BuildContextX::isDesktopLayout(this)) {
        if (!m_selector)
            m_selector = new SearchCategorySelector(m_scope, m_searchKey, m_tenantId);
        m_selector->setParent(m_content);
        column->addWidget(m_selector);
        m_selector->show();
    }
    auto* divider = new QWidget(m_content);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).outlineVariant));
    divider->setPalette(palette);
    column->addWidget(divider);

    QScrollArea* scroll = scrollArea(m_content, Qt::Vertical);
    scroll->setObjectName(QStringLiteral("fullResultList"));
    // Made without a parent, as setWidget below makes the scroll area its owner. The stretch after
    // the sections keeps a short list at the top.
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 12, 0, 12);
    rows->setSpacing(0);
    if (category) {
        addSection(rows, list, *category, hits, false);
    } else {
        for (const auto& [c, group] : groupHits(hits))
            addSection(rows, list, c, group, true);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // The strips exist only once addSection has run, and no resize event need follow a rebuild, so
    // their first sizing is done here.
    fitStrips();
    return body;
}

void FullResultView::addSection(QVBoxLayout* column, QWidget* parent, SearchCategory category,
                                const QList<ResultEntry>& hits, bool grouped) {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    // Persons lie in a strip only in the grouped list; as the one chosen category they form a
    // column like the others.
    Section section{.category = category, .horizontal = grouped && category == SearchCategory::persons};
    if (grouped) {
        auto* header = new QWidget(parent);
        header->setObjectName(QStringLiteral("resultSection"));
        auto* line = new QHBoxLayout(header);
        line->setContentsMargins(4, 0, 4, 8);
        line->setSpacing(8);
        auto* icon = new QLabel(header);
        const TextStyle titleStyle = BuildContextX::textStyle(this, UITextRole::title, UIRegion::search);
        icon->setPixmap(materialIconPixmap(SearchResultTexts::categoryIcon(category), 20,
                                           toQColor(BuildContextX::colors(this).primary),
                                           devicePixelRatioF()));
        line->addWidget(icon);
        auto* title = new QLabel(SearchResultTexts::categoryTitle(l10n, category), header);
        applyTextStyle(title, titleStyle.withWeight(600));
        line->addWidget(title, 1);
        section.count = new QLabel(QString::number(hits.size()), header);
        section.count->setObjectName(QStringLiteral("resultSectionCount"));
        applyTextStyle(section.count, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search)
                                          .withColor(BuildContextX::colors(this).onSurfaceVariant));
        line->addWidget(section.count);
        column->addWidget(header);
    }
    if (section.horizontal) {
        section.strip = scrollArea(parent, Qt::Horizontal);
        // Ignored across, so a long row of cards scrolls instead of asking the page for its full
        // width; fixed in height, at the value fitStrips sets.
        section.strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* strip = new QWidget;
        strip->setAutoFillBackground(false);
        auto* cards = new QHBoxLayout(strip);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(kStripGap);
        for (const ResultEntry& hit : hits) {
            ResultCard* c = card(hit, strip);
            section.cards.append(c);
            cards->addWidget(c);
        }
        cards->addStretch(1);
        section.strip->setWidget(strip);
        column->addWidget(section.strip);
    } else {
        for (const ResultEntry& hit : hits) {
            ResultCard* c = card(hit, parent);
            section.cards.append(c);
            column->addWidget(c);
            column->addSpacing(kCardGap);
        }
    }
    // Each card in a column already leaves 8 below it, so a grouped column ends 8 + 20 = 28 above
    // the next header, and a strip 20.
    if (grouped)
        column->addSpacing(kSectionGap);
    m_sections.append(section);
}

ResultCard* FullResultView::card(const ResultEntry& hit, QWidget* parent) {
    // The closure keeps its own copy of the hit, because the list that rebuild passed down is gone
    // by the time of a tap.
    auto* tile =
        new ResultTileBuilder({.result = hit, .onTap = [this, hit] { openHit(hit); }, .selected = false});
    return new ResultCard(tile, parent);
}

void FullResultView::fitStrips() {
    const int windowWidth = window()->width();
    for (const Section& section : std::as_const(m_sections)) {
        if (!section.strip)
            continue;
        // In a window 1000 px wide the cards are 300 by 96. The strip is taller than they are by
        // the scroll bar's height, which leaves the bar room below them.
        const int height = stripHeight(windowWidth);
        for (ResultCard* c : section.cards)
            c->setFixedSize(stripCardWidth(windowWidth), height);
        section.strip->setFixedHeight(height + section.strip->horizontalScrollBar()->sizeHint().height());
    }
}

void FullResultView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitStrips();
}

} // namespace orv
