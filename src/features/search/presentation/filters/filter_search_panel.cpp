/*
 * Lets the user edit a draft of the search filters apart from the shared search input state.
 * hydrate() loads the draft from the params and the notifier, rebuildRows() shows the selected
 * category's part as field rows, and the rows' callbacks write back into the draft. What is typed
 * reaches the notifier when save() or applyAndSearch() calls commitDraftToProvider(), after which
 * the owner's callback runs. m_entries decides which fields have a row and in what order, m_drafts
 * holds their current values; both are kept per category, so input survives a switch of category
 * until the next hydrate().
 */
#include "features/search/presentation/filters/filter_search_panel.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include "core/l10n/field_label_localizer.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "features/search/mappers/search_result_mapper.h"
#include "features/search/presentation/filters/filter_field.h"
#include "features/search/presentation/filters/search_category_selector.h"
#include "features/search/presentation/filters/search_filter_row.h"
#include "features/search/presentation/filters/search_filter_texts.h"
#include "features/search/presentation/filters/tap_group.h"
#include "features/search/state/filter_editor_kind.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

namespace {

// A plain QWidget paints no line of its own; the filled background in the outline colour is the
// line, so the colour has to go into the palette.
QWidget* panelDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    bindUi(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(line).outlineVariant));
        line->setPalette(palette);
    });
    return line;
}

bool hasField(const QList<SearchFilterEntry>& rows, int fieldId) {
    return std::any_of(rows.cbegin(), rows.cend(),
                       [fieldId](const SearchFilterEntry& e) { return e.field.id == fieldId; });
}

// The rows area is as tall as its rows until the overlay limits it.
class RowsScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // QScrollArea caps its own size hint, which would cut off a long list of rows, so the
    // content's hint is passed on directly.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

} // namespace

// A row that reacts to a tap: the add menu's trigger and entries.
class FilterSearchPanel::TapRow : public QWidget {
public:
    TapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }
    // The full label, by which addMenuEntries() and addMenuEntry() identify an entry; the visible
    // label may be elided. The trigger leaves it empty.
    QString text;

protected:
    // Accepting the press makes this widget receive the matching release; QWidget's default would
    // pass the press on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing outside the row cancels the tap, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Called through a copy because the tap may close or rebuild the menu and so retire
            // this very row while its closure is still running.
            auto tap = m_onTap;
            tap();
        }
    }

private:
    std::function<void()> m_onTap;
};

