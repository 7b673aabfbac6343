#pragma once

#include <QWidget>

#include "core/navigation/route.h"
#include "core/scope/app_scope.h"

class QLabel;

namespace orv {

class EmptySelectionPlaceholder;
class MembersHasResults;

// The main area at "/members": while the selected node lists persons,
// "Keine Person ausgewählt." with "Wählen Sie links eine Person aus.",
// otherwise only the faint icon.
class MembersEmptySelectionPage : public QWidget {
    Q_OBJECT

public:
    explicit MembersEmptySelectionPage(AppScope& scope, QWidget* parent = nullptr);

    EmptySelectionPlaceholder* placeholder() const { return m_placeholder; }

private:
    void followTenant();
    void rebuild();

    AppScope& m_scope;
    Notifier<std::optional<int>>& m_tenant;
    Watch<MembersHasResults> m_hasResults;
    EmptySelectionPlaceholder* m_placeholder = nullptr;
    bool m_titled = false;
    const void* m_texts = nullptr;
};

// The page of "/members/:id": the person page of the route's "tenantId"
// and "id" (both whole decimal numbers) with the optional "name" as its
// display name. A missing or unreadable tenant id, or an unreadable person
// id, shows its text instead and asks the server nothing.
QWidget* buildMemberDetailPage(AppScope& scope, const RouteMatch& match, QWidget* parent);

// The members tab's routes, its activation step and its four shell views.
void addMemberRoutes(AppScope& scope);
void addMemberShellViews(AppScope& scope);

} // namespace orv
