/*
 * Builds two small widgets that read their theme values inside a bindUi callback and not at
 * construction, so each run of the callback uses the colours, icon size and texts that apply at
 * that moment.
 */
#include "modules/document/presentation/template_dialogs/template_dialog_parts.h"

#include <QToolButton>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv::TemplateDialogParts {

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Lets the line paint the background its style sheet gives.
    line->setAttribute(Qt::WA_StyledBackground);
    bindUi(line, [line] {
        line->setStyleSheet(
            QStringLiteral("background: %1;").arg(cssColor(BuildContextX::colors(line).outlineVariant)));
    });
    return line;
}

QToolButton* iconButton(QWidget* parent, const QString& icon, QString (*tooltip)(const AppLocalizations&)) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    bindUi(button, [button, icon, tooltip] {
        if (tooltip)
            button->setToolTip(tooltip(BuildContextX::l10n(button)));
        // One size serves both the drawn icon and the button's icon size, so the two cannot drift
        // apart.
        const int size = BuildContextX::iconButtonSize(button);
        button->setIcon(materialIcon(icon, size, toQColor(BuildContextX::colors(button).onSurfaceVariant)));
        button->setIconSize(QSize(size, size));
    });
    return button;
}

} // namespace orv::TemplateDialogParts
