#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "features/search/models/result_model.h"

class QLabel;

namespace orv {

class InsideResultView;
class LoadStateView;
class MembersResultViewNotifier;
class MembersSelectedResultList;
class SearchInputNotifier;

// The hits of the tab's search while a persons search is committed; none
// while a line is only being typed (its quick results are the overlay's).
std::optional<QList<ResultEntry>> committedPersonHits(const SearchInputNotifier* search);

// The result pane of the members tab for the active tenant: a progress
// indicator without a tenant, "Bitte eine Gruppe auswählen." without a
// selected node, a progress indicator or the failed load (its text, its
// cause, "Erneut versuchen") while the node's list has no data, else the list, or the hits of a committed
// persons search in search mode (then rows cannot be dragged).
//
// On the desktop the location follows the list's selection after each
// change of node or selected person and after each tap, while it is a
// members location: the selected person's page, or "/members" without a
// selection. A person's page opened otherwise (from the search) stays. On a narrow layout the list is the
// page of "/members" and a tap pushes the person's page over it.
class MembersResultView : public QWidget {
    Q_OBJECT

public:
    explicit MembersResultView(AppScope& scope, QWidget* parent = nullptr);
    ~MembersResultView() override;

    enum class Showing { waiting, selectGroup, failure, list };
    Showing showing() const;
    // Null until a list was shown.
    InsideResultView* resultView() const { return m_view; }
    // The progress indicator, the failed load, or the notice or the list
    // (a failed reload in a line above it).
    LoadStateView* loadState() const { return m_load; }

private:
    void followTenant();
    void followSearch();
    void showState();
    void openPerson(const ResultEntry& entry);
    void followLater();
    void followSelection();

    // What the location follows on the desktop.
    struct SeenSelection {
        int tenantId = 0;
        int nodeId = 0;
        QString personKey;
        friend bool operator==(const SeenSelection&, const SeenSelection&) = default;
    };

    AppScope& m_scope;
    Notifier<std::optional<int>>& m_tenant;
    std::unique_ptr<MembersSelectedResultList> m_selected;
    QPointer<SearchInputNotifier> m_search;
    bool m_followsLocation;
    bool m_followQueued = false;
    std::optional<SeenSelection> m_seen;

    LoadStateView* m_load;
    QLabel* m_selectGroup;
    InsideResultView* m_view = nullptr;
    // The list whose state shows.
    QPointer<MembersResultViewNotifier> m_shownList;
    // The failure said is the search's, not the list's.
    bool m_searchFailed = false;
};

} // namespace orv
