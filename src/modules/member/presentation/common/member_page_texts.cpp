/*
 * Supplies a load failure text in four languages and a centred, wrapping label whose wording comes
 * from a function of the caller.
 */
#include "modules/member/presentation/common/member_page_texts.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

QString MemberPageTexts::loadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Mitgliederverwaltung konnte nicht geladen werden.",
                     u"Member management could not be loaded.",
                     u"La gestion des membres n’a pas pu être chargée.",
                     u"Non è stato possibile caricare la gestione dei membri.");
}

QLabel* MemberPageTexts::noticeLabel(QWidget* parent, std::function<QString(const AppLocalizations&)> text) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The function is kept in the binding beyond this call, so whatever it captures must live as
    // long as the label. Text and style are set together.
    bindUi(label, [label, text = std::move(text)] {
        label->setText(text(BuildContextX::l10n(label)));
        applyTextStyle(label, BuildContextX::textStyle(label, UITextRole::body, UIRegion::content));
    });
    return label;
}

} // namespace orv
