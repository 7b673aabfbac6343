#pragma once

#include <QWidget>

#include "features/search/services/search_family_key.h"

class QVBoxLayout;

namespace orv {

class AppScope;
class ChipSelector;
class SearchInputNotifier;

// The row of chips that picks the search category: "all" first, then the
// categories the user may search. Shows nothing when there are none.
class SearchCategorySelector : public QWidget {
    Q_OBJECT

public:
    SearchCategorySelector(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId,
                           QWidget* parent = nullptr);

    // The chips, while there are categories to choose from.
    ChipSelector* chips() const { return m_chips; }

private:
    void rebuild();
    void choose(const QString& label);

    AppScope& m_scope;
    SearchInputNotifier& m_notifier;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    ChipSelector* m_chips = nullptr;
    // What the content shows, so that a change elsewhere in the state keeps
    // the chips (and a tap in progress) as they are.
    QString m_shown;
};

} // namespace orv
