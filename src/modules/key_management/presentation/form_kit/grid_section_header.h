#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "modules/key_management/services/form_kit/grid_filter_options.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class AppTextField;
class ChoiceChip;

// The filter menu of a grid header. It edits copies of the owner's filter
// values, taken when it opens, and hands every change to the owner at once,
// so the grid behind it filters while the user works in it.
class FilterMenuContent : public QWidget {
    Q_OBJECT

public:
    // dialogContext: the widget whose window the date-range picker covers.
    FilterMenuContent(QList<GridFilterOption> filters, QList<GridDateRangeFilterOption> dateFilters,
                      QWidget* dialogContext, QWidget* parent = nullptr);

    const QList<QSet<QString>>& selected() const { return m_selected; }
    const QList<std::optional<GridDateRange>>& selectedRanges() const { return m_selectedRanges; }
    bool hasActiveSelection() const;

    QList<ChoiceChip*> chips(int filter) const { return m_chips.value(filter); }
    QAbstractButton* rangeBox(int dateFilter) const;
    QAbstractButton* rangeClearButton(int dateFilter) const;
    QString rangeText(int dateFilter) const;
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* doneButton() const { return m_done; }

    void toggle(int filter, const QString& option, bool selected);
    void pickDateRange(int dateFilter);
    void clearDateRange(int dateFilter);
    void resetAll();

signals:
    void doneRequested();
    // After a change that may change the menu's height.
    void contentChanged();

private:
    class RangeBox;

    void setRange(int dateFilter, const std::optional<GridDateRange>& range);
    void refresh();

    QList<GridFilterOption> m_filters;
    QList<GridDateRangeFilterOption> m_dateFilters;
    QPointer<QWidget> m_dialogContext;
    QList<QSet<QString>> m_selected;
    QList<std::optional<GridDateRange>> m_selectedRanges;
    QList<QList<ChoiceChip*>> m_chips;
    QList<RangeBox*> m_rangeBoxes;
    QList<QLabel*> m_headings;
    QPushButton* m_reset = nullptr;
    QPushButton* m_done = nullptr;
};

// The title row of a grid: the title, a toggle that opens a search field
// below it, and, when the grid has filters, a button that opens the filter
// menu. The header keeps only the search; the filter values live in the
// owner, which hands them in and gets every change back.
class GridSectionHeader : public QWidget {
    Q_OBJECT

public:
    struct Params {
        QString title;
        QString searchHint;
        // The search text lower-cased and trimmed. Called from a copy: the
        // owner's answer may replace these params while it runs.
        std::function<void(const QString&)> onSearchChanged{};
        QList<GridFilterOption> filters{};
        QList<GridDateRangeFilterOption> dateFilters{};
    };

    static constexpr int kMenuMinWidth = 300;
    static constexpr int kMenuMaxWidth = 340;

    explicit GridSectionHeader(Params params, QWidget* parent = nullptr);
    ~GridSectionHeader() override;

    // The owner's fresh values; the search text and its open state stay.
    void setParams(Params params);

    bool isSearchOpen() const { return m_searchOpen; }
    bool hasFilters() const;
    bool hasActiveFilters() const;

    QLabel* titleLabel() const { return m_title; }
    QToolButton* searchToggle() const { return m_searchToggle; }
    QToolButton* filterButton() const { return m_filterButton; }
    AppTextField* searchField() const { return m_search; }
    QAction* clearSearchAction() const { return m_clearSearch; }

    // Opens the filter menu just below the filter button.
    void openFilterMenu();
    // The open menu, or none.
    FilterMenuContent* filterMenu() const { return m_menu; }
    CommandBarPopup* filterPopup() const { return m_popup; }

private:
    QSize menuPanelSize() const;
    void setSearchOpen(bool open);
    void searchEdited();
    void restyle();

    Params m_params;
    bool m_searchOpen = false;
    QWidget* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_searchToggle = nullptr;
    QToolButton* m_filterButton = nullptr;
    AppTextField* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    QAction* m_searchIcon = nullptr;
    QPointer<CommandBarPopup> m_popup;
    QPointer<FilterMenuContent> m_menu;
};

} // namespace orv
