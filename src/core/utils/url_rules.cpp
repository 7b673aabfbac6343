/*
 * Decides by scheme and host whether a URL may be contacted.
 */
#include "core/utils/url_rules.h"

#include <QHostAddress>
#include <QUrl>

namespace orv {

bool UrlRules::isHttpsOrLoopback(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    // QHostAddress parses literal addresses and resolves no names, so "localhost" needs its own
    // comparison.
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

} // namespace orv
