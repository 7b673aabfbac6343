/*
 * Turns the search input state into a row of category chips and hands the picked chip back to that
 * state. The notifier's change signal and the callback given to bindUi both lead to rebuild(),
 * which replaces the content only when a text summary of what it would show differs from the last
 * one. While the categories load, or after they failed, a spinner or a failure view takes the
 * place of the chips. choose() touches no widget itself; it only sets the category on the
 * notifier.
 */
#include "features/search/presentation/filters/search_category_selector.h"

#include <QBoxLayout>

#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/mappers/search_result_mapper.h"
#include "features/search/presentation/filters/search_panel_texts.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

SearchCategorySelector::SearchCategorySelector(AppScope& scope, const SearchFamilyKey& searchKey,
                                               int tenantId, QWidget* parent)
    : QWidget(parent), m_scope(scope),
      m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey, tenantId})),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_notifier, &StateHolder::changed, this, &SearchCategorySelector::rebuild);
    bindUi(this, [this] {
        // With the summary emptied, rebuild() gets past its comparison even when the labels and
        // the choice are the same as before.
        m_shown.clear();
        rebuild();
    });
}

void SearchCategorySelector::rebuild() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const AsyncValue<SearchInputState>& async = m_notifier.state();

    QStringList labels;
    QString chosen = SearchPanelTexts::allLabel(l10n);
    QString shown;
    if (async.isLoading()) {
        shown = QStringLiteral("loading");
    } else if (async.hasError()) {
        // Message and cause are both part of the summary, so a different failure replaces the view
        // of the earlier one.
        shown = QStringLiteral("failed:") + async.errorMessage() + QString::number(int(async.errorCause()));
    } else {
        const SearchInputState& state = async.value();
        for (SearchCategory category : state.availableCategories())
            labels.append(SearchResultMapper::searchCategoryLabel(l10n, category));
        if (state.selectedCategory())
            chosen = SearchResultMapper::searchCategoryLabel(l10n, *state.selectedCategory());
        // Categories A and B with B chosen give "A", "B" and ">B" on three lines. The last line
        // makes a change of the choice alone count as a change.
        shown =
            labels.isEmpty() ? QStringLiteral("none") : labels.join(u'\n') + QStringLiteral("\n>") + chosen;
    }
    if (shown == m_shown)
        return;
    m_shown = shown;

    if (m_content) {
        // Not at once: a chip's tap may be what changed the state.
        m_content->hide();
        m_content->deleteLater();
    }
    // Reset before the branches, as not each of them creates content or chips; otherwise chips()
    // would hand out a widget already waiting for deletion.
    m_content = nullptr;
    m_chips = nullptr;

    if (async.isLoading()) {
        m_content = SearchPanelTexts::spinner(this);
    } else if (async.hasError()) {
        m_content = new QWidget(this);
        auto* box = new QVBoxLayout(m_content);
        box->setContentsMargins(16, 8, 16, 8);
        auto* failure = new FailedLoadView(m_scope, m_content, FailedLoadView::Shape::row);
        failure->setFailure(&SearchPanelTexts::searchFailed, async.failure());
        box->addWidget(failure);
    } else if (!labels.isEmpty()) {
        m_content = new QWidget(this);
        auto* box = new QVBoxLayout(m_content);
        box->setContentsMargins(16, 8, 16, 8);
        QStringList options{SearchPanelTexts::allLabel(l10n)};
        options.append(labels);
        m_chips = new ChipSelector(
            options, {chosen},
            [this](std::optional<QSet<QString>> selection) {
                QString label = SearchPanelTexts::allLabel(BuildContextX::l10n(this));
                // No selection, or an empty one, falls back to the "all" label.
                if (selection && !selection->isEmpty())
                    label = *selection->cbegin();
                choose(label);
            },
            UIRegion::search, m_content);
        m_chips->setObjectName(QStringLiteral("searchCategoryChips"));
        box->addWidget(m_chips);
    }
    if (m_content) {
        m_layout->addWidget(m_content);
        m_content->show();
    }
    updateGeometry();
}

void SearchCategorySelector::choose(const QString& label) {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    std::optional<SearchCategory> category;
    // The label text is the only link between chip and category. For "all" the category stays
    // unset, and that is what the notifier gets.
    if (label != SearchPanelTexts::allLabel(l10n))
        category = SearchResultMapper::searchCategoryFromLabel(l10n, label);
    m_notifier.setCategory(category);
}

} // namespace orv
