#pragma once

#include <QString>

#include "core/config/build_info.h"
#include "core/scope/provider.h"

namespace orv {

// Version texts of the running program, from the build (or, in tests, the
// BuildInfo given).
class AppInfo {
public:
    // Sent with every gateway call and document transfer, shown in the about label.
    static constexpr const char* releaseId = "102";

    // Version "+" build number, both as they are: 1.4.2+57. Sent with log
    // batches and document transfers.
    static QString getAppVersionString(const BuildInfo& build = BuildInfo::current());
    // STABLE 1.4.2+57 (x.x.x and x stand in for an empty version or build).
    static QString getTrackAndVersionAndBuild(const BuildInfo& build = BuildInfo::current());
    // 1.4.2+57 • stable • RID 102 (the about entry).
    static QString getFullVersionLabel(const BuildInfo& build = BuildInfo::current());
};

// The version label of the status bar and the licences page
// (AppInfo::getTrackAndVersionAndBuild()), made once per scope.
extern const Provider<QString> appVersionLabelProvider;

} // namespace orv
