#pragma once

#include <optional>

#include <QDateTime>
#include <QWidget>

namespace orv {

// A week rail's label left of the calendar: the dates and the calendar
// week ("3. Feb. – 9. Feb. (KW 6)"), read from bottom to top, scaled down to
// fit; 28 wide and of the given height (any when none).
class EventCalendarWeekLabel : public QWidget {
    Q_OBJECT
public:
    EventCalendarWeekLabel(QDateTime first, QDateTime last, std::optional<double> height = std::nullopt,
                           QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDateTime m_first;
    QDateTime m_last;
};

// The line of calendar weeks above the calendar on the narrow layouts:
// "KW 1", or the first and the last visible date's weeks ("KW 5 – KW 10").
class EventCalendarWeekHeading : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    explicit EventCalendarWeekHeading(const QList<QDateTime>& visibleDates, QWidget* parent = nullptr);

    QString text() const;

private:
    QList<QDateTime> m_dates;
    class QLabel* m_label = nullptr;
};

} // namespace orv
