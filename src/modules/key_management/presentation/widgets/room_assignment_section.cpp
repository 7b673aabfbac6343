/*
 * Shows which rooms are assigned to one key set and lets a permitted user add or remove an
 * assignment. The section watches three holders, the assignments, the room options and the
 * building options, and redraws its tiles whenever one of them signals a change. Adding passes a
 * snapshot of the loaded options to a dialog, whose body checks the input and hands back a
 * RoomKeyModel; removing starts from a tile's signal. Both end at the assignments notifier, and
 * neither touches the tiles itself: these change only in rebuild. A failed change becomes a
 * message on the app message bus.
 */
#include "modules/key_management/presentation/widgets/room_assignment_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_dialog_fields.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

constexpr int kDialogWidth = 420;

// Treats a missing holder and one without a value alike, as an empty list. The room and building
// options only add names to the tiles, so the section can draw its list before they have arrived.
template <class T> QList<T> loadedOr(const Watch<AsyncNotifier<QList<T>>>& holder) {
    if (!holder || !holder->state().hasValue())
        return {};
    return holder->state().value();
}

// Shared by the building box and the room box, so that both show the same placeholder.
QString pleaseSelect(const AppLocalizations& l) {
    return l.pick(u"Bitte wählen", u"Please select", u"Veuillez sélectionner", u"Seleziona");
}

} // namespace

// ---------------------------------------------------------------- tile

RoomAssignmentTile::RoomAssignmentTile(std::optional<KeyRoomOptionModel> room,
                                       std::optional<KeyBuildingOptionModel> building, QString remark,
                                       bool removable, QWidget* parent)
    : QWidget(parent), m_roomModel(std::move(room)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_room = new QLabel(this);
    texts->addWidget(m_room);
    if (building) {
        m_building = new QLabel(building->label, this);
        texts->addWidget(m_building);
    }
    if (!remark.isEmpty()) {
        m_remark = new QLabel(remark, this);
        m_remark->setWordWrap(true);
        texts->addWidget(m_remark);
    }
    row->addLayout(texts, 1);
    // The button is the only source of removeRequested, so a tile built without it never emits the
    // signal.
    if (removable) {
        m_remove = new QToolButton(this);
        m_remove->setAutoRaise(true);
        row->addWidget(m_remove);
        connect(m_remove, &QToolButton::clicked, this, &RoomAssignmentTile::removeRequested);
    }
    // Texts, icons and styles that depend on language or theme are set in this callback, while the
    // building label and the remark are plain data set once above. The callback reads the room
    // through the member m_roomModel, because the constructor's parameter is gone once the
    // constructor returns.
    bindUi(this, [this, icon] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        const ColorScheme& c = BuildContextX::colors(this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(20, 20));
        m_room->setText(m_roomModel ? m_roomModel->label
                                    : l.pick(u"Unbekannter Raum", u"Unknown room", u"Local inconnu",
                                             u"Locale sconosciuto"));
        applyKeyOverviewText(m_room, {.role = UITextRole::label, .weight = 600});
        if (m_building)
            applyKeyOverviewText(m_building, {.role = UITextRole::label, .opacity = 0.4});
        if (m_remark)
            applyKeyOverviewText(m_remark, {.role = UITextRole::label, .opacity = 0.4, .italic = true});
        if (m_remove) {
            m_remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            m_remove->setToolTip(l.pick(u"Zuweisung entfernen", u"Remove assignment",
                                        u"Supprimer l'attribution", u"Rimuovi assegnazione"));
            m_remove->setStyleSheet(QStringLiteral("color: %1").arg(cssColor(c.error)));
        }
        // The frame and the fill are drawn in paintEvent with the colours of that moment, so new
        // colours show only after a repaint.
        update();
    });
}

