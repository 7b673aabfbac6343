#pragma once

#include <functional>

#include <QFrame>
#include <QList>
#include <QString>
#include <QTimer>

#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/presentation/tabs/hour_entry_tiles.h"
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class AppLocalizations;

// The texts of the phone's entry views.
namespace MobileEntryTexts {
QString noHours(const AppLocalizations& l10n);
QString addHourEntry(const AppLocalizations& l10n);
QString startTimer(const AppLocalizations& l10n);
} // namespace MobileEntryTexts

// "Tag" and "Woche" as two joined buttons, the current mode's checked.
class EntriesViewToggle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinWidth = 120;
    static constexpr int kMinHeight = 40;

    explicit EntriesViewToggle(std::function<void(WorktimeEntryViewModeType)> onChosen,
                               QWidget* parent = nullptr);

    void setMode(WorktimeEntryViewModeType mode);
    QPushButton* dayButton() const { return m_day; }
    QPushButton* weekButton() const { return m_week; }

private:
    QPushButton* m_day;
    QPushButton* m_week;
};

// One entry on a phone: its duration with a red delete button (a lock when
// the entry is locked), the times when the entry has any, the comment and
// the project with its article. Holding it down opens the entry.
class MobileHourEntryCard : public QFrame {
    Q_OBJECT

public:
    // remove: the red button.
    using Handlers = HourEntryHandlers;

    MobileHourEntryCard(const HourModel& entry, bool editable, Handlers handlers, QWidget* parent = nullptr);

    const HourModel& entry() const { return m_entry; }
    bool isLocked() const { return !m_editable || m_entry.approval; }
    QToolButton* actionButton() const { return m_action; }
    // The lines top to bottom, the duration line without the button.
    QStringList texts() const;
    // "Von: 07:00 - 15:35  Pause: 00:30", or empty when the card has none.
    static QString timeLine(const HourModel& entry, const AppLocalizations& l10n);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    HourModel m_entry;
    bool m_editable;
    Handlers m_handlers;
    QToolButton* m_action;
    QTimer m_hold;
};

// One day of the phone's week: a title row with an add button, the day's
// label and its total; a tap on the row opens or closes the day's list.
class MobileWeekDaySection : public QFrame {
    Q_OBJECT

public:
    MobileWeekDaySection(const QString& label, bool today, const QString& total, QWidget* body,
                         QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString labelText() const;
    QString totalText() const;
    QToolButton* addButton() const { return m_add; }
    QWidget* titleRow() const { return m_titleRow; }
    QWidget* body() const { return m_body; }

signals:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_titleRow;
    QToolButton* m_add;
    QLabel* m_label;
    QLabel* m_total;
    QLabel* m_chevron;
    QWidget* m_body;
    bool m_expanded = false;
};

// Holds content and keeps a column of floating buttons at its bottom
// right.
class FloatingButtonsHost : public QWidget {
    Q_OBJECT

public:
    FloatingButtonsHost(QWidget* content, const QList<QWidget*>& buttons, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<QWidget*> m_buttons;
};

} // namespace orv
