#pragma once

#include <QList>
#include <QObject>

#include "core/live/global_event_dispatcher.h"
#include "core/scope/provider.h"

namespace orv::test {

// What the test module keeps in the scope: the tenants it started in and
// the pushes it received. It handles the documents' pushes itself.
class TestModuleState : public QObject, public ModuleEventDispatcher {
    Q_OBJECT

public:
    Status handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) override;

    QList<int> startups;
    // Action and tenant of each push.
    QList<std::pair<int, int>> pushes;
};

extern const Provider<TestModuleState> testModuleStateProvider;

// A module of the documents tab: its drawer view ("Testablage"), a start-up
// per tenant, the handler of the documents' pushes, and two routes in its
// shell, "test_documents" at the tab's path and "test_document" with an id
// and an extension, whose pages name what they show.
void registerTestModule(AppScope& scope);

} // namespace orv::test
