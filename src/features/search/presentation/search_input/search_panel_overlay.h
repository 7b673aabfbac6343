#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/models/field_model.h"
#include "features/search/models/result_model.h"
#include "features/search/models/search_category.h"
#include "features/search/presentation/filters/filter_search_panel.h"
#include "features/search/services/search_family_key.h"
#include "features/search/state/search_input_state.h"

class QFrame;
class QKeyEvent;
class QVariantAnimation;

namespace orv {

class AppScope;
class SearchInput;
class SearchInputNotifier;

// The search field of the title bar and the panel under it: the quick
// results or the filter panel, opened from the field and closed by a
// press outside, a submission or the search state. The panel is a child
// of the main window raised above the content. A submitted search goes to
// the page of the category chosen, or to the full result page.
class SearchPanelOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPanelGap = 5;
    static constexpr int kUnlaidFieldHeight = 40;
    static constexpr int kMaxPanelHeight = 500;

    SearchPanelOverlay(AppScope& scope, int tenantId, std::function<void()> onClosed = {},
                       QWidget* parent = nullptr);
    // Takes the panel away without onClosed.
    ~SearchPanelOverlay() override;

    SearchInput* field() const { return m_field; }
    // The open panel, or null.
    QFrame* panel() const { return m_entry; }
    // The transparent catcher over the text while filters are set and the
    // panel is closed; null otherwise.
    QWidget* tapCatcher() const { return m_catcher->isVisible() ? m_catcher : nullptr; }
    int snapshotVersion() const { return m_snapshotVersion; }
    QString tapGroup() const { return m_tapGroup; }
    SearchFamilyKey searchKey() const;

    // The host operations (public for the tests that drive them).
    int _inputBypassRightInset() const;
    bool _hasActiveFilters() const;
    void _ensureCategoryForCurrentLocation(std::function<void()> done);
    void _openPanelForInputEntry(std::function<void()> done = {});
    void _openFilterPanelWithSnapshot(std::function<void()> done = {});
    void _prepareFilterSnapshot(std::function<void(bool ok)> done);
    void _showOverlay();
    void _handleSearchInputTap();
    // Opens the panel for a focus the user gave the field: by a click or by
    // the shortcut. Focus that lands there by itself opens nothing.
    void _handleInputFocusChange(Qt::FocusReason reason);
    void _openFilterPanelFromInputBypass();
    void _submitAndClose(bool applyParsedFiltersFromQuery = true);
    void _removeOverlay();
    // A hit of the quick results: the panel closes and the hit's page opens.
    void openHit(ResultEntry hit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Snapshot {
        QList<SearchCategory> categories;
        std::optional<SearchCategory> selectedCategory;
        SearchFilterMap entries;
        QList<FieldModel> fields;
    };
    enum class Content { none, quick, spinner, filters };

    const SearchInputState* state() const;
    void onStateChanged();
    void syncCatcher();
    void showOrRebuild();
    FilterSearchPanel::Params filterParams();
    void rebuildEntry();
    void placeEntry();
    bool pressInside(const QWidget* receiver, const QEvent* event) const;
    bool keyInside(const QObject* receiver) const;
    void onKey(const QKeyEvent* key);
    void closeFromOutside();
    // Esc in the field, in the panel, or anywhere else in the window.
    void closeByEscape();
    void unfocusField();

    AppScope& m_scope;
    int m_tenantId;
    std::function<void()> m_onClosed;
    SearchInputNotifier& m_notifier;
    QString m_tapGroup;
    SearchInput* m_field;
    QWidget* m_catcher;
    QPointer<QFrame> m_entry;
    QWidget* m_content = nullptr;
    Content m_contentKind = Content::none;
    QVariantAnimation* m_heightAnimation = nullptr;
    int m_panelHeight = 0;
    bool m_overlayOpen = false;
    bool m_opening = false;
    bool m_preparing = false;
    bool m_ignoreNextTap = false;
    // Raised by every closing: an opening still waiting then gives up.
    int m_closings = 0;
    int m_snapshotVersion = 0;
    Snapshot m_snapshot;
};

} // namespace orv
