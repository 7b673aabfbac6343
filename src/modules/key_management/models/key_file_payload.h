#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

// A document the server produced (a receipt or a list), passed on unread.
struct KeyFilePayload {
    QByteArray bytes = {};
    QString suggestedFilename = {}; // the server's name; may be empty
};

} // namespace orv
