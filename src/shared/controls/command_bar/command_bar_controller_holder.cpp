/*
 * Replaces the controller once the localisation object is another than the one last built with.
 * rebuild() stores that object and the new controller before it emits changed(), so listeners
 * already get the new one from controllerBase().
 */
#include "shared/controls/command_bar/command_bar_controller_holder.h"

#include "core/l10n/app_locale.h"

namespace orv {

CommandBarControllerHolder::CommandBarControllerHolder(AppLocalizationsHolder& l10n) : m_l10n(l10n) {
    connect(&l10n, &StateHolder::changed, this, [this] {
        // A change that leaves the same localisation object in place keeps the controller and its
        // state.
        if (&m_l10n.l10n() != m_language)
            languageChanged();
    });
}

CommandBarControllerHolder::~CommandBarControllerHolder() {
    if (m_controller) {
        m_controller->dispose();
        delete m_controller;
    }
}

const AppLocalizations& CommandBarControllerHolder::l10n() const {
    return m_l10n.l10n();
}

void CommandBarControllerHolder::languageChanged() {
    rebuild();
}

void CommandBarControllerHolder::rebuild() {
    m_language = &m_l10n.l10n();
    SuperCommandBarControllerBase* next = create();
    // Owned, so that one still waiting to be deleted goes with the holder.
    next->setParent(this);
    if (m_controller) {
        m_controller->dispose();
        m_controller->deleteLater();
    }
    m_controller = next;
    emit changed();
}

} // namespace orv
