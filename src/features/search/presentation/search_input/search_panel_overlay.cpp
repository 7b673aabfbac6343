/*
 * Opens, fills, places and closes a panel that hangs from the main window below a search field.
 * Field callbacks, an application-wide event filter and changes of the search state all lead to
 * the same few steps: set the category for the current page, pick quick results or filters, then
 * build or rebuild the panel. The filter panel first needs a snapshot of categories, entries and
 * field definitions, which arrives through a callback. Openings can therefore overlap with
 * closings; a counter of closings and an opening flag keep them apart. The notifier holds which
 * panel is wanted, while this class holds the widgets, so a closing has to touch both.
 */
#include "features/search/presentation/search_input/search_panel_overlay.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>

#include "core/core_data/core_data_providers.h"
#include "core/navigation/app_tab.h"
#include "core/navigation/route_links.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/presentation/filters/filter_search_panel.h"
#include "features/search/presentation/filters/search_panel_texts.h"
#include "features/search/presentation/filters/tap_group.h"
#include "features/search/presentation/search_input/quick_result_panel.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_result/search_result_opener.h"
#include "features/search/services/search_service.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

namespace {

constexpr int kSpinnerHeight = 80;
constexpr int kSpinnerMargin = 20;
constexpr int kCornerRadius = 12;

// Nothing when the scope has no navigator or the navigator has no current route; callers must cope
// with both as "no page".
std::optional<QString> routerLocation(AppScope& scope) {
    const Navigator* navigator = navigatorOf(scope);
    if (!navigator || !navigator->current())
        return std::nullopt;
    return navigator->current()->location;
}

} // namespace

// The notifier is read with searchKey(), which itself uses m_scope, so m_scope must stay declared
// before m_notifier. The tap group carries this object's address in hex, so two overlays alive
// together never share a group.
SearchPanelOverlay::SearchPanelOverlay(AppScope& scope, int tenantId, std::function<void()> onClosed,
                                       QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_onClosed(std::move(onClosed)),
      m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey(), tenantId})),
      m_tapGroup(QStringLiteral("searchOverlay-%1").arg(quintptr(this), 0, 16)) {
    setObjectName(QStringLiteral("searchPanelOverlay"));
    // The field's host and the panel have different parents, so the shared group name is what lets
    // pressInside() treat them as one area.
    markTapGroup(this, m_tapGroup);
    m_field = new SearchInput(
        scope, searchKey(), tenantId,
        {.onSubmitted = [this](const QString&) { _submitAndClose(); },
         .onFilterPressed = [this] { _openFilterPanelWithSnapshot(); },
         .onTap = [this] { _handleSearchInputTap(); },
         .onFocusChanged = [this](Qt::FocusReason reason) { _handleInputFocusChange(reason); }},
        this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field, 0, Qt::AlignLeft | Qt::AlignVCenter);
    setFocusProxy(m_field);
    m_field->installEventFilter(this);

    // Over the text only: the buttons behind it stay reachable.
    m_catcher = new QWidget(this);
    m_catcher->setObjectName(QStringLiteral("searchFilterTapCatcher"));
    m_catcher->setCursor(Qt::IBeamCursor);
    m_catcher->installEventFilter(this);
    m_catcher->hide();

    // Presses outside and keys typed elsewhere go to widgets this class does not own, so the
    // filter sits on the application. It runs before filters set on single objects, and an event
    // it swallows does not reach those.
    qApp->installEventFilter(this);
    connect(&m_notifier, &StateHolder::changed, this, &SearchPanelOverlay::onStateChanged);
    // The state may already hold a query, filters or an open overlay, so the first sync does not
    // wait for a change.
    onStateChanged();
}

// The filter goes first, so that deleting the panel sends no events into a half-destroyed overlay.
// The panel is a child of the window, not of this widget, and would otherwise outlive it with
// callbacks that point here.
SearchPanelOverlay::~SearchPanelOverlay() {
    qApp->removeEventFilter(this);
    disconnect(&m_notifier, nullptr, this, nullptr);
    delete m_entry.data();
}

