#pragma once

class QUrl;

namespace orv {

class UrlRules {
public:
    // Whether the client may send to url: https to any host, plain http only
    // to "localhost" or a loopback address (a developer's own server).
    static bool isHttpsOrLoopback(const QUrl& url);
};

} // namespace orv
