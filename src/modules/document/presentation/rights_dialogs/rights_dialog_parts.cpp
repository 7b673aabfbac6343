/*
 * Builds two small widgets whose texts, fonts, icon and sizes are set inside bindUi callbacks,
 * read from the widget's own build context and not fixed at construction.
 */
#include "modules/document/presentation/rights_dialogs/rights_dialog_parts.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/services/rights/folder_rights_rules.h"

namespace orv::RightsDialogParts {

// The text comes as a function, not a finished string, so the callback can fetch it from the
// label's localizations whenever it runs.
QLabel* centredText(QWidget* parent, std::function<QString(const AppLocalizations&)> text) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    bindUi(label, [label, text = std::move(text)] {
        label->setText(text(BuildContextX::l10n(label)));
        applyTextStyle(label, BuildContextX::textStyle(label, UITextRole::body, UIRegion::content));
    });
    return label;
}

QToolButton* closeButton(QWidget* parent, std::function<void()> clicked) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    bindUi(button, [button] {
        button->setToolTip(FolderRightsTexts::close(BuildContextX::l10n(button)));
        const int size = BuildContextX::iconButtonSize(button);
        button->setIcon(materialIcon(QStringLiteral("close"), size,
                                     toQColor(BuildContextX::colors(button).onSurfaceVariant)));
        button->setIconSize(QSize(size, size));
    });
    // The button is also the connection's context object, so clicked is dropped together with the
    // button and cannot run after it is gone.
    QObject::connect(button, &QToolButton::clicked, button, std::move(clicked));
    return button;
}

} // namespace orv::RightsDialogParts
