/*
 * Lays a search field and a cancel button over a stack of two result views that work on the same
 * notifier, looked up by search key and tenant. Typing and submitting change only the notifier;
 * its changed signal brings follow() to pick the view, so the page keeps no search state of its
 * own. The field normally sets its own width, so an event filter on it and its holder calls
 * fitField() to stretch it to the row. Cancelling or a pushed result route closes the page.
 */
#include "features/search/presentation/mobile_search/mobile_search_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPushButton>
#include <QStackedWidget>

#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/presentation/search_input/quick_result_panel.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/search_result_opener.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

MobileSearchPage::MobileSearchPage(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId,
                                   QWidget* anchor)
    : WindowCover(anchor), m_scope(scope), m_searchKey(searchKey), m_tenantId(tenantId),
      m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey, tenantId})) {
    setObjectName(QStringLiteral("mobileSearchPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(kMargin);
    // The field sizes itself for the title bar; here it takes the row's
    // free width, which its holder keeps it at.
    m_fieldHolder = new QWidget(this);
    m_fieldHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The submitted text is ignored because the field has already written each edit to the same
    // notifier through setQuery. forceExpanded keeps the field in its wide form even when it is
    // empty and without focus.
    m_field = new SearchInput(
        scope, searchKey, tenantId,
        {.onSubmitted = [this](const QString&) { m_notifier.submitSearch(); }, .forceExpanded = true},
        m_fieldHolder);
    // The holder has no layout, so the field's size hint does not reach it. Without this minimum
    // the row would not know the field's height.
    m_fieldHolder->setMinimumHeight(m_field->sizeHint().height());
    // Both are watched, since either can break the fit: the holder when the row changes, the field
    // when it sets its own width, for instance in its width animation.
    m_fieldHolder->installEventFilter(this);
    m_field->installEventFilter(this);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("mobileSearchCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &MobileSearchPage::cancel);
    row->addWidget(m_fieldHolder, 1);
    row->addWidget(m_cancel);
    column->addLayout(row);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    column->addWidget(divider);

    m_body = new QStackedWidget(this);
    m_quick = new QuickResultPanel(scope, searchKey, tenantId,
                                   {.onResultSelected = [this](const ResultEntry& hit) { _openResult(hit); },
                                    .onBackgroundTap =
                                        [this] {
                                            // Hides the on-screen keyboard; nothing closes.
                                            if (QWidget* focused = focusWidget())
                                                focused->clearFocus();
                                        }},
                                   m_body);
    m_full = new FullResultView(scope, searchKey, tenantId, m_body);
    m_body->addWidget(m_quick);
    m_body->addWidget(m_full);
    column->addWidget(m_body, 1);

    bindUi(this, [this, divider] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        m_cancel->setText(l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"));
        applyButtonStyle(m_cancel, BuildContextX::textButtonStyle(this, UIRegion::search));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).surface));
        setPalette(pal);
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).outlineVariant));
        divider->setPalette(line);
    });
    connect(&m_notifier, &StateHolder::changed, this, &MobileSearchPage::follow);
    // The signal reports only later changes, so the state found at opening is applied by hand.
    follow();
}

MobileSearchPage* MobileSearchPage::openOver(QWidget* anchor, AppScope& scope,
                                             const SearchFamilyKey& searchKey, int tenantId) {
    if (!anchor || !anchor->window())
        return nullptr;
    auto* page = new MobileSearchPage(scope, searchKey, tenantId, anchor);
    page->open();
    // Has to follow open(): the field takes the focus only while its line edit is visible.
    page->m_field->forceRequestFocus();
    return page;
}

bool MobileSearchPage::showsFullResults() const {
    return m_body->currentWidget() == m_full;
}

void MobileSearchPage::follow() {
    const AsyncValue<SearchInputState>& state = m_notifier.state();
    // A search that is loading or failed has no value and counts as not committed. The quick panel
    // then shows, which has a spinner and a failure view for these cases.
    const bool committed = state.hasValue() && state.value().hasCommittedSearch();
    m_body->setCurrentWidget(committed ? static_cast<QWidget*>(m_full) : m_quick);
}

void MobileSearchPage::cancel() {
    // At once, so that the search is empty before the page goes.
    m_notifier.clear();
    m_notifier.closeOverlay();
    close();
}

void MobileSearchPage::_openResult(const ResultEntry& hit) {
    Navigator* navigator = navigatorOf(m_scope);
    if (!navigator)
        return;
    // Any outcome other than pushed leaves the page open with its search as it was.
    if (openSearchResult(*navigator, hit, m_tenantId, this) == SearchResultOpening::pushed)
        close();
}

void MobileSearchPage::fitField() {
    // The comparison ends the loop that the resize would otherwise start. With the holder at 300
    // and the field at 260, the field is set to 300, its resize event queues another call, and
    // that call finds 300 on both sides and does nothing.
    if (m_field->width() != m_fieldHolder->width() || m_field->height() != m_fieldHolder->height()) {
        // The field fixes its own width, and setGeometry cannot go beyond a fixed width, so the
        // fixed width is moved first.
        m_field->setFixedWidth(m_fieldHolder->width());
        m_field->setGeometry(0, 0, m_fieldHolder->width(), m_fieldHolder->height());
    }
}

// Only listens and never swallows an event. Several resizes in one layout pass queue several fits;
// the first one does the work and the others find the sizes equal.
bool MobileSearchPage::eventFilter(QObject* watched, QEvent* event) {
    // After the field's own sizing has run.
    if (event->type() == QEvent::Resize && (watched == m_fieldHolder || watched == m_field))
        QMetaObject::invokeMethod(this, &MobileSearchPage::fitField, Qt::QueuedConnection);
    return WindowCover::eventFilter(watched, event);
}

} // namespace orv
