#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "core/components/active_data_view_mode.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/presentation/widgets/filtered_distribution_grid.h"
#include "modules/key_management/services/key_overview_rows.h"
#include "modules/key_management/state/key_txt_options_notifier.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class RoomAssignmentSection;

using KeyDistributionTap = std::function<void(const KeyDistribution&)>;

// The history of one key set's distributions: a grid with search, status,
// person and date filters.
class KeyDetailDistributionsSection : public FilteredDistributionGrid<KeyDetailFilter> {
    Q_OBJECT

public:
    struct Data {
        QList<KeyDistribution> distributions; // already in display order
        bool showReturnColumn = false;
        QString keyNumber;
        QString keyDescription;
        QHash<qint64, QString> typeOfUse; // label by text id
    };

    KeyDetailDistributionsSection(KeyDistributionTap onTap, QWidget* parent = nullptr);

    void setData(Data data);

    QStringList personOptions() const { return m_persons; }

private:
    QList<KeyDistribution> passing(const KeyStatusLabels& labels) const override;
    HeaderText headerText(const AppLocalizations& l) override;
    void fillGrid() override;
    QString unknownName() const;

    KeyDistributionTap m_onTap;
    Data m_data;
    QStringList m_persons;
};

// What the main view shows for a selected key set without a selected
// distribution: its title, description and counts, its rooms and the
// history of its distributions. A tap on a history row hands the
// distribution to onTap.
class KeyDetailSummary : public QScrollArea {
    Q_OBJECT

public:
    KeyDetailSummary(AppScope& scope, int tenantId, KeyDistributionTap onTap, QWidget* parent = nullptr);

    void setData(const KeyModel& key, const QList<KeyDistribution>& distributions, ActiveDataViewMode mode);

    const KeyDetailData& data() const { return m_data; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    // The chips as label and value, in order.
    QList<QPair<QString, QLabel*>> chips() const { return m_chips; }
    RoomAssignmentSection* rooms() const { return m_rooms; }
    // Null while the key set has no distribution to show.
    KeyDetailDistributionsSection* history() const { return m_history; }
    QLabel* emptyNotice() const { return m_empty; }
    QLabel* emptyIcon() const { return m_emptyIcon; }

private:
    void rebuild();
    void rebuildChips();
    QHash<qint64, QString> typeOfUseLabels() const;

    AppScope& m_scope;
    int m_tenantId;
    KeyDistributionTap m_onTap;
    Watch<KeyTxtOptionsNotifier> m_typeOfUse;
    KeyModel m_key;
    QList<KeyDistribution> m_distributions;
    ActiveDataViewMode m_mode = ActiveDataViewMode::activeOnly;
    KeyDetailData m_data;

    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_chipBox = nullptr;
    QList<QPair<QString, QLabel*>> m_chips;
    QVBoxLayout* m_roomSlot = nullptr;
    RoomAssignmentSection* m_rooms = nullptr;
    QVBoxLayout* m_historySlot = nullptr;
    KeyDetailDistributionsSection* m_history = nullptr;
    QWidget* m_emptyBox = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace orv
