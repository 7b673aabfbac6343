#pragma once

#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "core/scope/state_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

// Keeps a bar's controller in the application's language: a change of
// language replaces the controller by a new one, filled again (the old one
// is disposed, and deleted once the bars drawing it let go); changed()
// tells the users to take the new one. The subclass fills a controller and
// calls start() from its constructor.
template <class K> class LocalizedCommandBarHolder : public StateHolder {
public:
    using Controller = SuperCommandBarController<K>;

    ~LocalizedCommandBarHolder() override {
        m_controller->dispose();
        delete m_controller;
    }

    Controller& controller() const { return *m_controller; }

protected:
    explicit LocalizedCommandBarHolder(AppScope& scope)
        : m_l10nHolder(scope.read(appLocalizationsProvider)) {}

    // Sets the actions of a new controller in the given language and keeps
    // them current; a connection made with the controller as context ends
    // with it.
    virtual void fill(Controller& controller, const AppLocalizations& l10n) = 0;

    void start() {
        // The localisation holder was made before this one and outlives it.
        connect(&m_l10nHolder, &StateHolder::changed, this, [this] {
            if (&m_l10nHolder.l10n() == m_l10n)
                return;
            // A bar may still draw the old controller until it takes the new one.
            m_controller->dispose();
            m_controller->deleteLater();
            create();
            emit changed();
        });
        create();
    }

private:
    void create() {
        m_l10n = &m_l10nHolder.l10n();
        m_controller = new Controller();
        fill(*m_controller, *m_l10n);
    }

    AppLocalizationsHolder& m_l10nHolder;
    const AppLocalizations* m_l10n = nullptr;
    Controller* m_controller = nullptr;
};

} // namespace orv
