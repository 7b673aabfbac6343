#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include "modules/key_management/presentation/widgets/filtered_distribution_grid.h"
#include "modules/key_management/services/person_key_overview.h"

class QLabel;
class QVBoxLayout;

namespace orv {

// The grid of one person's keys with its search, type-of-use and status
// filters and date ranges.
class DistributionTable : public FilteredDistributionGrid<PersonKeyFilter> {
    Q_OBJECT

public:
    static constexpr int kViewportHeight = 300;

    explicit DistributionTable(QWidget* parent = nullptr);

    void setData(const QString& title, QList<KeyDistribution> distributions, QHash<qint64, QString> keyLabels,
                 QHash<qint64, QString> typeOfUse);

private:
    QList<KeyDistribution> passing(const KeyStatusLabels& labels) const override;
    HeaderText headerText(const AppLocalizations& l) override;
    void fillGrid() override;

    QString m_title;
    QList<KeyDistribution> m_distributions;
    QHash<qint64, QString> m_keyLabels;
    QHash<qint64, QString> m_typeOfUse;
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