// Draws the rounded card behind the child widgets. The colours are looked up on each paint, and a
// scheme that leaves outlineVariant or surfaceContainerLow unset falls back to onSurface or
// surface.
void RoomAssignmentTile::paintEvent(QPaintEvent*) {
    const ColorScheme& c = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(toQColor(c.outlineVariant ? c.outlineVariant : c.onSurface), 1));
    p.setBrush(toQColor(c.surfaceContainerLow ? c.surfaceContainerLow : c.surface));
    // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel to keep
    // the whole line inside the widget. For a tile of 100 by 40 it runs from 0.5 to 99.5 and from
    // 0.5 to 39.5, and the stroke fills 0 to 100 and 0 to 40.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---------------------------------------------------------------- dialog

AddRoomAssignmentDialog::AddRoomAssignmentDialog(qint64 schluesselId, QList<KeyBuildingOptionModel> buildings,
                                                 QList<KeyRoomOptionModel> rooms,
                                                 QList<qint64> assignedRoomIds, QWidget* parent)
    : QWidget(parent), m_schluesselId(schluesselId), m_buildings(std::move(buildings)),
      m_rooms(std::move(rooms)), m_assignedRoomIds(std::move(assignedRoomIds)) {
    setFixedWidth(kDialogWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const AppLocalizations& l = BuildContextX::l10n(this);

    m_buildingBox = new QComboBox(this);
    KeyManagementFormFields::applyDecoration(m_buildingBox, KeyManagementFormFields::decoration(this));
    m_buildingBox->setPlaceholderText(pleaseSelect(l));
    // Each item carries its building's id as data, so a choice is read back by id and does not
    // depend on labels being unique.
    for (const KeyBuildingOptionModel& b : m_buildings)
        m_buildingBox->addItem(b.label, b.id);
    // Index -1 means that nothing is chosen and lets the placeholder show, so the user has to make
    // a choice.
    m_buildingBox->setCurrentIndex(-1);
    // QComboBox emits activated only when the user picks an item. The setCurrentIndex call in
    // selectBuilding therefore does not lead back here.
    connect(m_buildingBox, &QComboBox::activated, this,
            [this](int index) { selectBuilding(m_buildingBox->itemData(index).toLongLong()); });
    const KeyDialogField building = KeyDialogField::around(this, m_buildingBox);
    m_buildingError = building.error;
    column->addWidget(KeyManagementFormFields::labeledField(
        this, l.pick(u"Gebäude", u"Building", u"Bâtiment", u"Edificio") + QStringLiteral(" *"), building.box,
        true));

    // The room box comes and goes with the building; its slot stays.
    auto* roomSlot = new QWidget(this);
    m_roomSlot = new QVBoxLayout(roomSlot);
    m_roomSlot->setContentsMargins(0, 0, 0, 0);
    const KeyDialogField room = KeyDialogField::around(this, roomSlot);
    m_roomError = room.error;
    column->addWidget(KeyManagementFormFields::labeledField(
        this, l.pick(u"Raum", u"Room", u"Local", u"Locale") + QStringLiteral(" *"), room.box, true));
    // Has to come after m_roomSlot and m_roomError are set, since it puts the box into the one and
    // clears the other. With no building selected yet, it makes a disabled box that asks for a
    // building first.
    rebuildRoomBox();

    m_remark = new QPlainTextEdit(this);
    KeyManagementFormFields::applyDecoration(m_remark, KeyManagementFormFields::decoration(this));
    // The height follows the font: room for two lines at least and four at most, plus 16 pixels.
    // With a line spacing of 18 that gives 52 to 88 pixels.
    const int line = m_remark->fontMetrics().lineSpacing();
    m_remark->setMinimumHeight(2 * line + 16);
    m_remark->setMaximumHeight(4 * line + 16);
    const KeyDialogField remark = KeyDialogField::around(this, m_remark);
    m_remarkError = remark.error;
    column->addWidget(KeyManagementFormFields::labeledField(
        this, l.pick(u"Bemerkung", u"Remark", u"Remarque", u"Nota"), remark.box, true));
}

// Filters the full room list anew on each call and keeps its order. With building 3 selected,
// rooms 7 and 8 in building 3, room 9 in building 4 and room 8 already assigned, only room 7 is
// returned. Without a building the result is empty.
QList<KeyRoomOptionModel> AddRoomAssignmentDialog::roomsForSelectedBuilding() const {
    QList<KeyRoomOptionModel> out;
    if (!m_selectedBuildingId)
        return out;
    for (const KeyRoomOptionModel& r : m_rooms) {
        if (r.buildingId == *m_selectedBuildingId && !m_assignedRoomIds.contains(r.id))
            out.append(r);
    }
    return out;
}

// Serves both the user's pick and calls from code. The old room choice is dropped first, because
// it belongs to the previous building and submit would otherwise accept it; then the building box
// is brought in line and the room box made anew from the new selection.
void AddRoomAssignmentDialog::selectBuilding(std::optional<qint64> buildingId) {
    m_selectedBuildingId = buildingId;
    m_selectedRoomId.reset();
    // After a user's pick the box already stands at this index; the lookup by id matters when code
    // makes the selection.
    m_buildingBox->setCurrentIndex(buildingId ? m_buildingBox->findData(*buildingId) : -1);
    rebuildRoomBox();
}

// A room can be selected only under a building, so the call is ignored without one. As
// selectBuilding also clears the room, a set room id implies a set building id. Passing no id
// clears the choice and brings the placeholder back.
void AddRoomAssignmentDialog::selectRoom(std::optional<qint64> roomId) {
    if (!m_selectedBuildingId)
        return;
    m_selectedRoomId = roomId;
    m_roomBox->setCurrentIndex(roomId ? m_roomBox->findData(*roomId) : -1);
}

// The room box is replaced rather than refilled, so that nothing of the
// last building's choice (or its message) survives a change of building.
void AddRoomAssignmentDialog::rebuildRoomBox() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    // On the first call, from the constructor, the pointer is still null and delete does nothing.
    // Later the old box leaves its layout as it is destroyed, so the slot is empty for the new
    // one. Pointers obtained earlier from roomBox() are invalid after this.
    delete m_roomBox;
    m_roomBox = new QComboBox;
    // The object name carries the building's id, such as room_3, or room_null while no building is
    // selected.
    m_roomBox->setObjectName(QStringLiteral("room_%1").arg(
        m_selectedBuildingId ? QString::number(*m_selectedBuildingId) : QStringLiteral("null")));
    KeyManagementFormFields::applyDecoration(m_roomBox, KeyManagementFormFields::decoration(this));
    m_roomBox->setPlaceholderText(
        m_selectedBuildingId ? pleaseSelect(l)
                             : l.pick(u"Zuerst Gebäude wählen", u"Select a building first",
                                      u"Sélectionnez d'abord un bâtiment", u"Seleziona prima un edificio"));
    for (const KeyRoomOptionModel& r : roomsForSelectedBuilding())
        m_roomBox->addItem(r.label, r.id);
    m_roomBox->setCurrentIndex(-1);
    m_roomBox->setEnabled(m_selectedBuildingId.has_value());
    connect(m_roomBox, &QComboBox::activated, this,
            [this](int index) { selectRoom(m_roomBox->itemData(index).toLongLong()); });
    // The box was created without a parent; inserting it makes the slot's widget its parent and
    // owner. The show call below makes it visible at once even if the dialog is already open.
    m_roomSlot->insertWidget(0, m_roomBox);
    m_roomBox->show();
    // The error label outlives the box, so a message from an earlier submit has to be cleared here
    // and tied to the new box.
    KeyDialogField::show(m_roomError, m_roomBox, std::nullopt);
}

