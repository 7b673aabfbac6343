#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/event/models/appointment_model.h"
#include "modules/event/state/appointment_input_notifier.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace orv {

class AppTextField;
class AppointmentNotifier;
class CompactSwitch;
class LoadStateView;
class TimeFieldTrigger;

// The row that shows a room entry: a dot in the entry's colour, the room's
// name and whether the entry books it as request or reservation.
class AppointmentRoomLabel : public QWidget {
    Q_OBJECT

public:
    explicit AppointmentRoomLabel(QWidget* parent = nullptr);
    // None: the hint to pick a room.
    void setEntry(const std::optional<RoomModel>& entry);
    QString text() const;
    QColor dotColor() const { return m_dot; }

private:
    QWidget* m_dotWidget = nullptr;
    QLabel* m_text = nullptr;
    QColor m_dot;
};

// The form tab of the appointment editor, or for an appointment the user
// may not change, a read-only summary. It follows the editor's state holder
// and sends every edit to it. A failed load says why, with "Erneut
// versuchen"; a failure while the form shows stands above it, and the form
// takes no input until the editor has loaded again.
class AppointmentTab : public QWidget {
    Q_OBJECT

public:
    AppointmentTab(AppScope& scope, AppointmentInputKey key, QWidget* parent = nullptr);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Scrolls the room field into view and opens the room menu; closed runs
    // once the menu is gone (at once, later, when it cannot open).
    void showRoomSelection(std::function<void()> closed);

    // What tests and the editor reach.
    AppTextField* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QWidget* roomField() const { return m_roomField; }
    AppointmentRoomLabel* roomLabel() const { return m_roomLabel; }
    CompactSwitch* allDaySwitch() const { return m_allDay; }
    AppTextField* startDateField() const { return m_startDate; }
    AppTextField* endDateField() const { return m_endDate; }
    TimeFieldTrigger* startTimeField() const { return m_startTime; }
    TimeFieldTrigger* endTimeField() const { return m_endTime; }
    QWidget* form() const { return m_formArea; }
    // Made the first time a read-only appointment shows.
    QWidget* readOnlySummary() const { return m_summary; }
    // The busy / failure / page stack the tab shows.
    LoadStateView* loadState() const { return m_state; }
    // The room list while it is open: a panel under the room field.
    QWidget* roomMenu() const { return m_menu; }
    QListWidget* roomList() const { return m_roomList; }
    bool isMenuOpen() const { return m_menuOpen; }

    void openRoomMenu(const QList<RoomModel>& entries, std::function<void()> closed = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderForm(const AppointmentInputState& v);
    void renderSummary(const AppointmentInputState& v);
    void retranslate();
    void buildForm();
    void pickDate(bool start);
    void menuClosed();
    QString fmtDate(const QDateTime& value) const;
    std::optional<RoomModel> selectedEntry(const AppointmentInputState& v) const;
    const AppointmentModel* storedAppointment(int id) const;

    AppScope& m_scope;
    AppointmentInputKey m_key;
    Watch<AppointmentInputNotifier> m_input;
    AppointmentNotifier& m_appointments;
    bool m_readOnly = false;

    LoadStateView* m_state = nullptr;

    QScrollArea* m_formScroll = nullptr;
    QWidget* m_formArea = nullptr;
    AppTextField* m_title = nullptr;
    QWidget* m_roomField = nullptr;
    QLabel* m_roomCaption = nullptr;
    AppointmentRoomLabel* m_roomLabel = nullptr;
    QLabel* m_allDayText = nullptr;
    CompactSwitch* m_allDay = nullptr;
    AppTextField* m_startDate = nullptr;
    AppTextField* m_endDate = nullptr;
    TimeFieldTrigger* m_startTime = nullptr;
    TimeFieldTrigger* m_endTime = nullptr;
    QLabel* m_descriptionCaption = nullptr;
    QPlainTextEdit* m_description = nullptr;
    bool m_syncing = false;

    QScrollArea* m_summaryScroll = nullptr;
    QWidget* m_summary = nullptr;

    QPointer<QWidget> m_menu;
    QPointer<QListWidget> m_roomList;
    bool m_menuOpen = false;
    std::optional<RoomModel> m_menuChoice;
    std::vector<std::function<void()>> m_menuClosed;
};

} // namespace orv
