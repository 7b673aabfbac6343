#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace orv::test {

class TestHttpServer;

// Saves a file the ways desktop editors do, on real files: in place,
// through a temporary file renamed over it, by deleting and recreating
// it, and with a "~$" lock file beside it. Each call fails the test
// process when the file system refuses.
class EditorSimulator : public QObject {
    Q_OBJECT

public:
    explicit EditorSimulator(QString file, QObject* parent = nullptr);

    const QString& file() const { return m_file; }

    void writeInPlace(const QByteArray& bytes);
    // A temporary file in the same folder, then renamed over the file.
    void writeViaRename(const QByteArray& bytes);
    void deleteAndRecreate(const QByteArray& bytes);
    // "~$" and the file's name, beside it; its path comes back.
    QString createLockFile();
    void removeLockFile();
    // Writes bytes in place as soon as the server holds a reply to path
    // (a transfer under way), once.
    void writeWhenHeld(TestHttpServer& server, const QString& path, const QByteArray& bytes);

signals:
    void wrote();

private:
    QString m_file;
};

} // namespace orv::test