// Works out all three messages before showing any of them, so the user sees every problem in one
// go. Passing no message for a field that is in order clears what an earlier attempt left there.
// Without a building both the building and the room are reported, since no room can be set then.
std::optional<RoomKeyModel> AddRoomAssignmentDialog::submit() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const QString missing = l.pick(u"Bitte auswählen", u"Please select an option", u"Veuillez sélectionner",
                                   u"Seleziona un'opzione");
    const auto language = KeyManagementFormFields::messageLanguage(this);
    const std::optional<QString> buildingMessage =
        m_selectedBuildingId ? std::nullopt : std::optional<QString>(missing);
    const std::optional<QString> roomMessage =
        m_selectedRoomId ? std::nullopt : std::optional<QString>(missing);
    const std::optional<QString> remarkMessage =
        KeyFormValidators::optionalMultiline(language)(m_remark->toPlainText());
    KeyDialogField::show(m_buildingError, m_buildingBox, buildingMessage);
    KeyDialogField::show(m_roomError, m_roomBox, roomMessage);
    KeyDialogField::show(m_remarkError, m_remark, remarkMessage);
    if (buildingMessage || roomMessage || remarkMessage)
        return std::nullopt;
    // The room id may be dereferenced here because roomMessage is empty only when a room is
    // selected. The record's own id is 0 and its time stamp empty, as it is a new assignment. The
    // remark is checked as typed but stored trimmed. Designated initialisers have to follow the
    // order in which the model declares its members.
    return RoomKeyModel{.raumschluesselId = 0,
                        .raumId = *m_selectedRoomId,
                        .schluesselId = m_schluesselId,
                        .raumschluesselBem = m_remark->toPlainText().trimmed(),
                        .ts = std::nullopt,
                        .raumschluesselDelete = 0};
}

