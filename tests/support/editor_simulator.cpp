/*
 * Rewrites one real file in the ways an editor saves it. The three save methods go through
 * writeFile, which ends the process on failure, and emit wrote() once the new bytes are in place
 * and the file is closed. The lock file methods leave the file itself alone and emit nothing.
 * writeWhenHeld ties an in-place save to a request the server reports, so it needs a running event
 * loop.
 */
#include "support/editor_simulator.h"

#include <cstdio>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "support/test_http_server.h"

namespace orv::test {

namespace {

void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile out(path);
    // QFile buffers, so a full disk may show only at flush(); a short write counts as a failure
    // too.
    if (!out.open(mode) || out.write(bytes) != bytes.size() || !out.flush())
        qFatal("editor cannot write %s", qPrintable(path));
}

} // namespace

EditorSimulator::EditorSimulator(QString file, QObject* parent) : QObject(parent), m_file(std::move(file)) {}

void EditorSimulator::writeInPlace(const QByteArray& bytes) {
    // Truncating keeps the same file (inode), as a plain editor does.
    writeFile(m_file, bytes, QIODevice::WriteOnly | QIODevice::Truncate);
    emit wrote();
}

void EditorSimulator::writeViaRename(const QByteArray& bytes) {
    const QString temporary = QFileInfo(m_file).absolutePath() + QStringLiteral("/~WRL0001.tmp");
    writeFile(temporary, bytes, QIODevice::WriteOnly | QIODevice::Truncate);
    // rename() replaces an existing target in one step, where QFile::rename() would refuse; the
    // path then names a different inode.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_file).constData()) != 0)
        qFatal("editor cannot rename over %s", qPrintable(m_file));
    emit wrote();
}

void EditorSimulator::deleteAndRecreate(const QByteArray& bytes) {
    if (!QFile::remove(m_file))
        qFatal("editor cannot delete %s", qPrintable(m_file));
    writeFile(m_file, bytes, QIODevice::WriteOnly);
    emit wrote();
}

QString EditorSimulator::createLockFile() {
    const QFileInfo info(m_file);
    // For report.docx this gives ~$report.docx in the same folder; removeLockFile has to build the
    // same name.
    const QString lock = info.absolutePath() + QStringLiteral("/~$") + info.fileName();
    writeFile(lock, "locked by the editor", QIODevice::WriteOnly | QIODevice::Truncate);
    return lock;
}

void EditorSimulator::removeLockFile() {
    const QFileInfo info(m_file);
    QFile::remove(info.absolutePath() + QStringLiteral("/~$") + info.fileName());
}

void EditorSimulator::writeWhenHeld(TestHttpServer& server, const QString& path, const QByteArray& bytes) {
    // The handler disconnects itself, but connect() returns the connection only after the lambda
    // is built, so both share this holder.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&server, &TestHttpServer::requestReceived, this,
                          [this, &server, path, bytes, connection](const QString& received) {
                              if (received != path)
                                  return;
                              // From here on, further requests for the same path write nothing.
                              disconnect(*connection);
                              // The server decides to hold after it reported
                              // the request: look once that is done.
                              QMetaObject::invokeMethod(
                                  this,
                                  [this, &server, bytes] {
                                      if (server.heldCount() == 0)
                                          qFatal("the server holds no reply");
                                      writeInPlace(bytes);
                                  },
                                  Qt::QueuedConnection);
                          });
}

} // namespace orv::test
