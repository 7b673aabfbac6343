#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QString>

#include "modules/worktime/models/time_off_types.h"
#include "modules/worktime/presentation/tabs/time_off_tab_base.h"

class QLabel;

namespace orv {

class SelectedAbsenceYear;
class TimeOffRanges;

// The absence hours of a balance year by kind, kinds in the order they first
// occur, and their total.
struct AbsenceSummary {
    struct Kind {
        QString name;
        double hours = 0.0;
    };
    QList<Kind> kinds;
    double totalHours = 0.0;

    bool hasData() const { return totalHours > 0 && !kinds.isEmpty(); }
    static AbsenceSummary of(const QList<TimeOffRange>& ranges);
    // 0D74FF, 0664C2, 0DA8FF in turn.
    static QColor colorOf(int index);
};

// The absence section: the summary card with its doughnut by kind and the
// list of absence periods of the tenant's selected balance year.
class WorktimeAbsenceTab : public TimeOffTabBase {
    Q_OBJECT

public:
    explicit WorktimeAbsenceTab(AppScope& scope, QWidget* parent = nullptr);
    ~WorktimeAbsenceTab() override;

    // The legend items' texts; empty without data. The ring's hole holds
    // "Absenzen" and the total.
    QStringList legendTexts() const;
    QString totalLine() const;

private:
    void bindTenant(std::optional<int> tenant) override;
    void bindYear();
    void rebuild() override;
    QWidget* buildContent(const QList<TimeOffRange>& ranges);
    QWidget* buildSummary(const AbsenceSummary& summary);

    Watch<SelectedAbsenceYear> m_year;
    Watch<TimeOffRanges> m_ranges;

    QList<QLabel*> m_legend;
    QLabel* m_total = nullptr;
};

} // namespace orv
