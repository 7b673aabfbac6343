#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "core/utils/result.h"
#include "features/search/models/result_model.h"
#include "features/search/services/search_family_key.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AppScope;
class AppLocalizations;
class FailedLoadView;
class ListTileRow;
class ResultTileBuilder;
class SearchCategorySelector;
class SearchInputNotifier;
class SearchInputState;

// What the search state holds while the user types: the recent searches
// before a query, the top hits of the quick search from two characters on,
// and the waiting, empty and failure forms between; the category selector
// heads it. What a tap on a hit does is the host's choice.
class QuickResultPanel : public QWidget {
    Q_OBJECT

public:
    // The form shown, by the search state.
    enum class Form { nothing, stateLoading, stateFailed, searchFailed, searching, noResults, recent, hits };

    struct Params {
        std::function<void(const ResultEntry&)> onResultSelected{};
        std::function<void()> onBackgroundTap{};
    };

    QuickResultPanel(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId, Params params,
                     QWidget* parent = nullptr);

    Form form() const { return m_form; }
    SearchCategorySelector* selector() const { return m_selector; }
    // The rows of the list form: recent searches or top hits.
    QList<ListTileRow*> historyRows() const {
        return m_form == Form::recent ? m_historyRows : QList<ListTileRow*>{};
    }
    QList<ResultTileBuilder*> tiles() const {
        return m_form == Form::hits ? m_tiles : QList<ResultTileBuilder*>{};
    }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    // The forms keep their widgets: typing switches between them and
    // refills only what changed.
    QWidget* spinner();
    QWidget* message(const QString& text);
    // Why the search or its hits did not load, with "Erneut versuchen".
    // text: the panel's sentence for what failed; why: the failure's.
    QWidget* failure(QString (*text)(const AppLocalizations&), const Failure& why);
    QWidget* list(bool hasQuery);
    void fillHits(const QList<ResultEntry>& topHits);
    void fillRecent(const QList<ResultEntry>& recent);
    void dropRows();
    void addBody(QWidget* body);

    AppScope& m_scope;
    SearchInputNotifier& m_notifier;
    Params m_params;
    QVBoxLayout* m_layout;
    SearchCategorySelector* m_selector;
    QWidget* m_divider;
    QWidget* m_body = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_message = nullptr;
    FailedLoadView* m_failure = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_header = nullptr;
    Form m_form = Form::nothing;
    QList<ListTileRow*> m_historyRows;
    QList<ResultTileBuilder*> m_tiles;
    // The hits the tiles show, as the state holds them now.
    QList<ResultEntry> m_hits;
    // The names of the recent searches the rows show.
    QStringList m_recentNames;
    bool m_backgroundPressed = false;
};

} // namespace orv
