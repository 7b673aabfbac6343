#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "modules/key_management/models/key_option_models.h"
#include "modules/key_management/models/room_key_model.h"
#include "modules/key_management/state/key_room_assignments_notifier.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class LoadStateView;

// One assigned room: its label (or the unknown-room text), its building and
// the remark, with a remove button when removing is allowed.
class RoomAssignmentTile : public QWidget {
    Q_OBJECT

public:
    RoomAssignmentTile(std::optional<KeyRoomOptionModel> room, std::optional<KeyBuildingOptionModel> building,
                       QString remark, bool removable, QWidget* parent = nullptr);

    QLabel* roomLabel() const { return m_room; }
    QLabel* buildingLabel() const { return m_building; }
    QLabel* remarkLabel() const { return m_remark; }
    QToolButton* removeButton() const { return m_remove; }

signals:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<KeyRoomOptionModel> m_roomModel;
    QLabel* m_room = nullptr;
    QLabel* m_building = nullptr; // null without a known building
    QLabel* m_remark = nullptr;   // null without a remark
    QToolButton* m_remove = nullptr;
};

// The body of the dialog that assigns a room to a key set: a building, one
// of its rooms not yet assigned to the set, and a remark.
class AddRoomAssignmentDialog : public QWidget {
    Q_OBJECT

public:
    AddRoomAssignmentDialog(qint64 schluesselId, QList<KeyBuildingOptionModel> buildings,
                            QList<KeyRoomOptionModel> rooms, QList<qint64> assignedRoomIds,
                            QWidget* parent = nullptr);

    // The rooms of the chosen building that are not assigned yet.
    QList<KeyRoomOptionModel> roomsForSelectedBuilding() const;

    void selectBuilding(std::optional<qint64> buildingId);
    void selectRoom(std::optional<qint64> roomId);
    // Checks the fields and shows their messages; the new assignment when
    // all pass.
    std::optional<RoomKeyModel> submit();

    QComboBox* buildingBox() const { return m_buildingBox; }
    // Made afresh whenever the building changes.
    QComboBox* roomBox() const { return m_roomBox; }
    QPlainTextEdit* remarkEdit() const { return m_remark; }
    QLabel* buildingError() const { return m_buildingError; }
    QLabel* roomError() const { return m_roomError; }
    QLabel* remarkError() const { return m_remarkError; }

private:
    void rebuildRoomBox();

    qint64 m_schluesselId;
    QList<KeyBuildingOptionModel> m_buildings;
    QList<KeyRoomOptionModel> m_rooms;
    QList<qint64> m_assignedRoomIds;
    std::optional<qint64> m_selectedBuildingId;
    std::optional<qint64> m_selectedRoomId;
    QVBoxLayout* m_roomSlot = nullptr;
    QComboBox* m_buildingBox = nullptr;
    QComboBox* m_roomBox = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QLabel* m_buildingError = nullptr;
    QLabel* m_roomError = nullptr;
    QLabel* m_remarkError = nullptr;
};

// Shows the dialog on the nearest dialog host; done gets the new assignment,
// or none when the dialog was cancelled or dismissed.
void showAddRoomAssignmentDialog(QWidget* context, const QList<qint64>& assignedRoomIds,
                                 const QList<KeyBuildingOptionModel>& buildings,
                                 const QList<KeyRoomOptionModel>& rooms, qint64 schluesselId,
                                 Callback<std::optional<RoomKeyModel>> done);

// The rooms assigned to one key set, with their buildings, and the button
// that assigns another. Adding and removing are offered only with write
// permission for the module in the tenant; a failed change is reported on
// the message bus and the list stays as it was.
class RoomAssignmentSection : public QWidget {
    Q_OBJECT

public:
    RoomAssignmentSection(AppScope& scope, int tenantId, qint64 schluesselId, QWidget* parent = nullptr);

    QPushButton* addButton() const { return m_add; }
    QList<RoomAssignmentTile*> tiles() const { return m_tiles; }
    // The text of a key set with no room, or null.
    QLabel* notice() const { return m_notice; }
    LoadStateView* loadState() const { return m_view; }

    // The button's action: opens the dialog and stores its answer.
    void addRoom();

private:
    void rebuild();
    void remove(const RoomKeyModel& assignment);
    void reportFailure(bool deleting, const RepoError& error);

    AppScope& m_scope;
    int m_tenantId;
    qint64 m_schluesselId;
    bool m_mayWrite = false;
    Watch<KeyRoomAssignmentsNotifier> m_assignments;
    Watch<KeyRoomOptions> m_rooms;
    Watch<KeyBuildingOptions> m_buildings;
    QLabel* m_title = nullptr;
    QPushButton* m_add = nullptr;
    LoadStateView* m_view = nullptr;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_notice = nullptr;
    QList<RoomAssignmentTile*> m_tiles;
};

} // namespace orv
