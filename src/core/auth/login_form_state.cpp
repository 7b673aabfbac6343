/*
 * Defines the provider whose factory makes the form notifier without using the scope.
 */
#include "core/auth/login_form_state.h"

namespace orv {

const Provider<LoginFormNotifier> loginFormProvider{
    QStringLiteral("loginFormProvider"), [](AppScope&) { return std::make_unique<LoginFormNotifier>(); }};

} // namespace orv