// Worked out anew at each call from the current location and device type; without a location the
// empty string is used.
SearchFamilyKey SearchPanelOverlay::searchKey() const {
    return SearchFamilyKey::fromContext(routerLocation(m_scope).value_or(QString()),
                                        m_scope.read(deviceTypeProvider));
}

// Null as long as the notifier has no value. The pointer leads into the notifier's own state, so
// copy what is needed from it before calling anything that changes that state.
const SearchInputState* SearchPanelOverlay::state() const {
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    return async.hasValue() ? &async.value() : nullptr;
}

// Acts on the edge between open and closed, not on each change: the field's forced width and the
// removal of the panel follow a flip of the flag. Other changes, such as a switch between quick
// results and filters, just refresh the panel that is there.
void SearchPanelOverlay::onStateChanged() {
    const SearchInputState* s = state();
    const bool open = s && s->isOverlayOpen();
    if (open != m_overlayOpen) {
        m_overlayOpen = open;
        m_field->setForceExpanded(open);
        if (!open && m_entry)
            _removeOverlay();
    }
    syncCatcher();
    if (m_entry)
        rebuildEntry();
}

// Width at the right end that the catcher must leave free for the buttons. The last two terms
// exclude each other, so it is two buttons at most. With a query and no focus it is 1 + 0 + 1 = 2,
// thus 96; focused without a query 48; unfocused, closed and empty 0.
int SearchPanelOverlay::_inputBypassRightInset() const {
    const SearchInputState* s = state();
    const bool focused = m_field->inputHasFocus();
    const bool open = s && s->isOverlayOpen();
    const bool hasQuery = s && !s->query().trimmed().isEmpty();
    const int buttons =
        int(focused || open || hasQuery) + int(hasQuery && focused) + int(hasQuery && !focused);
    return SearchInput::kButtonWidth * buttons;
}

// Looks at the selected category alone; without one there are no active filters. A file contents
// filter is held apart from the entries and needs its own check, and one made of spaces does not
// count.
bool SearchPanelOverlay::_hasActiveFilters() const {
    const SearchInputState* s = state();
    if (!s || !s->selectedCategory())
        return false;
    if (*s->selectedCategory() == SearchCategory::documents && s->isFileContentsFilterAdded() &&
        s->fileContentsFilter() && !s->fileContentsFilter()->text.value_or(QString()).trimmed().isEmpty())
        return true;
    const SearchFilterEntries entries = s->entriesOf(s->selectedCategory());
    return std::any_of(entries.begin(), entries.end(),
                       [](const SearchFilterEntryRef& e) { return e->value && !e->value->isEmpty(); });
}

// Selects the category of the current page, or none when the page has no category or its category
// is not available. When the selection already fits, done runs at once, before this method
// returns; otherwise it runs from the notifier's callback.
void SearchPanelOverlay::_ensureCategoryForCurrentLocation(std::function<void()> done) {
    const std::optional<SearchCategory> located =
        SearchService::getCategoryForLocation(routerLocation(m_scope));
    const SearchInputState* s = state();
    const bool available = located && s && s->availableCategories().contains(*located);
    const std::optional<SearchCategory> target = available ? located : std::nullopt;
    if ((s ? s->selectedCategory() : std::nullopt) == target) {
        done();
        return;
    }
    // The callback may come after the overlay is gone, and done usually captures it, so done is
    // dropped in that case.
    m_notifier.setCategory(target, [self = QPointer<SearchPanelOverlay>(this), done = std::move(done)] {
        if (self)
            done();
    });
}

