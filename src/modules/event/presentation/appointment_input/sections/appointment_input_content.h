#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/event/services/appointment_editor_actions.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace orv {

class AppointmentDetailSlot;
class AppointmentNotifier;
class AppointmentTab;

// What the editor opens: a stored appointment by id, or a new one (id 0)
// with the period the user picked.
struct AppointmentEditorArgs {
    int appointmentId = 0;
    std::optional<QDateTime> startDate{};
    std::optional<QDateTime> endDate{};
};

// Who edits: the active tenant (none: the editor waits) and the signed-in
// user, whose own folder keeps the detail view's web data.
struct AppointmentEditorIdentity {
    std::optional<int> tenantId{};
    int userId = 0;
};

// The signed-in user and their active tenant (none before sign-in).
AppointmentEditorIdentity signedInEditorIdentity(AppScope& scope);

// The appointment editor: the form tab and the detail tab above the Delete
// and Save buttons. The detail tab's page is made the first time it is
// opened and kept while the editor lives.
class AppointmentInputContent : public QWidget, public AppointmentEditorHost {
    Q_OBJECT

public:
    AppointmentInputContent(AppScope& scope, AppointmentEditorArgs args, AppointmentEditorIdentity identity,
                            std::function<void()> afterSave, std::function<void()> afterDelete,
                            QWidget* parent = nullptr);
    ~AppointmentInputContent() override;

    QTabBar* tabBar() const { return m_tabs; }
    AppointmentTab* appointmentTab() const { return m_form; }
    AppointmentDetailSlot* detailSlot() const { return m_detail; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    QWidget* buttonBar() const { return m_buttonBar; }
    QLabel* errorLine() const { return m_error; }
    AppointmentEditorActions* actions() const { return m_actions.get(); }
    bool isReadOnly() const { return m_readOnly; }
    // Whether the buttons stand one above the other for lack of width.
    bool buttonsStacked() const;

    // AppointmentEditorHost
    bool isShown() const override;
    void askConfirmation(const QString& title, const QString& message, const QString& cancelLabel,
                         const QString& confirmLabel, Callback<bool> done) override;
    void showFormTab(std::function<void()> afterFrame) override;
    void showRoomSelection(std::function<void()> closed) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(int tenantId);
    void render();
    void retranslate();
    void onTabChanged(int index);
    void placeButtons();

    AppScope& m_scope;
    AppointmentEditorArgs m_args;
    AppointmentEditorIdentity m_identity;
    std::function<void()> m_afterSave;
    std::function<void()> m_afterDelete;
    std::optional<AppointmentInputKey> m_key;
    Watch<AppointmentInputNotifier> m_input;
    AppointmentNotifier* m_appointments = nullptr;
    std::unique_ptr<AppointmentEditorActions> m_actions;
    bool m_readOnly = false;

    QWidget* m_progress = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_inputBlocker = nullptr;
    AppointmentTab* m_form = nullptr;
    QWidget* m_detailPlaceholder = nullptr;
    AppointmentDetailSlot* m_detail = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_buttonBar = nullptr;
    QBoxLayout* m_buttonLayout = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace orv
