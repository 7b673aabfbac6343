/*
 * Builds the phone page around the live capture: a title bar with a close button above a scroll
 * area that holds the live content. The close button and a finished clock-out or discard end in
 * the same closed callback, so the owner of the page handles leaving it in one place.
 */
#include "modules/worktime/presentation/work_input_live/working_input_live_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input/worktime_input_page.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"

namespace orv {

WorkingInputLivePage::WorkingInputLivePage(AppScope& scope, std::function<void()> closed, QWidget* parent,
                                           const AppClock* clock)
    : QWidget(parent) {
    setObjectName(QStringLiteral("workingInputLivePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new QLabel;
    m_close = new QPushButton;
    m_close->setObjectName(QStringLiteral("workingInputLivePageClose"));
    m_close->setFlat(true);
    QWidget* bar = worktimePageBar(m_title, m_close, this);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Built without a parent because setWidget below hands it to the scroll area, which owns and
    // deletes it from then on.
    m_content = new WorkingInputLiveContent(scope, nullptr, clock);
    m_content->setOnClockedOut(closed);
    scroll->setWidget(m_content);
    column->addWidget(scroll, 1);
    // closed may be empty, and calling an empty std::function throws, hence the check. The lambda
    // keeps its own copy.
    connect(m_close, &QPushButton::clicked, this, [closed] {
        if (closed)
            closed();
    });

    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_title->setText(l.pick(u"Zeit erfassen", u"Record time", u"Saisir le temps", u"Registra tempo"));
        m_close->setText(l.pick(u"Schließen", u"Close", u"Fermer", u"Chiudi"));
    });
}

} // namespace orv