// Chooses the panel once the category is settled, as the check for active filters depends on it:
// with filters set the filter panel opens, otherwise the quick results.
void SearchPanelOverlay::_openPanelForInputEntry(std::function<void()> done) {
    // Remembered to notice a closing during the wait. If it is 3 here and Enter raises it to 4
    // meanwhile, the callback finds them different and opens nothing.
    const int closings = m_closings;
    _ensureCategoryForCurrentLocation([this, closings, done = std::move(done)] {
        // Closed or submitted while the category was being set: the user
        // has moved on, and a panel now would cover the page.
        if (closings != m_closings) {
            // Called even when giving up: callers reset m_opening in it, and without that the
            // field could not open the panel again by focus or typing.
            if (done)
                done();
            return;
        }
        if (_hasActiveFilters()) {
            _openFilterPanelWithSnapshot(done);
            return;
        }
        m_notifier.openQuickResultsOverlay();
        showOrRebuild();
        if (done)
            done();
    });
}

// Opens the filter panel after its snapshot is ready. When the field definitions fail to load, the
// state and the version stay as they were, but done still runs so that callers can reset their
// flags.
void SearchPanelOverlay::_openFilterPanelWithSnapshot(std::function<void()> done) {
    _prepareFilterSnapshot([this, done = std::move(done)](bool ok) {
        if (ok) {
            // Raised before the state changes, because that change can rebuild the panel by itself
            // and must then already hand on the new version.
            ++m_snapshotVersion;
            m_notifier.openFilterOverlay();
            showOrRebuild();
        }
        if (done)
            done();
    });
}

// Collects what the filter panel shows. Categories, entries and selection are copied now; the
// field definitions come later, and the snapshot is replaced as a whole when they are there.
void SearchPanelOverlay::_prepareFilterSnapshot(std::function<void(bool ok)> done) {
    // Set before the rebuild, which shows the spinner in place of an open filter panel. Quick
    // results stay visible during the wait, since rebuildEntry() looks at this flag for the filter
    // panel alone.
    m_preparing = true;
    if (m_entry)
        rebuildEntry();
    const SearchInputState* s = state();
    QList<SearchCategory> categories = s ? s->availableCategories() : QList<SearchCategory>{};
    SearchFilterMap entries;
    // The state is not null here: without one the list of categories is empty and the loop does
    // not run.
    for (SearchCategory c : categories)
        entries[c] = s->entriesOf(c);
    const std::optional<SearchCategory> selected = s ? s->selectedCategory() : std::nullopt;
    // Answers only while the host lives.
    m_scope.read(fieldsProvider, m_tenantId)
        .get(this,
             [this, categories, entries, selected, done = std::move(done)](Result<QList<FieldModel>> fields) {
                 // Reset on success and failure alike and ahead of any rebuild, or the spinner
                 // would stay.
                 m_preparing = false;
                 if (!fields.isOk()) {
                     // The panel stays as it was, with the former snapshot.
                     qWarning().noquote()
                         << "search filters: field definitions not loaded:" << fields.errorMessage();
                     if (m_entry)
                         rebuildEntry();
                     done(false);
                     return;
                 }
                 m_snapshot = {categories, selected, entries, fields.value()};
                 done(true);
             });
}

// Creates the frame as a child of the window, so it can reach below the title bar that would clip
// a child of this widget. Does nothing while a panel exists.
void SearchPanelOverlay::_showOverlay() {
    if (m_entry || !window())
        return;
    m_entry = new QFrame(window());
    m_entry->setObjectName(QStringLiteral("searchOverlayPanel"));
    markTapGroup(m_entry, m_tapGroup);
    auto* layout = new QVBoxLayout(m_entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ColorScheme& colors = BuildContextX::colors(this);
    // The selector names this one frame; a plain QFrame rule would also put the border on frames
    // inside the content.
    m_entry->setStyleSheet(QStringLiteral("QFrame#searchOverlayPanel { background: %1; border: 1px solid %2; "
                                          "border-radius: %3px; }")
                               .arg(toQColor(colors.surface).name(), toQColor(colors.outlineVariant).name())
                               .arg(kCornerRadius));
    m_heightAnimation = new QVariantAnimation(m_entry);
    m_heightAnimation->setDuration(SearchInput::kAnimationMs);
    m_heightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Animates the height alone and leaves the width to placeEntry(). The check matters after a
    // closing: m_entry is null from then on, while the frame and its animation live until the
    // event loop deletes them.
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, m_entry, [this](const QVariant& v) {
        if (m_entry)
            m_entry->resize(m_entry->width(), v.toInt());
    });
    // Zero marks a panel not yet placed, which makes placeEntry() set the first height without
    // animation.
    m_panelHeight = 0;
    window()->installEventFilter(this);
    rebuildEntry();
    m_entry->show();
    m_entry->raise();
}