// The notifier's key is read from params before m_params takes them over by move; the selector
// after that reads m_params. The three free-text drafts start as the empty value rather than null.
FilterSearchPanel::FilterSearchPanel(AppScope& scope, Params params, QWidget* parent)
    : QWidget(parent), m_scope(scope),
      m_notifier(scope.read(inputSearchProvider, SearchInputKey{params.searchKey, params.tenantId})),
      m_params(std::move(params)), m_containsDraft(emptySearchFilterValue()),
      m_notContainsDraft(emptySearchFilterValue()), m_fileContentsDraft(emptySearchFilterValue()),
      m_selector(new SearchCategorySelector(scope, m_params.searchKey, m_params.tenantId, this)),
      m_scroll(new RowsScroll(this)) {
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_selector);
    outer->addWidget(panelDivider(this));
    outer->addWidget(m_scroll, 1);
    outer->addWidget(panelDivider(this));

    auto* content = new QWidget(m_scroll);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(20, 20, 20, 12);
    rows->setSpacing(0);
    m_scroll->setWidget(content);
    // Lets the content follow the width of the viewport; without it the rows would stay at their
    // own size.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);

    auto* fieldHolder = new QWidget(content);
    m_fieldBox = new QVBoxLayout(fieldHolder);
    m_fieldBox->setContentsMargins(0, 0, 0, 0);
    m_fieldBox->setSpacing(0);
    rows->addWidget(fieldHolder);

    // The three free-text rows: a trimmed text, or the empty value.
    auto freeText = [this](SearchFilterValueRef& draft) {
        auto* input = new SearchFilterInputField({}, this);
        // The closure refers to the draft member itself, not to the local parameter, so it stays
        // valid after freeText() returns. The connection ends with the panel, which owns the
        // member.
        connect(input, &SearchFilterInputField::changed, this, [input, &draft](const QString& text) {
            draft = FilterEditorKinds::textValue(text);
            input->setShowClear(!draft->isEmpty());
        });
        connect(input, &SearchFilterInputField::clearRequested, this, [input, &draft] {
            input->setText(QString());
            input->setShowClear(false);
            draft = emptySearchFilterValue();
        });
        return input;
    };
    m_fileContentsInput = freeText(m_fileContentsDraft);
    m_fileContentsInput->setObjectName(QStringLiteral("file-contents-filter-input"));
    m_fileContentsRemove = new CircleActionButton(QString(), this);
    m_fileContentsRemove->setObjectName(QStringLiteral("file-contents-filter-remove"));
    connect(m_fileContentsRemove, &CircleActionButton::clicked, this,
            [this] { setFileContentsAdded(false); });
    // Created for every category but shown by rebuildRows() only for documents, and there only
    // once it was added.
    m_fileContents = new SearchFilterRow(QString(), m_fileContentsInput, m_fileContentsRemove, content);
    rows->addWidget(m_fileContents);
    m_containsInput = freeText(m_containsDraft);
    // No remove button is passed: this row and the next are permanent and apply whichever category
    // is selected.
    m_contains = new SearchFilterRow(QString(), m_containsInput, nullptr, content);
    rows->addWidget(m_contains);
    m_notContainsInput = freeText(m_notContainsDraft);
    m_notContains = new SearchFilterRow(QString(), m_notContainsInput, nullptr, content);
    rows->addWidget(m_notContains);
    rows->addSpacing(8);

    // The add menu: a trigger row and, while open, its box 6 px below.
    m_addArea = new QWidget(content);
    auto* addBox = new QVBoxLayout(m_addArea);
    addBox->setContentsMargins(0, 0, 0, 0);
    addBox->setSpacing(6);
    m_addTrigger = new TapRow([this] { setMenuOpen(!m_menuOpen); }, m_addArea);
    auto* triggerBox = new QHBoxLayout(m_addTrigger);
    triggerBox->setContentsMargins(0, 0, 0, 0);
    triggerBox->setSpacing(10);
    m_addCircle = new CircleActionButton(QString(), m_addTrigger);
    m_addCircle->setIconName(QStringLiteral("add"));
    // The circle is just the trigger's icon. Letting the mouse through makes a click on it reach
    // the TapRow around it, so the whole row acts as one button.
    m_addCircle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_addCircle->setFocusPolicy(Qt::NoFocus);
    triggerBox->addWidget(m_addCircle);
    auto* triggerLabel = new QLabel(m_addTrigger);
    // retranslate() finds the label by this name, so both places must change together.
    triggerLabel->setObjectName(QStringLiteral("addMoreLabel"));
    triggerBox->addWidget(triggerLabel);
    triggerBox->addStretch();
    addBox->addWidget(m_addTrigger);
    m_menu = new FilterPopupBox(1.0, m_addArea);
    m_menu->setFixedWidth(330);
    markTapGroup(m_menu, m_params.tapGroup);
    m_menuBox = new QVBoxLayout(m_menu);
    m_menuBox->setContentsMargins(0, 6, 0, 6);
    m_menuBox->setSpacing(0);
    m_menu->hide();
    addBox->addWidget(m_menu, 0, Qt::AlignLeft);
    rows->addWidget(m_addArea);
    rows->addStretch();

    // The button bar.
    auto* bar = new QWidget(this);
    auto* barBox = new QHBoxLayout(bar);
    barBox->setContentsMargins(16, 12, 16, 16);
    m_save = new QPushButton(bar);
    m_search = new QPushButton(bar);
    barBox->addWidget(m_save);
    // A failed save is said here, where it was asked for.
    m_saveFailure = new QLabel(bar);
    m_saveFailure->setObjectName(QStringLiteral("filterSaveFailure"));
    m_saveFailure->setWordWrap(true);
    // The failure text is shown literally, so characters that look like markup are not
    // interpreted.
    m_saveFailure->setTextFormat(Qt::PlainText);
    m_saveFailure->hide();
    barBox->addWidget(m_saveFailure, 1);
    barBox->addStretch();
    barBox->addWidget(m_search);
    outer->addWidget(bar);
    connect(m_save, &QPushButton::clicked, this, &FilterSearchPanel::save);
    connect(m_search, &QPushButton::clicked, this, &FilterSearchPanel::applyAndSearch);

    // The draft must be loaded before rebuildRows() reads it, and m_shownCategory set before the
    // connection compares against it.
    hydrate();
    m_shownCategory = selectedCategory();
    // Only the selected category redraws the panel.
    connect(&m_notifier, &StateHolder::changed, this, [this] {
        // Runs on each state change, ahead of the category check, because a save can fail or
        // recover while the category stays the same.
        showSaveFailure();
        // Other state changes leave the rows alone. That includes those that
        // commitDraftToProvider() causes itself, which would otherwise rebuild the rows in the
        // middle of a commit.
        if (selectedCategory() != m_shownCategory) {
            m_shownCategory = selectedCategory();
            rebuildRows();
        }
    });
    bindUi(this, [this] { retranslate(); });
    rebuildRows();
}

