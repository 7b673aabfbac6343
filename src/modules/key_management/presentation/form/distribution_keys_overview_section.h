#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include "modules/key_management/services/person_key_overview.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class GridSectionHeader;
class SuperDataGrid;

// The grid of one person's keys with its search, filters and date ranges.
// Keeps them while it stays on screen; new data re-filters into the same
// grid model.
class DistributionTable : public QWidget {
    Q_OBJECT

public:
    static constexpr int kViewportHeight = 300;

    explicit DistributionTable(QWidget* parent = nullptr);

    void setData(const QString& title, QList<KeyDistribution> distributions, QHash<qint64, QString> keyLabels,
                 QHash<qint64, QString> typeOfUse);
    void setFilter(const PersonKeyFilter& filter);
    const PersonKeyFilter& filter() const { return m_filter; }

    const QList<KeyDistribution>& rows() const { return m_rows; }
    GridSectionHeader* header() const { return m_header; }
    SuperDataGrid* grid() const { return m_grid; }
    QLabel* emptyNotice() const { return m_empty; }

private:
    void updateHeader();
    void refilter();
    void showRows();

    QString m_title;
    QList<KeyDistribution> m_distributions;
    QHash<qint64, QString> m_keyLabels;
    QHash<qint64, QString> m_typeOfUse;
    PersonKeyFilter m_filter;
    QList<KeyDistribution> m_rows;
    GridSectionHeader* m_header = nullptr;
    SuperDataGrid* m_grid = nullptr;
    QLabel* m_empty = nullptr;
};

// The end of the distribution form: every key the person in the form holds
// or held, by member key when the form's distribution has one, else by
// name with a notice that the person is not in the member register.
// Read-only.
class DistributionKeysOverviewSection : public QWidget {
    Q_OBJECT

public:
    explicit DistributionKeysOverviewSection(QWidget* parent = nullptr);

    // typeOfUse: label by text id of the tenant's types of use.
    void setData(const QString& name, qint64 memberKey, const QList<KeyDistribution>& distributions,
                 const QList<KeyModel>& keys, const QHash<qint64, QString>& typeOfUse);

    QLabel* titleLabel() const { return m_title; }
    // Shown while the person is matched by name.
    QWidget* notFoundNotice() const { return m_notice; }
    QLabel* notFoundText() const { return m_noticeText; }
    // The no-keys or pick-a-person box, shown without a table.
    QWidget* infoBox() const { return m_infoBox; }
    QLabel* infoText() const { return m_infoText; }
    // Null while there is nothing to list.
    DistributionTable* table() const { return m_table; }

private:
    QLabel* m_title = nullptr;
    QWidget* m_titleSpace = nullptr;
    QWidget* m_notice = nullptr;
    QLabel* m_noticeIcon = nullptr;
    QLabel* m_noticeText = nullptr;
    QWidget* m_noticeSpace = nullptr;
    QWidget* m_infoBox = nullptr;
    QLabel* m_infoIcon = nullptr;
    QLabel* m_infoText = nullptr;
    QVBoxLayout* m_tableSlot = nullptr;
    DistributionTable* m_table = nullptr;
};

} // namespace orv
