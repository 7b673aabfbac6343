#pragma once

#include "core/auth/token_source.h"
#include "core/scope/provider.h"

namespace orv {

// The scope's bearer tokens for the gateway clients: the sign-in
// repository of the same scope (authRepositoryProvider), seen only through
// TokenSource. Gateway providers read this one, so a test can put its own
// token source in with AppScope::overrideWith.
extern const Provider<TokenSource> tokenSourceProvider;

} // namespace orv