void FilterSearchPanel::showSaveFailure() {
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    // While the state has no value there is no failure to show, and the label is hidden.
    const std::optional<QString> failure = async.hasValue() ? async.value().saveFailure() : std::nullopt;
    if (failure)
        m_saveFailure->setText(SearchFilterTexts::saveFailed(BuildContextX::l10n(this), *failure));
    m_saveFailure->setVisible(failure.has_value());
}

// Takes over new params from the owner and keeps the draft unless the panel was opened anew or the
// set of categories changed in size.
void FilterSearchPanel::setParams(Params params) {
    // Both comparisons need the old params, so they come before the move below.
    const bool reopened = params.categoryAtOpening != m_params.categoryAtOpening ||
                          params.snapshotVersion != m_params.snapshotVersion;
    // The size of filterEntries counts categories, not the rows inside them. A new value in an
    // existing list therefore does not reload, and what the user has typed stays.
    const bool reload = reopened || params.categories.size() != m_params.categories.size() ||
                        params.filterEntries.size() != m_params.filterEntries.size();
    m_params = std::move(params);
    markTapGroup(m_menu, m_params.tapGroup);
    if (!reload)
        return;
    // Only a new opening may move the focus again; a reload while the panel stays open leaves it
    // where the user put it.
    if (reopened)
        m_initialFocusRequested = false;
    hydrate();
    rebuildRows();
}

// Discards the whole draft and reads it again: the field rows from the params, the free texts and
// the file-contents flag from the notifier. Callers follow it with rebuildRows(), since the field
// rows themselves are not touched here.
void FilterSearchPanel::hydrate() {
    m_entries.clear();
    m_drafts.clear();
    for (const auto& [category, list] : m_params.filterEntries) {
        QList<SearchFilterEntry>& rows = m_entries[category];
        QMap<int, SearchFilterValueRef>& drafts = m_drafts[category];
        for (const SearchFilterEntryRef& entry : list) {
            rows.append(*entry);
            drafts.insert(entry->field.id, entry->value);
        }
    }
    for (SearchCategory category : m_params.categories) {
        // operator[] inserts an empty list, so an offered category without stored filters has its
        // place in both maps too.
        m_entries[category];
        m_drafts[category];
    }

    const AsyncValue<SearchInputState>& async = m_notifier.state();
    const SearchInputState* state = async.hasValue() ? &async.value() : nullptr;
    // Null becomes the empty value because the loop below dereferences the drafts.
    auto orEmpty = [](const SearchFilterValueRef& v) { return v ? v : emptySearchFilterValue(); };
    m_containsDraft = state ? orEmpty(state->containsFilter()) : emptySearchFilterValue();
    m_notContainsDraft = state ? orEmpty(state->notContainsFilter()) : emptySearchFilterValue();
    m_fileContentsDraft = state ? orEmpty(state->fileContentsFilter()) : emptySearchFilterValue();
    m_fileContentsAdded = state && state->isFileContentsFilterAdded();
    for (auto [input, draft] :
         {std::pair{m_containsInput, m_containsDraft}, std::pair{m_notContainsInput, m_notContainsDraft},
          std::pair{m_fileContentsInput, m_fileContentsDraft}}) {
        const QString text = draft->text.value_or(QString());
        // Unchanged text is not written again, which leaves the cursor where it is.
        if (input->text() != text)
            input->setText(text);
        input->setShowClear(!text.trimmed().isEmpty());
    }
}

