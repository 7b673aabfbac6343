/*
 * Builds the page that asks for an update and runs the check behind its button. A click goes
 * through MacUpdater to the channel given to the constructor, which is held by reference and must
 * outlive the page. A failure is logged and shown as a notice, a missing update is only shown, and
 * a hand-over leaves the page as it is.
 */
#include "core/updater/ui/update_required_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/logging/app_logger.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/updater/updater_channel.h"

namespace orv {

UpdateRequiredPage::UpdateRequiredPage(UpdaterChannel& updater, QWidget* parent)
    : AuthTemplate(QStringLiteral("Update erforderlich"), systemUpdateIcon, QPixmap(), parent),
      m_updater(updater) {
    m_message =
        new QLabel(QStringLiteral("Diese Version wird nicht mehr unterstützt. Bitte aktualisiere die App."));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    form()->addWidget(m_message);
    form()->addSpacing(16);
    m_update = new QPushButton(QStringLiteral("Aktualisieren"));
    form()->addWidget(m_update, 0, Qt::AlignHCenter);

    connect(m_update, &QPushButton::clicked, this, &UpdateRequiredPage::checkForUpdates);
    bindUi(this, [this] {
        applyTextStyle(m_message, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
        applyButtonStyle(m_update, BuildContextX::filledButtonStyle(this, UIRegion::content));
    });
}

void UpdateRequiredPage::checkForUpdates() {
    // The MacUpdater is a temporary and may be gone before the answer comes; its callback holds
    // nothing of it. With this as context, no answer reaches a destroyed page.
    MacUpdater(m_updater).checkForUpdates(this, [this](Result<UpdateCheck> answer) {
        if (!answer) {
            AppLogger::warning(QStringLiteral("Aktualisierung konnte nicht gestartet werden"),
                               {.source = QStringLiteral("UpdateRequiredPage/checkForUpdates"),
                                .data = {{QStringLiteral("error"), answer.errorMessage()}}});
            showNotice(QStringLiteral("Die Aktualisierung konnte nicht gestartet werden."));
            // A failed answer holds no value, so value() below would throw.
            return;
        }
        if (answer.value() == UpdateCheck::noUpdate)
            showNotice(QStringLiteral("Es ist keine neuere Version verfügbar."));
        // Handed over: the updater shows its own progress.
    });
}

} // namespace orv
