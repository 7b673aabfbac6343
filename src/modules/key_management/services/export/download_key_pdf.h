#pragma once

#include <functional>

#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/utils/callback.h"
#include "modules/key_management/models/key_file_payload.h"

namespace orv {

class AppScope;

// A fetch of a document the server produces (a receipt, a list).
using KeyFileFetch = std::function<void(QObject* context, Callback<RepoResult<KeyFilePayload>> done)>;

// Carries a document from the fetch to a saved file that the default
// application opens, and tells the user each outcome on the message bus.
// origin is the widget that started it: once it is gone nothing more is
// shown. Never fails to its caller.
void downloadKeyPdf(AppScope& scope, QObject* origin, KeyFileFetch fetch);

} // namespace orv