void SearchPanelOverlay::showOrRebuild() {
    if (!m_entry)
        _showOverlay();
    else
        rebuildEntry();
}

// Combines the frozen snapshot with callbacks that work on the live state. A search started from
// the filter panel passes false on to submitSearch(), unlike one started from the field.
FilterSearchPanel::Params SearchPanelOverlay::filterParams() {
    return {
        .tenantId = m_tenantId,
        .searchKey = searchKey(),
        .categories = m_snapshot.categories,
        .categoryAtOpening = m_snapshot.selectedCategory,
        .filterEntries = m_snapshot.entries,
        .fields = m_snapshot.fields,
        .snapshotVersion = m_snapshotVersion,
        .tapGroup = m_tapGroup,
        .onSave =
            [this] {
                // Asks for the category at the moment of saving, as it may have changed since the
                // snapshot was taken.
                if (const SearchInputState* now = state(); now && now->selectedCategory())
                    m_notifier.saveFilterConfiguration(now->selectedCategory());
            },
        .onSearch = [this] { _submitAndClose(false); },
    };
}

// Brings the content in line with the state, then places the panel. Anything but an active filter
// panel means quick results; an active filter panel means the spinner while a snapshot is being
// prepared.
void SearchPanelOverlay::rebuildEntry() {
    if (!m_entry)
        return;
    const SearchInputState* s = state();
    const bool filters = s && s->activePanel() == SearchOverlayPanel::filters;
    const Content kind = !filters ? Content::quick : m_preparing ? Content::spinner : Content::filters;
    if (kind == m_contentKind && kind == Content::filters) {
        // The filter panel is kept and given new parameters rather than built again. The cast
        // holds because m_contentKind and m_content are changed together. Quick results and
        // spinner of the same kind are left as they are.
        static_cast<FilterSearchPanel*>(m_content)->setParams(filterParams());
    } else if (kind != m_contentKind) {
        if (m_content) {
            // Not at once: a press inside it may be what switched it.
            m_content->hide();
            m_content->deleteLater();
        }
        switch (kind) {
        case Content::quick:
            m_content =
                new QuickResultPanel(m_scope, searchKey(), m_tenantId,
                                     {.onResultSelected = [this](const ResultEntry& hit) { openHit(hit); },
                                      .onBackgroundTap =
                                          [this] {
                                              if (!m_field->inputHasFocus())
                                                  m_field->forceRequestFocus();
                                          }},
                                     m_entry);
            break;
        case Content::spinner: {
            // The spinner's 80 and the margins of 20 above and below ask for a content height of
            // 120.
            m_content = new QWidget(m_entry);
            auto* box = new QVBoxLayout(m_content);
            box->setContentsMargins(kSpinnerMargin, kSpinnerMargin, kSpinnerMargin, kSpinnerMargin);
            QWidget* spinner = SearchPanelTexts::spinner(m_content);
            spinner->setFixedHeight(kSpinnerHeight);
            box->addWidget(spinner);
            break;
        }
        case Content::filters:
            m_content = new FilterSearchPanel(m_scope, filterParams(), m_entry);
            break;
        // kind is one of the three others here; this case just completes the switch.
        case Content::none:
            break;
        }
        m_contentKind = kind;
        m_entry->layout()->addWidget(m_content);
        // Its height changes as it fills: the panel follows.
        m_content->installEventFilter(this);
        m_content->show();
    }
    placeEntry();
}

