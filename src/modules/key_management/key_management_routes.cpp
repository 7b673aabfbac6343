#include "modules/key_management/key_management_routes.h"

#include <QVariant>

#include "core/navigation/route_links.h"

namespace orv {

void pushKeyDistributionPage(AppScope& scope, qint64 distributionId, QObject* context) {
    if (Navigator* navigator = navigatorOf(scope))
        navigator->pushNamed(QString::fromLatin1(kKeyDistributionRoute),
                             {{QStringLiteral("id"), QString::number(distributionId)}}, {}, context,
                             [](QVariant) {});
}

void goToKeyManagementRoot(AppScope& scope) {
    if (Navigator* navigator = navigatorOf(scope))
        navigator->goNamed(QString::fromLatin1(kKeyManagementRoute));
}

} // namespace orv
