#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "core/scope/async_value.h"
#include "core/session/session_manager.h"

// Shared by the source files of FolderActions.
namespace orv::folder_actions {

// Hands the settled session to next: at once when it is settled, else
// when it settles, while context lives.
inline void whenSessionSettled(SessionManager& session, QObject* context,
                               std::function<void(const AsyncValue<SessionModel>&)> next) {
    if (!session.state().isLoading()) {
        next(session.state());
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&session, &StateHolder::changed, context, [&session, next, connection] {
        if (session.state().isLoading())
            return;
        QObject::disconnect(*connection);
        next(session.state());
    });
}

} // namespace orv::folder_actions
