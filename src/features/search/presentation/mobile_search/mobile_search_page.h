#pragma once

#include "features/search/models/result_model.h"
#include "features/search/services/search_family_key.h"
#include "shared/layout/widgets/window_cover.h"

class QPushButton;
class QStackedWidget;

namespace orv {

class AppScope;
class FullResultView;
class QuickResultPanel;
class SearchInput;
class SearchInputNotifier;

// The search of the narrow layouts, over the whole window: the search field
// (always wide, no filter button) with "Abbrechen" beside it, and below the
// quick results while the user types, the full results once a search is
// submitted. A tap on the quick panel's free space takes the focus (and the
// on-screen keyboard) away; a quick hit opens as the full results open one.
// "Abbrechen" empties the search, then closes the page.
class MobileSearchPage : public WindowCover {
    Q_OBJECT

public:
    static constexpr int kMargin = 8;

    // Over anchor's window once opened.
    MobileSearchPage(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId, QWidget* anchor);

    // Opens a page over the whole of anchor's window with the focus in its
    // field; null without a window.
    static MobileSearchPage* openOver(QWidget* anchor, AppScope& scope, const SearchFamilyKey& searchKey,
                                      int tenantId);

    const SearchFamilyKey& searchKey() const { return m_searchKey; }
    int tenantId() const { return m_tenantId; }
    SearchInput* field() const { return m_field; }
    QPushButton* cancelButton() const { return m_cancel; }
    QuickResultPanel* quickPanel() const { return m_quick; }
    FullResultView* fullResults() const { return m_full; }
    // Which of the two shows: true once a search is submitted.
    bool showsFullResults() const;

    // Empties the search and closes the page.
    void cancel();
    // Opens a hit (the route of its record); closes the page when it did.
    void _openResult(const ResultEntry& hit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void fitField();

    AppScope& m_scope;
    SearchFamilyKey m_searchKey;
    int m_tenantId;
    SearchInputNotifier& m_notifier;
    QWidget* m_fieldHolder = nullptr;
    SearchInput* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
    QStackedWidget* m_body = nullptr;
    QuickResultPanel* m_quick = nullptr;
    FullResultView* m_full = nullptr;
};

} // namespace orv
