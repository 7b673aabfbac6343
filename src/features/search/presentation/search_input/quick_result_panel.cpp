#include "features/search/presentation/search_input/quick_result_panel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include "core/components/widgets/list_tile_row.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/presentation/search_input/search_category_selector.h"
#include "features/search/presentation/search_input/search_panel_texts.h"
#include "features/search/states/search_input_notifier.h"
#include "features/search/widgets/search_tile/result_tiles.h"

namespace orv {

namespace {

constexpr int kMinQueryLength = 2;

// A scroll area as tall as its list, and no taller than its parent lets it.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), content.height() + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace

QuickResultPanel::QuickResultPanel(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId,
                                   Params params, QWidget* parent)
    : QWidget(parent), m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey, tenantId})),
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
        rebuild();
    });
}

void QuickResultPanel::rebuild() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    if (m_body) {
        // Not at once: a row's tap may be what changed the state.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    m_historyRows.clear();
    m_tiles.clear();

    bool withSelector = true;
    if (async.isLoading()) {
        m_form = Form::stateLoading;
        withSelector = false;
        m_body = SearchPanelTexts::spinner(this);
    } else if (async.hasError()) {
        m_form = Form::stateFailed;
        withSelector = false;
        m_body = SearchPanelTexts::message(this, SearchPanelTexts::loadFailed(l10n));
    } else {
        const SearchInputState& state = async.value();
        const bool hasQuery = state.query().trimmed().size() >= kMinQueryLength;
        QList<ResultEntry> topHits;
        for (const ResultEntry& hit : state.quickResults()) {
            if (hit && hit->type() == SearchResultType::normal)
                topHits.append(hit);
        }
        if (state.errorMessage()) {
            m_form = Form::searchFailed;
            m_body = SearchPanelTexts::message(this, SearchPanelTexts::loadFailed(l10n));
        } else if (!hasQuery && state.recentResults().isEmpty()) {
            m_form = Form::nothing;
            withSelector = false;
        } else if (hasQuery && topHits.isEmpty() && state.isLoading()) {
            m_form = Form::searching;
            m_body = SearchPanelTexts::spinner(this);
        } else if (hasQuery && topHits.isEmpty()) {
            m_form = Form::noResults;
            m_body = SearchPanelTexts::message(this, SearchPanelTexts::noResults(l10n));
        } else {
            m_form = hasQuery ? Form::hits : Form::recent;
            m_body = buildList(state, topHits, hasQuery);
        }
    }
    m_selector->setVisible(withSelector);
    m_divider->setVisible(withSelector);
    if (m_body) {
        m_layout->insertWidget(2, m_body);
        // At once, not when the layout gets to it: a host may measure now.
        m_body->show();
    }
    updateGeometry();
}

QWidget* QuickResultPanel::buildList(const SearchInputState& state, const QList<ResultEntry>& topHits,
                                     bool hasQuery) {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto* scroll = new FittingScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Transparent, so that the free background is the panel's own.
    scroll->viewport()->setAutoFillBackground(false);

    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* header = new QLabel(
        hasQuery ? SearchPanelTexts::topResults(l10n) : SearchPanelTexts::recentSearches(l10n), list);
    header->setObjectName(QStringLiteral("quickResultHeader"));
    header->setContentsMargins(4, 4, 4, 4);
    applyTextStyle(header,
                   BuildContextX::textStyle(this, UITextRole::label, UIRegion::search).withWeight(700));
    rows->addWidget(header);

    if (hasQuery) {
        for (const ResultEntry& hit : topHits) {
            auto* tile = new ResultTileBuilder({.result = hit,
                                                .onTap =
                                                    [this, hit] {
                                                        if (m_params.onResultSelected)
                                                            m_params.onResultSelected(hit);
                                                    },
                                                .selected = false},
                                               list);
            m_tiles.append(tile);
            rows->addWidget(tile);
        }
    } else {
        const QIcon history = materialIcon(QStringLiteral("history"), ListTileRow::kIconSize,
                                           toQColor(BuildContextX::colors(this).onSurfaceVariant));
        for (const ResultEntry& recent : state.recentResults()) {
            if (!recent)
                continue;
            const QString name = recent->name();
            auto* row = new ListTileRow({.region = UIRegion::search,
                                         .leadingKind = AppLeadingKind::icon,
                                         .icon = history,
                                         .title = name,
                                         .onTap = [this, name] { m_notifier.setQuery(name); },
                                         .dense = true},
                                        list);
            m_historyRows.append(row);
            rows->addWidget(row);
        }
    }
    scroll->setWidget(list);
    return scroll;
}

void QuickResultPanel::mousePressEvent(QMouseEvent* event) {
    // Only the list form has a tappable background.
    if (event->button() == Qt::LeftButton && (m_form == Form::recent || m_form == Form::hits)) {
        m_backgroundPressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QuickResultPanel::mouseReleaseEvent(QMouseEvent* event) {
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
