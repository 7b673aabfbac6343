#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

#include "modules/key_management/services/key_overview_rows.h"

class QLabel;

namespace orv {

class AppLocalizations;
class GridSectionHeader;
class SuperDataGrid;

// A grid of key distributions under its section header (search, choice
// filters, issue and return date ranges), with the notice shown in the
// grid's place when no row passes. It keeps its filter while it stays on
// screen, and new data re-filters into the same grid model. This part does
// not depend on the filter's type; FilteredDistributionGrid holds the filter.
class DistributionGridSection : public QWidget {
    Q_OBJECT

public:
    // The distributions that pass, in the grid's source order.
    const QList<KeyDistribution>& rows() const { return m_rows; }
    GridSectionHeader* header() const { return m_header; }
    SuperDataGrid* grid() const { return m_grid; }
    QLabel* emptyNotice() const { return m_empty; }

protected:
    // What the header shows besides the search field and the date ranges.
    struct HeaderText {
        QString title;
        QString searchHint;
        QList<GridFilterOption> filters;
    };
    using DateRangeChanged = std::function<void(const std::optional<GridDateRange>&)>;

    explicit DistributionGridSection(QWidget* parent);

    // Called last by the subclass's constructor, once its own parts are
    // made: header and rows show now and follow language and theme.
    void bindTexts();

    // The distributions that pass the current filter.
    virtual QList<KeyDistribution> passing(const KeyStatusLabels& labels) const = 0;
    // The header's title, search hint and choice filters.
    virtual HeaderText headerText(const AppLocalizations& l) = 0;
    // Sets the grid's columns and puts rows() into it.
    virtual void fillGrid() = 0;
    virtual void updateHeader() = 0;

    // The header with the subclass's text, the search and both date ranges.
    void setHeader(std::function<void(const QString&)> onSearchChanged, DateRangeChanged onIssued,
                   std::optional<GridDateRange> issued, DateRangeChanged onReturned,
                   std::optional<GridDateRange> returned);
    void refilter();

private:
    void showRows();

    QList<KeyDistribution> m_rows;
    GridSectionHeader* m_header = nullptr;
    SuperDataGrid* m_grid = nullptr;
    QLabel* m_empty = nullptr;
};

// The section with its filter: Filter has at least the lower-cased search
// text and the issue and return date ranges.
template <class Filter> class FilteredDistributionGrid : public DistributionGridSection {
public:
    void setFilter(const Filter& filter) {
        m_filter = filter;
        updateHeader();
        refilter();
    }
    const Filter& filter() const { return m_filter; }

protected:
    using DistributionGridSection::DistributionGridSection;

    // A filter's callback: the new value replaces one field of the filter.
    template <class Value> std::function<void(const Value&)> storeIn(Value Filter::*field) {
        return [this, field](const Value& value) {
            Filter f = m_filter;
            f.*field = value;
            setFilter(f);
        };
    }

    void updateHeader() override {
        setHeader(
            [this](const QString& text) {
                m_filter.search = text;
                refilter();
            },
            storeIn(&Filter::issued), m_filter.issued, storeIn(&Filter::returned), m_filter.returned);
    }

private:
    Filter m_filter;
};

} // namespace orv
