#pragma once

#include <QByteArray>

namespace orv::test {

// A gzip stream of the bytes, as the sign-in server packs permission masks.
QByteArray gzip(const QByteArray& raw);

} // namespace orv::test