// "All" and a state that has not loaded both count as no category: no field rows, no add menu, and
// saving disabled.
std::optional<SearchCategory> FilterSearchPanel::selectedCategory() const {
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    if (!async.hasValue())
        return std::nullopt;
    std::optional<SearchCategory> category = async.value().selectedCategory();
    if (category == SearchCategory::all)
        return std::nullopt;
    return category;
}

// The category is part of the key because the same field id may occur under two categories; field
// 12 gives the category's name followed by "-12". The key also serves as the row's object name.
QString FilterSearchPanel::rowKey(SearchCategory category, int fieldId) {
    return searchCategoryName(category) + u'-' + QString::number(fieldId);
}

// Brings the row widgets in line with the draft of the selected category. Rows whose key is still
// wanted are reused, which preserves focus and typing; missing ones are created, and the rest are
// dropped. Menu, buttons and initial focus are then adjusted to the result.
void FilterSearchPanel::rebuildRows() {
    const std::optional<SearchCategory> category = selectedCategory();
    // Deleting a layout item does not delete its widget, so the rows survive and can be added
    // again in the new order.
    while (QLayoutItem* item = m_fieldBox->takeAt(0))
        delete item;
    QMap<QString, FilterField*> kept;
    m_rowOrder.clear();
    if (category) {
        for (const SearchFilterEntry& entry : m_entries[*category]) {
            const QString key = rowKey(*category, entry.field.id);
            SearchFilterEntry shown = entry;
            // The draft wins over the value in the entry; a null draft, as a freshly added field
            // has, leaves the entry's value in place.
            if (const auto draft = m_drafts[*category].constFind(entry.field.id);
                draft != m_drafts[*category].cend() && *draft)
                shown.value = *draft;
            // take() removes the row from m_rows, so whatever is left there after the loop is no
            // longer wanted.
            FilterField* row = m_rows.take(key);
            if (row) {
                row->setEntry(shown);
            } else {
                // Copied into locals because the callbacks outlive this loop and the entry it
                // refers to.
                const SearchCategory c = *category;
                const int fieldId = entry.field.id;
                row = new FilterField(
                    {.scope = &m_scope,
                     .tenantId = m_params.tenantId,
                     .entry = shown,
                     .onChanged = [this, c,
                                   fieldId](SearchFilterValueRef v) { setDraftValue(c, fieldId, v); },
                     .onRemove = [this, c, fieldId] { removeDraftField(c, fieldId); },
                     .clock = m_params.clock,
                     .tapGroup = m_params.tapGroup},
                    m_fieldBox->parentWidget());
                row->setObjectName(key);
            }
            kept.insert(key, row);
            m_rowOrder.append(row);
            m_fieldBox->addWidget(row);
            row->show();
        }
    }
    // Rows of removed fields and of other categories go; their drafts stay.
    for (FilterField* gone : std::as_const(m_rows)) {
        // Hidden at once but deleted later: the rebuild may have been started by this row's own
        // remove button, whose click is still being handled.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;

    m_fileContents->setVisible(category == SearchCategory::documents && m_fileContentsAdded);
    m_addArea->setVisible(category.has_value());
    // Closing rebuilds the menu by itself when it was open. With a category the menu is rebuilt
    // directly, because the rows decide which fields can still be added.
    if (!category)
        setMenuOpen(false);
    else
        rebuildMenu();
    m_save->setEnabled(category.has_value());
    requestInitialFocusIfNeeded();
    // The number of rows changed the size hint, and the surrounding layout has to ask for it
    // again.
    updateGeometry();
}

// Offers the searchable fields of the category that have no row yet. A field with an unknown
// module word is offered under persons, because the mapper sorts it there. Equal labels keep the
// order of the field list, since the sort is stable.
QList<FieldModel> FilterSearchPanel::buildAddableFields(const QList<FieldModel>& fields,
                                                        const QList<SearchFilterEntry>& rows,
                                                        SearchCategory category) {
    QList<FieldModel> addable;
    for (const FieldModel& field : fields) {
        if (field.fieldSearchable && SearchResultMapper::mapFieldToSearchCategory(field) == category &&
            !hasField(rows, field.id))
            addable.append(field);
    }
    // The stored labels, in plain character order: capitals first.
    std::stable_sort(addable.begin(), addable.end(),
                     [](const FieldModel& a, const FieldModel& b) { return a.fieldLabel < b.fieldLabel; });
    return addable;
}

// Drops the old entries and creates new ones only while the menu is open, so a closed menu costs
// nothing and an opened one reflects the current rows and language.
void FilterSearchPanel::rebuildMenu() {
    // The list is emptied before the widgets go, so it holds no retired rows. Deletion is deferred
    // because this may run inside the tap of one of these entries.
    for (TapRow* entry : std::exchange(m_menuEntries, {})) {
        entry->hide();
        entry->deleteLater();
    }
    const std::optional<SearchCategory> category = selectedCategory();
    m_addCircle->setIconName(m_menuOpen ? QStringLiteral("remove") : QStringLiteral("add"));
    m_menu->setVisible(m_menuOpen && category);
    if (!m_menuOpen || !category)
        return;
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto addEntry = [this](const QString& text, std::function<void()> onTap) {
        auto* entry = new TapRow(std::move(onTap), m_menu);
        entry->text = text;
        auto* box = new QHBoxLayout(entry);
        box->setContentsMargins(14, 10, 14, 10);
        auto* label = new ElidedLabel(text, 1, entry);
        applyTextStyle(label, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search));
        box->addWidget(label);
        m_menuBox->addWidget(entry);
        entry->show();
        m_menuEntries.append(entry);
    };
    const SearchCategory c = *category;
    const QList<FieldModel> addable = buildAddableFields(m_params.fields, m_entries[c], c);
    // File contents is not a field definition, so the field list cannot supply it and it is
    // offered separately.
    const bool offersFileContents = c == SearchCategory::documents && !m_fileContentsAdded;
    // The entry is a mere notice, but it still needs an empty function: TapRow calls its callback
    // without checking it.
    if (addable.isEmpty() && !offersFileContents)
        addEntry(SearchFilterTexts::noFurtherFields(l10n), [] {});
    if (offersFileContents) {
        addEntry(SearchFilterTexts::fileContents(l10n), [this] {
            // Closed first, so that the rebuild started by the next call finds a closed menu and
            // creates no entries for it.
            setMenuOpen(false);
            setFileContentsAdded(true);
        });
    }
    for (const FieldModel& field : addable) {
        // The field is captured by value, because setParams() may replace the list it comes from
        // while the entry exists.
        addEntry(FieldLabelLocalizer::resolve(l10n, field.fieldSys, field.fieldLabel), [this, c, field] {
            setMenuOpen(false);
            addDraftField(c, field);
        });
    }
}