void showAddRoomAssignmentDialog(QWidget* context, const QList<qint64>& assignedRoomIds,
                                 const QList<KeyBuildingOptionModel>& buildings,
                                 const QList<KeyRoomOptionModel>& rooms, qint64 schluesselId,
                                 Callback<std::optional<RoomKeyModel>> done) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    auto* body = new AddRoomAssignmentDialog(schluesselId, buildings, rooms, assignedRoomIds);
    showAppDialog<RoomKeyModel>(
        context, body,
        AppDialogOptions{
            .title = l.pick(u"Raum zuweisen", u"Assign room", u"Attribuer un local", u"Assegna locale")},
        [body, &l](const AppDialogHandle<RoomKeyModel>& handle) {
            auto* cancel = new QPushButton(l.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"));
            auto* save = new QPushButton(l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva"));
            applyButtonStyle(cancel, BuildContextX::textButtonStyle(handle.widget(), UIRegion::dialog));
            applyButtonStyle(save, BuildContextX::filledButtonStyle(handle.widget(), UIRegion::dialog));
            save->setIcon(save->style()->standardIcon(QStyle::SP_DialogSaveButton));
            save->setIconSize(QSize(18, 18));
            QObject::connect(cancel, &QPushButton::clicked, [handle] { handle.dismiss(); });
            // The click handler holds the body through a QPointer, which turns null when the body
            // is destroyed, so a late click does nothing.
            QObject::connect(save, &QPushButton::clicked, [handle, body = QPointer(body)] {
                if (!body)
                    return;
                // A failed check returns nothing, and the dialog stays open with the messages that
                // submit has just shown. Only a complete assignment closes it with an answer.
                if (const std::optional<RoomKeyModel> assignment = body->submit())
                    handle.close(*assignment);
            });
            return QList<QAbstractButton*>{cancel, save};
        },
        std::move(done));
}

// ---------------------------------------------------------------- section

RoomAssignmentSection::RoomAssignmentSection(AppScope& scope, int tenantId, qint64 schluesselId,
                                             QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_schluesselId(schluesselId) {
    // Read once, at construction: the section does not follow later permission changes. Below
    // level 2 there is no add button, addButton() returns null, and the tiles are built without a
    // remove button.
    m_mayWrite =
        scope.read(actionPermissionsManagerProvider).checkPermission(ModuleKeys::keyManagement, tenantId) >=
        2;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    const AppLocalizations& l = BuildContextX::l10n(this);
    header->addWidget(
        KeyManagementFormFields::sectionHeader(this, l.pick(u"Räume & Gebäude", u"Rooms & buildings",
                                                            u"Locaux & bâtiments", u"Locali & edifici")),
        1);
    if (m_mayWrite) {
        m_add = new QPushButton(this);
        m_add->setFixedHeight(36);
        header->addWidget(m_add);
        connect(m_add, &QPushButton::clicked, this, &RoomAssignmentSection::addRoom);
        bindUi(m_add, [this] {
            m_add->setText(BuildContextX::l10n(this).pick(u"Raum hinzufügen", u"Add room",
                                                          u"Ajouter un local", u"Aggiungi locale"));
            m_add->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
            applyButtonStyle(m_add, BuildContextX::filledButtonStyle(this, UIRegion::content));
        });
    }
    column->addLayout(header);
    column->addSpacing(10);
    m_view = new LoadStateView(
        scope,
        [](const AppLocalizations& l) {
            return l.pick(u"Räume konnten nicht geladen werden.", u"Rooms could not be loaded.",
                          u"Les locaux n'ont pas pu être chargés.", u"Impossibile caricare i locali.");
        },
        this);
    // A part of the form: the failure is a row, and the wait a muted line.
    auto* failure = new FailedLoadView(scope, m_view, FailedLoadView::Shape::row);
    failure->setContentsMargins(0, 16, 0, 16);
    m_view->setFailurePage(failure, failure);
    auto* waiting = new QLabel(QStringLiteral("…"), m_view);
    waiting->setAlignment(Qt::AlignCenter);
    waiting->setContentsMargins(0, 16, 0, 16);
    applyKeyOverviewText(waiting, {.opacity = 0.6});
    m_view->setProgressPage(waiting);
    m_page = new QWidget(m_view);
    m_list = new QVBoxLayout(m_page);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(4);
    column->addWidget(m_view);

    // The assignments are keyed by key set and tenant, the two option lists by tenant alone.
    // Keeping the watches as members lets rebuild and addRoom read the current states later.
    m_assignments = scope.watch(keyRoomAssignmentsProvider, KeyRoomAssignmentsKey{schluesselId, tenantId});
    m_rooms = scope.watch(keyRoomOptionsProvider, tenantId);
    m_buildings = scope.watch(keyBuildingOptionsProvider, tenantId);
    // The three holders have different types, so they are cast to their common base to fit one
    // list. Options that arrive after the assignments trigger a rebuild too, which turns an
    // unknown-room tile into a named one.
    for (StateHolder* holder :
         {static_cast<StateHolder*>(m_assignments.get()), static_cast<StateHolder*>(m_rooms.get()),
          static_cast<StateHolder*>(m_buildings.get())})
        connect(holder, &StateHolder::changed, this, &RoomAssignmentSection::rebuild);
    // The signal reports only changes from now on. A state that is already loaded would otherwise
    // stay undrawn until something next changed.
    rebuild();
}

// Draws the whole list anew from the current states instead of patching single tiles. When
// settleKeyLoad yields no list, it returns before touching the tiles or the notice; otherwise
// exactly one of the two is filled, the notice for an empty list and the tiles for any other.
void RoomAssignmentSection::rebuild() {
    if (!m_assignments)
        return;
    const QList<RoomKeyModel>* assignments = settleKeyLoad(m_view, m_assignments->state());
    if (!assignments)
        return;
    // Deleting a widget also takes it out of m_list. The list of tiles is cleared and m_notice set
    // to null right away, so that tiles() and notice() do not hand out pointers to destroyed
    // widgets.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    delete m_notice;
    m_notice = nullptr;
    m_view->showPage(m_page);
    const AppLocalizations& l = BuildContextX::l10n(this);
    if (assignments->isEmpty()) {
        m_notice = new QLabel(l.pick(u"Diesem Schlüssel ist noch kein Raum zugewiesen.",
                                     u"No room has been assigned to this key yet.",
                                     u"Aucun local n'est encore attribué à cette clé.",
                                     u"Nessun locale ancora assegnato a questa chiave."),
                              m_page);
        m_notice->setWordWrap(true);
        m_notice->setContentsMargins(0, 16, 0, 16);
        applyKeyOverviewText(m_notice, {.opacity = 0.6});
        m_list->addWidget(m_notice);
        return;
    }
    // Indexing the options by id spares a scan of both lists for each tile. If an id occurs twice,
    // the later entry replaces the earlier one.
    QHash<qint64, KeyRoomOptionModel> rooms;
    for (const KeyRoomOptionModel& r : loadedOr(m_rooms))
        rooms.insert(r.id, r);
    QHash<qint64, KeyBuildingOptionModel> buildings;
    for (const KeyBuildingOptionModel& b : loadedOr(m_buildings))
        buildings.insert(b.id, b);
    for (const RoomKeyModel& assignment : *assignments) {
        std::optional<KeyRoomOptionModel> room;
        std::optional<KeyBuildingOptionModel> building;
        // Two lookups in a row: an assignment with raumId 7 finds room 7, and that room's
        // buildingId, say 3, finds the building. An unknown room therefore never has a building,
        // while a known room may lack one.
        if (const auto it = rooms.constFind(assignment.raumId); it != rooms.constEnd()) {
            room = *it;
            if (const auto b = buildings.constFind(room->buildingId); b != buildings.constEnd())
                building = *b;
        }
        auto* tile = new RoomAssignmentTile(room, building, assignment.raumschluesselBem, m_mayWrite, m_page);
        // The lambda keeps its own copy of the assignment, because the list it came from may have
        // been replaced by the time the button is clicked.
        connect(tile, &RoomAssignmentTile::removeRequested, this, [this, assignment] { remove(assignment); });
        m_list->addWidget(tile);
        m_tiles.append(tile);
    }
}

// Collects the ids of the rooms already assigned, so that the dialog can leave them out. The
// dialog works on copies: options that load while it is open do not appear in it.
void RoomAssignmentSection::addRoom() {
    QList<qint64> assigned;
    if (m_assignments && m_assignments->state().hasValue()) {
        for (const RoomKeyModel& r : m_assignments->state().value())
            assigned.append(r.raumId);
    }
    showAddRoomAssignmentDialog(this, assigned, loadedOr(m_buildings), loadedOr(m_rooms), m_schluesselId,
                                [this](std::optional<RoomKeyModel> assignment) {
                                    // No assignment means that the dialog was cancelled or
                                    // dismissed, and nothing is stored.
                                    if (!assignment || !m_assignments)
                                        return;
                                    // Only a failure is handled here. A success needs no code, as
                                    // the new tile appears when the holder signals its change and
                                    // rebuild runs.
                                    m_assignments->addAssignment(*assignment, this, [this](auto result) {
                                        if (result.isFailure())
                                            reportFailure(false, *result.error());
                                    });
                                });
}

// Asks the notifier to remove the assignment and leaves the tile in place until a change is
// signalled, so a failed removal needs nothing undone on screen.
void RoomAssignmentSection::remove(const RoomKeyModel& assignment) {
    if (!m_assignments)
        return;
    m_assignments->removeAssignment(assignment, this, [this](auto result) {
        if (result.isFailure())
            reportFailure(true, *result.error());
    });
}

// Common end of both failed paths; the flag only picks whether the text speaks of removing or of
// saving.
void RoomAssignmentSection::reportFailure(bool deleting, const RepoError& error) {
    m_scope.read(appMessageBusProvider)
        .error(keyManagementChangeFailedText(BuildContextX::l10n(this),
                                             deleting ? KeyChangeKind::remove : KeyChangeKind::save, error));
}

} // namespace orv
