#pragma once

#include <QPointer>

#include "core/scope/state_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class AppLocalizations;
class AppLocalizationsHolder;

// Holds a bar's controller and makes it anew when the language changes, so
// that every label is in the new language and every action back at its
// initial values. The old controller is disposed and deleted later (a bar
// may still draw it until it takes the new one); changed() follows every
// replacement. The holder owns its controllers and disposes the last one
// as it goes.
class CommandBarControllerHolder : public StateHolder {
public:
    ~CommandBarControllerHolder() override;

    SuperCommandBarControllerBase* controllerBase() const { return m_controller; }

protected:
    // The localisation holder must outlive this one (it is made first in
    // the scope). The subclass calls rebuild() once it is ready.
    explicit CommandBarControllerHolder(AppLocalizationsHolder& l10n);

    const AppLocalizations& l10n() const;

    // Makes the next controller with its actions.
    virtual SuperCommandBarControllerBase* create() = 0;
    // What follows a change of language: a rebuild now, unless overridden.
    virtual void languageChanged();
    // Replaces the controller by the one create() makes and announces it.
    void rebuild();

private:
    AppLocalizationsHolder& m_l10n;
    const AppLocalizations* m_language = nullptr;
    QPointer<SuperCommandBarControllerBase> m_controller;
};

// The holder of a controller of one key type.
template <class Controller> class TypedCommandBarControllerHolder : public CommandBarControllerHolder {
public:
    Controller* controller() const { return static_cast<Controller*>(controllerBase()); }

protected:
    using CommandBarControllerHolder::CommandBarControllerHolder;
};

} // namespace orv
