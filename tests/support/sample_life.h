#pragma once

// The program as `scripts/run` starts it, inside a test: the devserver's
// sample records and sign-in catalogue, every module's start-up running
// for real. Header-only: only tests that link the application and the
// devserver include it.

#include <functional>
#include <mutex>

#include <QTemporaryDir>

#include "core/permissions/module_keys.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "modules/document/document_app.h"
#include "modules/event/events_app.h"
#include "modules/member/member_app.h"
#include "modules/worktime/worktime_app.h"
#include "support/app_life.h"

namespace orv::test {

// Keeps the working copies and transfers of the program in a test's own
// folder (the home of the process's data and cache).
inline void keepProgramFilesIn(const QTemporaryDir& home) {
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
}

// The program as `scripts/run` starts it: the devserver's sample records
// and sign-in catalogue, the sample user signed in, every module's
// start-up running for real.
struct SampleLife {
    QTemporaryDir dir;
    devserver::RecordStore store;
    devserver::FileTransfers files{store, dir.path()};
    ResettableProviderScope::Configure more;
    AppLife app{[this](AppScope& scope) {
        if (more)
            more(scope);
        ModuleBootstraps& bootstraps = scope.read(moduleBootstrapsProvider);
        bootstraps.set(ModuleKeys::members, &MemberApp::bootstrap);
        bootstraps.set(ModuleKeys::events, &EventsApp::bootstrap);
        bootstraps.set(ModuleKeys::documents, &DocumentApp::bootstrap);
        bootstraps.set(ModuleKeys::worktime, &WorktimeApp::bootstrap);
    }};

    // configure: more set-up of every scope (a device type, say); options:
    // the sample's sizes (a large parish).
    explicit SampleLife(const QDateTime& now, ResettableProviderScope::Configure configure = {},
                        const devserver::SampleOptions& options = {})
        : more(std::move(configure)) {
        app.life.auth.clock.setNow(now);
        devserver::installSamples(store, files, options);
        app.life.auth.server.setActionPermissions(devserver::SampleData::actionCatalogue());
        app.life.auth.server.addAccount(devserver::SampleData::user());
        {
            std::lock_guard lock(app.tenantsMutex);
            std::vector<AppLife::Tenant>& tenants = app.tenantsByUser[devserver::SampleData::userName];
            for (const devserver::SampleTenant& t : devserver::SampleData::tenants())
                tenants.push_back({t.id, t.name.toStdString()});
        }
        app.setAnswers([this](const RecordedRequest& r) { return store.answer(r); });
    }

    // Either with the tokens an earlier run left, or with password and
    // code as at a first start; confirming runs right after beforeConfirm
    // (a benchmark starts its clock there, as a user clicks "confirm").
    MainShell* signIn(bool stored, const std::function<void()>& beforeConfirm = {}) {
        app.show();
        if (stored) {
            app.life.seedTokensFor(devserver::SampleData::userName);
            app.life.root.reset();
        } else {
            AuthNotifier& auth = app.life.authNotifier();
            if (!QTest::qWaitFor([&] { return !std::holds_alternative<AuthLoading>(auth.state()); }))
                return nullptr;
            auth.login(devserver::SampleData::userName, devserver::SampleData::password);
            if (!QTest::qWaitFor(
                    [&] { return std::holds_alternative<AuthAwaitingConfirmation>(auth.state()); }))
                return nullptr;
            if (beforeConfirm)
                beforeConfirm();
            auth.confirmLogin(devserver::SampleData::confirmationCode, devserver::SampleData::userId);
        }
        return app.shellWithLayout();
    }

    // Clicks the navigation column's tab of that label; false when the
    // shell is not on screen or has no such tab.
    bool openTab(const QString& label) {
        MainShell* shell = app.shell();
        if (!shell)
            return false;
        for (NavigationDestination* d : shell->navigation()->destinations()) {
            if (d->text() == label) {
                QTest::mouseClick(d, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    template <class W> W* onScreen(const QString& name = {}) {
        for (W* w : app.window.findChildren<W*>(name))
            if (w->isVisible() && w->height() > 0)
                return w;
        return nullptr;
    }
};

} // namespace orv::test