// Sets position, width and height from the field and the content. It is called for every move,
// resize and content change, so it must give the same result when nothing has changed.
void SearchPanelOverlay::placeEntry() {
    if (!m_entry)
        return;
    QWidget* win = m_entry->parentWidget();
    // Not shown while the field is not on screen.
    m_entry->setVisible(m_field->isVisible());
    // A field that was never given a size has no meaningful height yet; the fallback of 40 puts
    // the panel 45 below the field's top.
    const int fieldHeight = m_field->testAttribute(Qt::WA_Resized) ? m_field->height() : kUnlaidFieldHeight;
    const QPoint at = m_field->mapTo(win, QPoint(0, fieldHeight + kPanelGap));
    // Uses the width the field is heading for, not its width in the middle of the animation, so
    // the panel does not widen step by step with it. With 720 wanted and 600 of room the panel
    // gets 600.
    int width =
        m_field->inputHasFocus() || m_overlayOpen ? SearchInput::kWideWidth : SearchInput::kNarrowWidth;
    if (testAttribute(Qt::WA_Resized))
        width = std::min(width, this->width()); // as wide as the field at most
    // The content sits inside the panel's border: the panel is that much
    // taller and the content that much narrower.
    const QMargins frame = m_entry->contentsMargins();
    int wanted = m_content ? m_content->sizeHint().height() : 0;
    if (m_content && m_content->hasHeightForWidth())
        wanted = m_content->heightForWidth(width - frame.left() - frame.right());
    // Content that wants more than the maximum is cut to 500, border included.
    wanted = std::clamp(wanted + frame.top() + frame.bottom(), 0, kMaxPanelHeight);
    // A panel already placed keeps its present height here, so that the animation below starts
    // from what is on screen.
    m_entry->setGeometry(at.x(), at.y(), width,
                         m_entry->height() > 0 && m_panelHeight > 0 ? m_entry->height() : wanted);
    if (wanted != m_panelHeight) {
        const int from = m_panelHeight;
        m_panelHeight = wanted;
        m_heightAnimation->stop();
        if (from == 0) {
            m_entry->resize(width, wanted);
        } else {
            // Starts from the actual height, not from the last target. If the panel is at 250 on
            // its way to 300 and now wants 120, it shrinks from 250 without a jump.
            m_heightAnimation->setStartValue(m_entry->height());
            m_heightAnimation->setEndValue(wanted);
            m_heightAnimation->start();
        }
    }
    // Above pages the window was given after it.
    if (win->children().constLast() != m_entry.data())
        m_entry->raise();
}

// A press on the text opens a closed panel and turns the filter panel back into quick results;
// with quick results open it changes nothing.
void SearchPanelOverlay::_handleSearchInputTap() {
    // The press that went to the catcher has already opened the filters; a tap reported for it
    // would switch straight back to quick results.
    if (m_ignoreNextTap) {
        m_ignoreNextTap = false;
        return;
    }
    const SearchInputState* s = state();
    if (!s)
        return;
    if (!s->isOverlayOpen()) {
        _openPanelForInputEntry();
        return;
    }
    if (s->activePanel() == SearchOverlayPanel::filters) {
        m_notifier.showQuickResultsPanel();
        rebuildEntry();
        // Waits until the current press is dealt with, then takes the focus back if something else
        // got it.
        QTimer::singleShot(0, this, [this] {
            if (!m_field->inputHasFocus())
                m_field->forceRequestFocus();
        });
    }
}

