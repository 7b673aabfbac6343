/*
 * Lays out the appointment editor as a full page: a bar of fixed height with the title, and below
 * it the inset editor. The page holds no editing logic; it passes scope, arguments and identity on
 * and gives the editor the same closed callback for save and delete.
 */
#include "modules/event/presentation/appointment_input/pages/appointment_input_page_mobile.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/event/presentation/appointment_input/appointment_input_texts.h"

namespace orv {

AppointmentInputPageMobile::AppointmentInputPageMobile(AppScope& scope, AppointmentEditorArgs args,
                                                       AppointmentEditorIdentity identity,
                                                       std::function<void()> closed, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appointmentInputPageMobile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // No gap between bar and body; the distance around the editor comes from the body's own
    // margins.
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appointmentPageAppBar"));
    bar->setFixedHeight(kAppBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("appointmentPageTitle"));
    row->addWidget(m_title, 1);
    column->addWidget(bar);

    auto* body = new QWidget(this);
    auto* inset = new QVBoxLayout(body);
    inset->setContentsMargins(kInset, kInset, kInset, kInset);
    // Both outcomes leave the page; the calendar follows the cached list.
    m_content = new AppointmentInputContent(scope, std::move(args), identity, closed, closed, body);
    inset->addWidget(m_content);
    // The stretch gives the body the height the fixed bar leaves.
    column->addWidget(body, 1);

    // Bound last, because the callback uses m_title, which must exist by then.
    bindUi(this, [this] {
        m_title->setText(AppointmentInputTexts::mobilePageTitle(BuildContextX::l10n(this)));
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::titleBar));
    });
}

} // namespace orv
