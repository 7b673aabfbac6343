#pragma once

#include <QWidget>

class QComboBox;

namespace orv {

class AppScope;
class LoadStateView;
class MembersMovementsNotifier;
class SuperDataGrid;
class SuperDoughnutChart;

// The card of a tenant's member movements: the period with its range
// picker and total, a doughnut of the movement types, a summary with the
// share of each type and the list of single movements.
class MembersMovements : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListRowHeight = 30;
    static constexpr int kListHeaderHeight = 32;
    static constexpr int kListVisibleRows = 5;
    static constexpr int kEmptyListHeight = 56;

    MembersMovements(AppScope& scope, int tenantId, QWidget* parent = nullptr);

    // What the data shown holds (null until data came).
    SuperDoughnutChart* chart() const { return m_chart; }
    SuperDataGrid* list() const { return m_list; }
    QWidget* listArea() const { return m_listArea; }
    QComboBox* rangePicker() const { return m_rangePicker; }

    // The height of the list area for that many movements.
    static int listAreaHeight(int movements);

private:
    void rebuild();
    QWidget* buildData();
    QWidget* buildHeader();
    QWidget* buildChart();
    QWidget* buildSummary();
    QWidget* buildList();

    MembersMovementsNotifier& m_holder;
    LoadStateView* m_view;
    QWidget* m_content = nullptr;
    SuperDoughnutChart* m_chart = nullptr;
    SuperDataGrid* m_list = nullptr;
    QWidget* m_listArea = nullptr;
    QComboBox* m_rangePicker = nullptr;
};

} // namespace orv