// Reacts to a gain of focus while no panel is open and no opening is under way.
void SearchPanelOverlay::_handleInputFocusChange(Qt::FocusReason reason) {
    if (!m_field->inputHasFocus() || m_entry || m_opening)
        return;
    // Qt hands the focus on by itself to the next widget of the window
    // (the field comes first in it) when the focused one goes or the window
    // comes back; such a focus is no wish to search.
    if (reason != Qt::MouseFocusReason && reason != Qt::ShortcutFocusReason)
        return;
    m_opening = true;
    // With filters set the filter panel will open, not the quick results one types into, so the
    // field gives up the keyboard.
    if (_hasActiveFilters())
        unfocusField();
    _openPanelForInputEntry([this] { m_opening = false; });
}

// The way in through the catcher: straight to the filter panel, without the quick results. The
// ignore flag set by the press is dropped one turn of the event loop after the panel is ready, so
// it cannot swallow a later tap.
void SearchPanelOverlay::_openFilterPanelFromInputBypass() {
    _ensureCategoryForCurrentLocation([this] {
        unfocusField();
        _openFilterPanelWithSnapshot(
            [this] { QTimer::singleShot(0, this, [this] { m_ignoreNextTap = false; }); });
    });
}

// Closes first and searches second, so no panel covers the results. The closing also makes an
// opening that still waits for its category give up.
void SearchPanelOverlay::_submitAndClose(bool applyParsedFiltersFromQuery) {
    const SearchInputState* s = state();
    // Copied before the calls below, which change the state it is read from.
    const std::optional<SearchCategory> category = s ? s->selectedCategory() : std::nullopt;
    m_notifier.closeOverlay();
    _removeOverlay();
    unfocusField();
    m_notifier.submitSearch(applyParsedFiltersFromQuery);
    // Outside the desktop layout the search is submitted but the page is not changed here.
    if (!BuildContextX::isDesktopLayout(this))
        return;
    // A category's results show in its module's tab, all of them on the
    // search page.
    const std::optional<QString> tab = category ? SearchService::locationOfCategory(*category) : std::nullopt;
    const QString target = tab ? *tab : QStringLiteral("%1?tenantId=%2").arg(kSearchPath).arg(m_tenantId);
    if (Navigator* navigator = navigatorOf(m_scope))
        navigator->go(target);
}

// Closes like a submission but submits no search, and opens the hit in every layout as long as
// there is a navigator.
void SearchPanelOverlay::openHit(ResultEntry hit) {
    // A copy: closing changes the state the panel's hits come from.
    m_notifier.closeOverlay();
    _removeOverlay();
    unfocusField();
    if (Navigator* navigator = navigatorOf(m_scope))
        openSearchResult(*navigator, hit, m_tenantId, this);
}

void SearchPanelOverlay::_removeOverlay() {
    // Counted even without a panel: the opening to be stopped may not have created one yet.
    ++m_closings;
    if (!m_entry)
        return;
    QFrame* entry = m_entry;
    // All members are reset before onClosed runs, so the callback already finds the panel closed,
    // and a second call from inside it returns early. Callers may also call this after the state
    // change has removed the panel; onClosed still runs once for each panel.
    m_entry = nullptr;
    m_content = nullptr;
    m_contentKind = Content::none;
    m_heightAnimation = nullptr;
    m_panelHeight = 0;
    // Not at once: the press that closes it may come from inside.
    entry->hide();
    entry->deleteLater();
    if (m_onClosed)
        m_onClosed();
}

// The event must be a mouse event, as it is cast without a check.
bool SearchPanelOverlay::pressInside(const QWidget* receiver, const QEvent* event) const {
    if (isInTapGroup(receiver, m_tapGroup))
        return true;
    // A press that a widget of the group left unhandled travels on to its
    // ancestors outside the group: what lies under the pointer decides.
    const auto* press = static_cast<const QMouseEvent*>(event);
    const QWidget* under = QApplication::widgetAt(press->globalPosition().toPoint());
    return under && isInTapGroup(under, m_tapGroup);
}

