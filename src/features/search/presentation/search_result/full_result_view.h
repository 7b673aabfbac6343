#pragma once

#include <QList>
#include <QWidget>

#include "features/search/models/result_model.h"
#include "features/search/models/search_category.h"
#include "features/search/services/search_family_key.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AppScope;
class ElidedLabel;
class EmptySelectionPlaceholder;
class ResultTileBuilder;
class SearchCategorySelector;
class SearchInputNotifier;
class SearchInputState;

// Where the centred body puts its content within width: from 900 px the
// content is 0.72 of the width (720 to 1100 px), centred between margins
// of 8 %; below that it takes the whole width.
struct CentredBodySpan {
    int left = 0;
    int width = 0;
};
CentredBodySpan centredBodySpan(int width);

// The width of a card in the persons strip and the strip's height, by the
// window's width.
int stripCardWidth(int windowWidth);
int stripHeight(int windowWidth);

// A rounded card around one hit's tile.
class ResultCard : public QWidget {
    Q_OBJECT

public:
    ResultCard(ResultTileBuilder* tile, QWidget* parent = nullptr);
    ResultTileBuilder* tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultTileBuilder* m_tile;
};

// The full result page: the hits of a submitted search over all
// categories (grouped) or one (flat), or what stands in their place.
class FullResultView : public QWidget {
    Q_OBJECT

public:
    enum class Form { failed, loading, noResults, results, notSubmitted };

    // One section of the grouped list (the flat list is one section too).
    struct Section {
        SearchCategory category = SearchCategory::all;
        bool horizontal = false;
        QLabel* count = nullptr;      // null in the flat list
        QScrollArea* strip = nullptr; // the horizontal form's strip
        QList<ResultCard*> cards{};
    };

    FullResultView(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId,
                   QWidget* parent = nullptr);

    Form form() const { return m_form; }
    // The header line while results are shown.
    QString headerText() const;
    SearchCategorySelector* selector() const { return m_selector; }
    // The column in the centred body, while results are shown.
    QWidget* content() const { return m_content; }
    const QList<Section>& sections() const { return m_sections; }
    EmptySelectionPlaceholder* placeholder() const { return m_placeholder; }
    // The message of a hit that cannot be opened; empty while there is none.
    QString notice() const;

    // Opens a hit as a tap on its card does.
    void openHit(const ResultEntry& hit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildResults(const SearchInputState& state, const QString& label,
                          const QList<ResultEntry>& hits);
    void addSection(QVBoxLayout* column, QWidget* parent, SearchCategory category,
                    const QList<ResultEntry>& hits, bool grouped);
    ResultCard* card(const ResultEntry& hit, QWidget* parent);
    void fitStrips();
    void showPlaceholder(char16_t icon, const QString& title, const QString& message);

    AppScope& m_scope;
    SearchFamilyKey m_searchKey;
    int m_tenantId;
    SearchInputNotifier& m_notifier;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    QWidget* m_content = nullptr;
    ElidedLabel* m_header = nullptr;
    QLabel* m_notice = nullptr;
    SearchCategorySelector* m_selector = nullptr;
    EmptySelectionPlaceholder* m_placeholder = nullptr;
    QList<Section> m_sections;
    Form m_form = Form::notSubmitted;
    // What the page shows, so that a change elsewhere in the state keeps it.
    QString m_shown;
};

} // namespace orv