void FilterSearchPanel::setMenuOpen(bool open) {
    // An unchanged state returns early, which spares rebuildRows() a needless menu rebuild when it
    // closes a closed menu.
    if (m_menuOpen == open)
        return;
    m_menuOpen = open;
    rebuildMenu();
}

QStringList FilterSearchPanel::addMenuEntries() const {
    QStringList labels;
    // isVisible() is false while the panel itself is not on screen; the second test still counts
    // an open menu that was not hidden explicitly.
    if (m_menu->isVisible() || (m_menuOpen && !m_menu->isHidden())) {
        for (const TapRow* entry : m_menuEntries)
            labels.append(entry->text);
    }
    return labels;
}

QWidget* FilterSearchPanel::addMenuEntry(const QString& label) const {
    for (TapRow* entry : m_menuEntries) {
        if (entry->text == label)
            return entry;
    }
    return nullptr;
}

// Focuses one input per opening: the first row whose type prefers it, or else the "contains"
// input. setParams() resets the flag when the panel is opened anew.
void FilterSearchPanel::requestInitialFocusIfNeeded() {
    if (m_initialFocusRequested)
        return;
    m_initialFocusRequested = true;
    QString preferred;
    if (const std::optional<SearchCategory> category = selectedCategory()) {
        for (const SearchFilterEntry& entry : m_entries[*category]) {
            if (FilterEditorKinds::prefersInitialFocus(entry.field.fieldTypeName)) {
                preferred = rowKey(*category, entry.field.id);
                break;
            }
        }
    }
    // After the panel was drawn, and a little more, so that the overlay's
    // own focus handling is done.
    QTimer::singleShot(10, this, [this, preferred] {
        // The panel may have been closed during the delay, and a hidden panel must not claim the
        // focus.
        if (!isVisible())
            return;
        QWidget* target = m_containsInput->lineEdit();
        // The row is looked up again by its key instead of being kept as a pointer, since it may
        // have been removed meanwhile. An empty or unknown key gives null, and the "contains"
        // input remains the target.
        if (FilterField* row = m_rows.value(preferred); row && row->focusTarget())
            target = row->focusTarget();
        target->setFocus(Qt::OtherFocusReason);
    });
}

