/*
 * Builds the desktop dialog around the appointment editor and computes where it stands in the
 * window. The editor gets one close callback for both save and delete, which accepts the dialog,
 * while the close button rejects it; either way finished leads to the caller's closed. The button
 * is a child of the panel rather than of the body's layout, so an event filter keeps it in its
 * corner.
 */
#include "modules/event/presentation/appointment_input/pages/appointment_input_dialog_desktop.h"

#include <algorithm>

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/event/presentation/appointment_input/appointment_input_texts.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

QRect appointmentDialogGeometry(QSize window) {
    // The step at 600 makes the dialog narrower in a wider window: 599 gives 599 - 32 = 567, while
    // 600 gives 600 - 180 = 420. At 2000 the result of 1400 is cut to 900.
    const int side = window.width() < 600 ? 16 : int(window.width() * 0.15);
    const int vertical = int(window.height() * 0.1);
    const int width = std::clamp(window.width() - 2 * side, 320, 900);
    // The floor of 200 keeps the upper bound from falling below the lower one, for which
    // std::clamp is undefined. A window 800 high gives 800 - 160 = 640, under the bound of 680.
    const int maxHeight = std::max(200, int(window.height() * 0.85));
    const int height = std::clamp(window.height() - 2 * vertical, 200, maxHeight);
    // Centred; in a window smaller than the minimum size the offset turns negative and the dialog
    // reaches over the edges.
    return QRect((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

AppDialog* showAppointmentDialog(QWidget* context, AppScope& scope, AppointmentEditorArgs args,
                                 AppointmentEditorIdentity identity, std::function<void()> closed) {
    auto* dialog = new AppDialog(context, {.look = AppDialog::Look::bare,
                                           .barrierDismissible = true,
                                           .useRootNavigator = false,
                                           .placement = &appointmentDialogGeometry});
    // The editor keeps this callback and may call it late; the guarded pointer turns a call after
    // the dialog's destruction into nothing.
    QPointer<AppDialog> guard(dialog);
    const auto close = [guard] {
        if (guard)
            guard->accept();
    };
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    auto* content = new AppointmentInputContent(scope, std::move(args), identity, close, close, body);
    column->addWidget(content);
    dialog->setBody(body);

    auto* closeButton = new QToolButton(dialog->panel());
    closeButton->setObjectName(QStringLiteral("appointment-dialog-close"));
    closeButton->setAutoRaise(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    bindUi(closeButton, [closeButton] {
        closeButton->setToolTip(AppointmentInputTexts::close(BuildContextX::l10n(closeButton)));
        const int size = BuildContextX::iconButtonSize(closeButton) + 2;
        closeButton->setIcon(materialIcon(QStringLiteral("close"), size,
                                          toQColor(BuildContextX::colors(closeButton).onSurfaceVariant)));
        closeButton->setIconSize(QSize(size, size));
    });
    QObject::connect(closeButton, &QToolButton::clicked, dialog, &AppDialog::reject);
    // Stays 8 from the panel's top and right edges as the window resizes.
    struct Corner : QObject {
        QToolButton* button;
        Corner(QToolButton* b, QObject* parent) : QObject(parent), button(b) {}
        // Returns false throughout, so the panel still handles its own events. The button is this
        // filter's parent, so both go together.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                auto* panel = static_cast<QWidget*>(watched);
                // The size must be settled before the move, which subtracts the button's width
                // from the panel's.
                button->adjustSize();
                button->move(panel->width() - button->width() - 8, 8);
                button->raise();
            }
            return false;
        }
    };
    dialog->panel()->installEventFilter(new Corner(closeButton, closeButton));

    // With context as the receiver, closed does not run after context is destroyed. The connection
    // is made before open so that no closing is missed.
    if (closed && context)
        QObject::connect(dialog, &AppDialog::finished, context, [closed](int) { closed(); });
    dialog->open();
    return dialog;
}

AppDialog* showAppointmentDialog(QWidget* context, AppScope& scope, AppointmentEditorArgs args,
                                 std::function<void()> closed) {
    // The identity is taken once, at opening; a later change of tenant does not reach an open
    // editor.
    return showAppointmentDialog(context, scope, std::move(args), signedInEditorIdentity(scope),
                                 std::move(closed));
}

} // namespace orv
