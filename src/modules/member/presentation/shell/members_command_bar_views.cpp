/*
 * Shows a command bar for the controller its holder has at the moment, and replaces the bar
 * whenever the holder reports a change. The two derived bars differ only in the provider they read
 * their holder from.
 */
#include "modules/member/presentation/shell/members_command_bar_views.h"

#include <QHBoxLayout>

#include "core/scope/app_scope.h"
#include "modules/member/state/members_command_bars.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"

namespace orv {

MembersCommandBarView::MembersCommandBarView(MembersCommandBarHolder& holder, QWidget* parent)
    : QWidget(parent), m_holder(holder), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    // The holder lives in the scope, which outlives the bar.
    connect(&holder, &StateHolder::changed, this, [this] { rebuild(); });
    rebuild();
}

void MembersCommandBarView::rebuild() {
    // Null on the first call, where this does nothing; later it clears the row before the new
    // frame is added.
    delete m_frame;
    m_bar = new SuperCommandbar(m_holder.controller());
    m_frame = new ContentCommandBarTemplate(m_bar, this);
    m_row->addWidget(m_frame);
}

MembersDrawerCommandBar::MembersDrawerCommandBar(AppScope& scope, QWidget* parent)
    : MembersCommandBarView(scope.read(membersDrawerCommandBarProvider), parent) {}

MembersMainCommandBar::MembersMainCommandBar(AppScope& scope, QWidget* parent)
    : MembersCommandBarView(scope.read(membersMainCommandBarProvider), parent) {}

} // namespace orv
