/*
 * Puts the entry block for work on a page of its own, under a fixed title bar and inside a
 * vertical scroll area. The page does not close itself: the back arrow and the block's close
 * callback both end in the same closed function, and its owner decides what happens to the page.
 * Loading, editing and saving all stay with the block.
 */
#include "modules/worktime/presentation/work_input/worktime_input_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"

namespace orv {

// Builds the bar around widgets the caller has made and takes them over as children. The title
// gets all the spare width, which pushes the action to the right edge; a null action leaves the
// title alone in the row.
QWidget* worktimePageBar(QLabel* title, QAbstractButton* action, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("worktimePageBar"));
    bar->setFixedHeight(WorktimeInputPage::kAppBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 8, 0);
    title->setParent(bar);
    row->addWidget(title, 1);
    if (action) {
        action->setParent(bar);
        row->addWidget(action);
    }
    // Bound to the title, not the bar, so the style is looked up from the label it is applied to.
    bindUi(title, [title] {
        applyTextStyle(title, BuildContextX::textStyle(title, UITextRole::title, UIRegion::titleBar));
    });
    return bar;
}

WorktimeInputPage::WorktimeInputPage(AppScope& scope, const QString& title, int tenantId, int hourDataId,
                                     const QDateTime& date, std::function<void(bool)> closed, QWidget* parent)
    : QWidget(parent), m_tenantId(tenantId), m_hourDataId(hourDataId), m_date(date) {
    setObjectName(QStringLiteral("worktimeInputPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_back = new QToolButton;
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    m_title = new QLabel(title);
    QWidget* bar = worktimePageBar(m_title, nullptr, this);
    // The way back sits before the title.
    static_cast<QHBoxLayout*>(bar->layout())->insertWidget(0, m_back);
    m_back->setParent(bar);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, so long content grows downwards and needs no
    // horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* inset = new QVBoxLayout(body);
    inset->setContentsMargins(16, 8, 16, 16);
    // Made without a parent; the layout of body adopts it below. The lambda holds its own copy of
    // closed, which may be empty.
    m_content = new WorktimeInputContent(scope, tenantId, hourDataId, date, HourEntryType::work,
                                         [closed](bool saved) {
                                             if (closed)
                                                 closed(saved);
                                         });
    inset->addWidget(m_content);
    inset->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    connect(m_back, &QToolButton::clicked, this, [closed] {
        if (closed)
            closed(false);
    });

    // The icon is drawn in a fixed colour, so it has to be made again when the theme changes.
    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_back->setIcon(
            materialIcon(QStringLiteral("arrow_back"), 24, toQColor(BuildContextX::colors(this).onSurface)));
        m_back->setToolTip(l.pick(u"Zurück", u"Back", u"Retour", u"Indietro"));
    });
}

QString WorktimeInputPage::title() const {
    return m_title->text();
}

} // namespace orv