// Changes the draft alone. The row that reported the value already shows it, so no rebuild is
// needed, and m_entries keeps the value it was loaded with.
void FilterSearchPanel::setDraftValue(SearchCategory category, int fieldId, SearchFilterValueRef value) {
    m_drafts[category].insert(fieldId, std::move(value));
}

// Entry and draft go together; a leftover draft would bring the old value back if the field were
// added again.
void FilterSearchPanel::removeDraftField(SearchCategory category, int fieldId) {
    m_entries[category].removeIf([fieldId](const SearchFilterEntry& e) { return e.field.id == fieldId; });
    m_drafts[category].remove(fieldId);
    rebuildRows();
}

void FilterSearchPanel::addDraftField(SearchCategory category, const FieldModel& field) {
    // A field that already has a row is ignored, since a second one would share its row key and
    // its draft.
    if (hasField(m_entries[category], field.id))
        return;
    // Null stands for "nothing entered yet"; the row shows it as empty, and the commit turns it
    // into the empty value.
    m_entries[category].append(SearchFilterEntry{field, nullptr});
    m_drafts[category].insert(field.id, nullptr);
    rebuildRows();
}

void FilterSearchPanel::setFileContentsAdded(bool added) {
    m_fileContentsAdded = added;
    // Removing the row also discards its text, so adding it again starts empty.
    if (!added) {
        m_fileContentsDraft = emptySearchFilterValue();
        m_fileContentsInput->setText(QString());
        m_fileContentsInput->setShowClear(false);
    }
    rebuildRows();
}