void SearchPanelOverlay::closeFromOutside() {
    m_notifier.closeOverlay();
    _removeOverlay();
    unfocusField();
}

// Unlike a press outside, this leaves the keyboard where it is: after Esc in the field the next
// typed key opens the panel again.
void SearchPanelOverlay::closeByEscape() {
    if (!m_entry)
        return;
    m_notifier.closeOverlay();
    _removeOverlay();
}

bool SearchPanelOverlay::keyInside(const QObject* receiver) const {
    return receiver == m_field->lineEdit() || (m_entry && receiver->isWidgetType() &&
                                               m_entry->isAncestorOf(static_cast<const QWidget*>(receiver)));
}

// Only looks at the key; the caller lets the event go on, so the letter that opens the panel is
// also typed into the field.
void SearchPanelOverlay::onKey(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Escape:
        closeByEscape();
        return;
    // Enter submits; Tab leaves; modifiers alone type nothing.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return;
    default:
        // A key typed into the field while the panel is shut opens it.
        if (!m_entry && !m_opening && m_field->inputHasFocus() && state()) {
            // Held until the opening is finished, so that typing several letters during the wait
            // starts one opening and not one for each letter.
            m_opening = true;
            _openPanelForInputEntry([this] { m_opening = false; });
        }
        return;
    }
}

void SearchPanelOverlay::unfocusField() {
    if (m_field->lineEdit()->hasFocus())
        m_field->lineEdit()->clearFocus();
}

// Shows the catcher while the panel is closed and filters are set, so a press on the text leads to
// the filters. A field 460 wide with a query and no focus is covered for 460 - 96 = 364.
void SearchPanelOverlay::syncCatcher() {
    const SearchInputState* s = state();
    const bool show = s && !s->isOverlayOpen() && _hasActiveFilters();
    if (show) {
        const QRect field = m_field->geometry();
        // The field can be narrower than its buttons, so the width is kept from going negative.
        m_catcher->setGeometry(field.x(), field.y(), std::max(0, field.width() - _inputBypassRightInset()),
                               field.height());
        m_catcher->raise();
    }
    m_catcher->setVisible(show);
}

void SearchPanelOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A narrow title bar gives less room than the field's widths.
    m_field->setWidthLimit(width());
    syncCatcher();
    placeEntry();
}

// Sees the events of the whole application, so each branch checks the receiver first. Two events
// are swallowed, the press on the catcher and an Esc that reached the window; the others go on to
// their receiver.
bool SearchPanelOverlay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == m_catcher) {
            // Must be set before the filters are opened, since that may finish at once and
            // schedule the reset.
            m_ignoreNextTap = true;
            _openFilterPanelFromInputBypass();
            return true;
        }
        // The press is not swallowed: a button outside closes the panel and still does its own
        // work.
        if (m_entry && watched->isWidgetType() && !pressInside(static_cast<QWidget*>(watched), event))
            closeFromOutside();
        break;
    case QEvent::KeyPress:
        if (keyInside(watched)) {
            onKey(static_cast<QKeyEvent*>(event));
        } else if (m_entry && watched == m_entry->parentWidget() &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // An Esc that no widget of the window took, wherever the
            // keyboard went after the field: the panel lies over them all.
            closeByEscape();
            return true;
        }
        break;
    // Qt sends this to the content when its layout needs to be done again, for example when
    // results come in.
    case QEvent::LayoutRequest:
        if (m_content && watched == m_content)
            placeEntry();
        break;
    case QEvent::Resize:
    case QEvent::Move:
        if (watched == m_field) {
            // The field animates its width, so catcher and panel are adjusted at every step.
            syncCatcher();
            placeEntry();
        } else if (m_entry && watched == m_entry->parentWidget()) {
            placeEntry();
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The free space for the buttons depends on the focus, so the catcher's width has to be
        // worked out again.
        if (watched == m_field->lineEdit())
            syncCatcher();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
