#include "core/updater/ui/update_required_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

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

    // Nothing of the answer is shown: the updater reports for itself.
    connect(m_update, &QPushButton::clicked, this,
            [this] { MacUpdater(m_updater).checkForUpdates(this, [](Status) {}); });
    bindUi(this, [this] {
        applyTextStyle(m_message, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
        applyButtonStyle(m_update, BuildContextX::filledButtonStyle(this, UIRegion::content));
    });
}

} // namespace orv
