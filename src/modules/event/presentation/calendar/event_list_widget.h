#pragma once

#include <QScrollArea>

namespace orv {

// The events shown as a list instead of the calendar: five sample cards.
class EventListWidget : public QScrollArea {
    Q_OBJECT
public:
    explicit EventListWidget(QWidget* parent = nullptr);

private:
    void build();
};

} // namespace orv
