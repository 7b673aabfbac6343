#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/navigation/route.h"
#include "core/scope/app_scope.h"
#include "core/scope/state_holder.h"
#include "features/search/models/result_model.h"

class QLabel;

namespace orv {

class EmptySelectionPlaceholder;
class MembersHasResults;
class SearchInputNotifier;

// What the members tab's main area shows on the desktop. The hits of a
// committed persons search count in place of the selected node's list.
enum class MembersMainShows { faintIcon, noPersonSelected, page };
MembersMainShows membersMainShows(bool listHasResults, const std::optional<QList<ResultEntry>>& inlineResults,
                                  bool isResultsRoute);

// The main area of the members tab on the desktop, around the routed page
// (none on "/members"): the faint person icon while neither the committed
// search's hits nor the selected node's list has anyone, "Keine Person
// ausgewählt." with "Wählen Sie links eine Person aus." on "/members",
// else the person's page.
class MembersMainArea : public QWidget {
    Q_OBJECT

public:
    // page: the routed page, taken over; null on "/members".
    explicit MembersMainArea(AppScope& scope, QWidget* page = nullptr, QWidget* parent = nullptr);

    MembersMainShows shows() const { return m_shows; }
    // Null while the page shows.
    EmptySelectionPlaceholder* placeholder() const { return m_placeholder; }
    QWidget* page() const { return m_page; }

private:
    void followTenant();
    void rebuild();

    AppScope& m_scope;
    Notifier<std::optional<int>>& m_tenant;
    Watch<MembersHasResults> m_hasResults;
    QPointer<SearchInputNotifier> m_search;
    QPointer<QWidget> m_page;
    bool m_isResultsRoute;
    EmptySelectionPlaceholder* m_placeholder = nullptr;
    MembersMainShows m_shows = MembersMainShows::faintIcon;
    const void* m_texts = nullptr;
};

// The page of "/members/:id": the person page of the route's "tenantId"
// and "id" (both whole decimal numbers) with the optional "name" as its
// display name. A missing or unreadable tenant id, or an unreadable person
// id, shows its text instead and asks the server nothing.
QWidget* buildMemberDetailPage(AppScope& scope, const RouteMatch& match, QWidget* parent);

// The members tab's routes, its desktop frame, its activation step and its
// four shell views.
void addMemberRoutes(AppScope& scope);
void addMemberShellViews(AppScope& scope);

} // namespace orv
