#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "core/models/field_model.h"
#include "features/search/models/search_category.h"
#include "features/search/services/search_family_key.h"
#include "features/search/state/search_input_state.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AppClock;
class AppScope;
class CircleActionButton;
class FilterField;
class SearchCategorySelector;
class SearchFilterInputField;
class SearchFilterRow;
class SearchInputNotifier;

// The filter page of the desktop search overlay: the category chips, one
// row per filter field of the selected category, the Contains and Does not
// contain rows, for documents the file-contents row, a menu that adds
// fields, and Save options and Search. Everything edited here is a draft
// per category; the search state changes only when the user saves or
// searches, and only for the category selected at that moment.
class FilterSearchPanel : public QWidget {
    Q_OBJECT

public:
    // What the overlay hands in each time it shows the page.
    struct Params {
        int tenantId = 0;
        SearchFamilyKey searchKey{};
        QList<SearchCategory> categories{};
        std::optional<SearchCategory> categoryAtOpening{};
        SearchFilterMap filterEntries{};
        QList<FieldModel> fields{};
        // Raised by the overlay each time it opens the page with a fresh
        // copy of the state: the drafts load again.
        int snapshotVersion = 0;
        // Marks the add menu and calendars as part of the overlay.
        QString tapGroup{};
        // Called from copies: the owner's answer may replace these params
        // (setParams) while they run.
        std::function<void()> onSave{};
        std::function<void()> onSearch{};
        const AppClock* clock = nullptr;
    };

    FilterSearchPanel(AppScope& scope, Params params, QWidget* parent = nullptr);

    // The overlay built the page again: the drafts load again only when the
    // categories, the category at opening, the categories of the entries or
    // the snapshot version changed.
    void setParams(Params params);

    // The fields the add menu offers: of the category, without a row yet,
    // searchable; by stored label in plain character order.
    static QList<FieldModel> buildAddableFields(const QList<FieldModel>& fields,
                                                const QList<SearchFilterEntry>& rows,
                                                SearchCategory category);
    // "persons-12": the key of a field row.
    static QString rowKey(SearchCategory category, int fieldId);

    // Writes the selected category's drafts and the free-text drafts into
    // the search state.
    void commitDraftToProvider();

    // The rows shown, in order, and one by key.
    QList<FilterField*> fieldRows() const;
    FilterField* fieldRow(const QString& key) const;
    SearchFilterInputField* containsInput() const { return m_containsInput; }
    SearchFilterInputField* notContainsInput() const { return m_notContainsInput; }
    // The file-contents row while it is shown, else null.
    SearchFilterRow* fileContentsRow() const;
    QWidget* addMenuTrigger() const;
    // The entries of the open add menu; empty while it is closed.
    QStringList addMenuEntries() const;
    QWidget* addMenuEntry(const QString& label) const;
    QPushButton* saveButton() const { return m_save; }
    // Why the last save of the choice failed; hidden while none did.
    QLabel* saveFailureLabel() const { return m_saveFailure; }
    QPushButton* searchButton() const { return m_search; }
    SearchCategorySelector* selector() const { return m_selector; }

private:
    class TapRow;

    void hydrate();
    std::optional<SearchCategory> selectedCategory() const;
    void rebuildRows();
    void showSaveFailure();
    void rebuildMenu();
    void setMenuOpen(bool open);
    void requestInitialFocusIfNeeded();
    void setDraftValue(SearchCategory category, int fieldId, SearchFilterValueRef value);
    void removeDraftField(SearchCategory category, int fieldId);
    void addDraftField(SearchCategory category, const FieldModel& field);
    void setFileContentsAdded(bool added);
    void applyAndSearch();
    void save();
    void retranslate();

    AppScope& m_scope;
    SearchInputNotifier& m_notifier;
    Params m_params;
    // Per category the draft rows, and their draft values by field id (null:
    // no value yet).
    std::map<SearchCategory, QList<SearchFilterEntry>> m_entries;
    std::map<SearchCategory, QMap<int, SearchFilterValueRef>> m_drafts;
    SearchFilterValueRef m_containsDraft;
    SearchFilterValueRef m_notContainsDraft;
    SearchFilterValueRef m_fileContentsDraft;
    bool m_fileContentsAdded = false;
    bool m_initialFocusRequested = false;
    bool m_menuOpen = false;
    std::optional<SearchCategory> m_shownCategory;

    SearchCategorySelector* m_selector;
    QScrollArea* m_scroll;
    QVBoxLayout* m_fieldBox;
    QMap<QString, FilterField*> m_rows;
    QList<FilterField*> m_rowOrder;
    SearchFilterInputField* m_fileContentsInput;
    CircleActionButton* m_fileContentsRemove;
    SearchFilterRow* m_fileContents;
    SearchFilterInputField* m_containsInput;
    SearchFilterRow* m_contains;
    SearchFilterInputField* m_notContainsInput;
    SearchFilterRow* m_notContains;
    QWidget* m_addArea;
    TapRow* m_addTrigger;
    CircleActionButton* m_addCircle;
    QWidget* m_menu;
    QVBoxLayout* m_menuBox;
    QList<TapRow*> m_menuEntries;
    QPushButton* m_save;
    QLabel* m_saveFailure = nullptr;
    QPushButton* m_search;
};

} // namespace orv
