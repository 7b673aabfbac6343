/*
 * Fills a scroll area with five sample cards, each a row of icon, title above subtitle, and
 * chevron. The constructor sets up the scroll area and hands build() to bindUi as its callback.
 * build() makes a complete new content widget from the present language and theme and swaps it in
 * at the end, so no card keeps an old text or colour. No event data is read: the numbers come from
 * the loop index.
 */
#include "modules/event/presentation/calendar/event_list_widget.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

EventListWidget::EventListWidget(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    bindUi(this, [this] { build(); });
}

void EventListWidget::build() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    for (int i = 0; i < 5; ++i) {
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("event-card"));
        // The id selector limits the background to the card; a plain QFrame rule would also reach
        // the labels inside, as QLabel derives from QFrame.
        card->setStyleSheet(QStringLiteral("#event-card { background: %1; border-radius: 12px; }")
                                .arg(toQColor(colors.surfaceContainerLow).name()));
        auto* row = new QHBoxLayout(card);
        auto* icon = new QLabel(card);
        icon->setPixmap(materialIconPixmap(QStringLiteral("event"), 24, toQColor(colors.onSurfaceVariant),
                                           devicePixelRatioF()));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        // Index 0 gives title number 1 and room 100, index 4 gives 5 and 104.
        auto* title = new QLabel(l10n.pick(u"Event #", u"Event #", u"Événement n° ", u"Evento n. ") +
                                     QString::number(i + 1),
                                 card);
        title->setObjectName(QStringLiteral("event-card-title"));
        applyTextStyle(title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
        auto* subtitle =
            new QLabel(l10n.pick(u"Ort: Raum ", u"Location: Room ", u"Lieu : salle ", u"Luogo: sala ") +
                           QString::number(i + 100),
                       card);
        subtitle->setObjectName(QStringLiteral("event-card-subtitle"));
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto* chevron = new QLabel(card);
        chevron->setPixmap(materialIconPixmap(QStringLiteral("chevron_right"), 24,
                                              toQColor(colors.onSurfaceVariant), devicePixelRatioF()));
        row->addWidget(chevron);
        column->addWidget(card);
    }
    // Takes the spare height below the cards; without it a tall viewport would spread them, since
    // setWidgetResizable stretches the content.
    column->addStretch();
    setWidget(content); // replaces (and deletes) the cards of another language
}

} // namespace orv