// Carries the draft into the notifier by comparing the two field lists. With fields 1 and 3
// drafted and 1 and 2 stored, it adds 3, removes 2 and then writes the values of 1 and 3. Field
// rows are committed for the selected category alone; drafts of other categories stay in the
// panel.
void FilterSearchPanel::commitDraftToProvider() {
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    if (async.hasValue()) {
        // A copy: each operation below publishes a new state.
        const SearchInputState state = async.value();
        const std::optional<SearchCategory> category = state.selectedCategory();
        // The category must be offered by both the panel and the state; otherwise the field rows
        // are skipped and just the general filters below are written.
        if (category && m_params.categories.contains(*category) &&
            state.availableCategories().contains(*category)) {
            const QList<SearchFilterEntry>& drafted = m_entries[*category];
            // Taken once before the changes, so both comparisons below work on the list as it was
            // before the commit.
            const SearchFilterEntries stored = state.entriesOf(category);
            for (const SearchFilterEntry& entry : drafted) {
                const bool known =
                    std::any_of(stored.cbegin(), stored.cend(),
                                [&](const SearchFilterEntryRef& s) { return s->field.id == entry.field.id; });
                if (!known)
                    m_notifier.addFilterField(entry.field);
            }
            for (const SearchFilterEntryRef& entry : stored) {
                if (!hasField(drafted, entry->field.id))
                    m_notifier.removeFilterField(entry->field.id);
            }
            // Values come last, when the fields added above are already in the notifier. A missing
            // or null draft is written as the empty value, which also overwrites an earlier one.
            for (const SearchFilterEntry& entry : drafted) {
                const SearchFilterValueRef draft = m_drafts[*category].value(entry.field.id);
                m_notifier.updateFilterValue(entry.field.id, draft ? draft : emptySearchFilterValue());
            }
        }
    }
    // These filters belong to no category, so they are written even when the block above was
    // skipped.
    m_notifier.updateContainsFilter(m_containsDraft);
    m_notifier.updateNotContainsFilter(m_notContainsDraft);
    // The flag goes first; the text follows only if the row is present, so a removed row passes on
    // just its removal.
    m_notifier.setFileContentsFilterAdded(m_fileContentsAdded);
    if (m_fileContentsAdded)
        m_notifier.updateFileContentsFilter(m_fileContentsDraft);
}

void FilterSearchPanel::save() {
    // Committed before the callback, so the owner finds the drafted values in the notifier.
    commitDraftToProvider();
    // Copies: the owner may answer with new params (setParams), replacing
    // the closure while it runs.
    const std::function<void()> onSave = m_params.onSave;
    if (onSave)
        onSave();
}

void FilterSearchPanel::applyAndSearch() {
    commitDraftToProvider();
    // Copied for the same reason as in save(): the callback may lead to setParams(), which
    // replaces m_params.
    const std::function<void()> onSearch = m_params.onSearch;
    if (onSearch)
        onSearch();
}

QWidget* FilterSearchPanel::addMenuTrigger() const {
    return m_addTrigger;
}

FilterField* FilterSearchPanel::fieldRow(const QString& key) const {
    return m_rows.value(key);
}

QList<FilterField*> FilterSearchPanel::fieldRows() const {
    // Kept beside m_rows because that map sorts by key as text, where a key ending in "-10" comes
    // before one ending in "-9"; this list has the order on screen.
    return m_rowOrder;
}

SearchFilterRow* FilterSearchPanel::fileContentsRow() const {
    // isHidden() reflects the row's own setting, so the answer is right even before the panel is
    // on screen.
    return m_fileContents->isHidden() ? nullptr : m_fileContents;
}

// Applies everything that depends on language or theme, which is why the constructor creates its
// labels and buttons without text.
void FilterSearchPanel::retranslate() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).surface));
    setPalette(palette);
    m_fileContents->setLabel(SearchFilterTexts::fileContents(l10n));
    m_fileContentsRemove->setAccessibleName(SearchFilterTexts::removeOption(l10n));
    m_fileContentsRemove->setToolTip(SearchFilterTexts::removeOption(l10n));
    m_contains->setLabel(SearchFilterTexts::contains(l10n));
    m_notContains->setLabel(SearchFilterTexts::notContains(l10n));
    m_addTrigger->findChild<QLabel*>(QStringLiteral("addMoreLabel"))
        ->setText(SearchFilterTexts::addMoreOptions(l10n));
    m_save->setText(SearchFilterTexts::saveOptions(l10n));
    applyButtonStyle(m_save, BuildContextX::textButtonStyle(this, UIRegion::search));
    applyTextStyle(m_saveFailure, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search)
                                      .withColor(BuildContextX::colors(this).error));
    // A failure already on display has to be worded again in the new language.
    showSaveFailure();
    m_search->setText(SearchFilterTexts::search(l10n));
    applyButtonStyle(m_search, BuildContextX::filledButtonStyle(this, UIRegion::search));
    // Entries of an open menu carry their label from creation, so they are replaced rather than
    // updated.
    rebuildMenu();
}

} // namespace orv
