/*
 * Checks an encrypted key-value store on disk by writing through one store object and reading
 * through a fresh one, so that values must travel through the file. The file layout is
 * cross-checked with the openssl command line tool, which has to be on the path: 16 bytes of IV,
 * then AES-256-CBC ciphertext of a JSON object. Other tests feed in damaged files, a wrong key and
 * a write cut short by a file size limit. The tests share one temporary folder and stay apart by
 * using different file names.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "core/system/secure_storage_desktop.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_secure_storage {

namespace {

// The 32 bytes make an AES-256 key. The store takes it as Base64 and openssl as hex, so both forms
// come from this one value.
const QByteArray keyBytes =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray keyB64 = keyBytes.toBase64();
// Has the right length too, so a failure with it comes from the key's value and not from its size.
const QByteArray otherKeyB64 = QByteArray(32, 'x').toBase64();

// A file that can't be opened reads as empty, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // On failure QVERIFY returns from this helper only; the calling test is marked failed but runs
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encrypts with the openssl tool, so the file format is checked against an
// implementation other than ours.
QByteArray opensslEncrypt(const QByteArray& plain, const QByteArray& iv) {
    QProcess p;
    p.start("openssl", {"enc", "-aes-256-cbc", "-K", keyBytes.toHex(), "-iv", iv.toHex()});
    p.write(plain);
    // openssl reads its input to the end, so without closing the channel it would keep waiting for
    // more.
    p.closeWriteChannel();
    p.waitForFinished();
    // Puts the IV in front, as the store expects. If openssl can't start, the result is the bare
    // IV.
    return iv + p.readAllStandardOutput();
}

QByteArray opensslDecrypt(const QByteArray& file) {
    QProcess p;
    p.start("openssl", {"enc", "-d", "-aes-256-cbc", "-K", keyBytes.toHex(), "-iv", file.left(16).toHex()});
    p.write(file.mid(16));
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

} // namespace

class TestSecureStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The default path lies in folders that don't exist yet, so a first write there must create
    // them.
    QString path(const char* name = "nested/deeper/session.secure.json.aes") const {
        return m_dir.filePath(name);
    }

private slots:
    void roundTripCreatesFolderAndOwnerOnlyFile() {
        const QString file = path();
        {
            // The scope ends this store before the file is checked and opened again.
            SecureStorageDesktop store(file, keyB64);
            QVERIFY(!store.read("access_token"));
            QVERIFY(!QFile::exists(file)); // reading writes nothing
            store.write("access_token", "a.b.c");
            store.write("installation_id", "inst-1");
        }
        QVERIFY(QFile::exists(file));
        // Qt on Unix also reports the current user's rights as the User flags. They are masked
        // out, and what remains must be exactly owner read and write, mode 0600.
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther)));

        SecureStorageDesktop again(file, keyB64);
        QCOMPARE(again.read("access_token"), std::optional<QString>("a.b.c"));
        QCOMPARE(again.read("installation_id"), std::optional<QString>("inst-1"));
        again.remove("access_token");
        // A third store shows that the removal reached the disk and left the other entry alone.
        SecureStorageDesktop third(file, keyB64);
        QVERIFY(!third.read("access_token"));
        QCOMPARE(third.read("installation_id"), std::optional<QString>("inst-1"));
    }

    void fileFormatMatchesAesCbcWithIvPrefix() {
        const QString file = path("format.aes");
        SecureStorageDesktop store(file, keyB64);
        store.write("k", "v");
        QCOMPARE(opensslDecrypt(readAll(file)), QByteArray(R"({"k":"v"})"));

        const QString foreign = path("foreign.aes");
        // Values that aren't strings must come back as text, and a null as an empty string rather
        // than as a missing entry.
        writeAll(foreign, opensslEncrypt(R"({"n":12,"b":true,"z":null,"s":"x","f":-2.5,"big":1e300})",
                                         QByteArray(16, '\x07')));
        SecureStorageDesktop reader(foreign, keyB64);
        QCOMPARE(reader.read("n"), std::optional<QString>("12"));
        QCOMPARE(reader.read("f"), std::optional<QString>("-2.5"));
        // Beyond any integer: read as it is written, not cast out of range.
        QCOMPARE(reader.read("big"), std::optional<QString>("1.0000000000000001e+300"));
        QCOMPARE(reader.read("b"), std::optional<QString>("true"));
        QCOMPARE(reader.read("z"), std::optional<QString>(""));
        QCOMPARE(reader.read("s"), std::optional<QString>("x"));
    }

    void everyWriteDrawsANewIv() {
        const QString file = path("iv.aes");
        SecureStorageDesktop store(file, keyB64);
        store.write("k", "v");
        const QByteArray first = readAll(file);
        store.write("k", "v");
        const QByteArray second = readAll(file);
        store.remove("absent"); // still rewrites
        const QByteArray third = readAll(file);
        // Equal plaintext pads to equal length: {"k":"v"} is 9 bytes, padded to 16, so each file
        // has 32 bytes with the IV. Only the IV and the ciphertext that depends on it may differ.
        QCOMPARE(first.size(), second.size());
        QVERIFY(first.left(16) != second.left(16));
        QVERIFY(first.mid(16) != second.mid(16));
        QVERIFY(third.left(16) != second.left(16));
    }

    void unreadableFilesGiveAnEmptyStore_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("warning");
        const QString tooSmall = "[SecureStorageDesktop] File too small, ignoring";
        const QString failed = "^\\[SecureStorageDesktop\\]\\[WARN\\] _ensureLoaded\\(\\) failed: .+";
        // One byte short of an IV. The next row has a full IV but no ciphertext, which takes the
        // other warning.
        QTest::newRow("15 bytes") << QByteArray(15, 'a') << keyB64 << tooSmall;
        QTest::newRow("exactly 16 bytes") << QByteArray(16, 'a') << keyB64 << failed;
        QTest::newRow("damaged ciphertext") << QByteArray(16, 'a') + QByteArray(32, 'b') << keyB64 << failed;
        // Empty content tells the test to write a proper file with the usual key first and then
        // open it with this one.
        QTest::newRow("other key") << QByteArray() << otherKeyB64 << failed;
    }

    void unreadableFilesGiveAnEmptyStore() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, key);
        QFETCH(QString, warning);
        const QString file = path("bad.aes");
        // The rows share one path, so the file of the row before must go first.
        QFile::remove(file);
        if (content.isEmpty()) {
            SecureStorageDesktop writer(file, keyB64);
            writer.write("installation_id", "keep");
        } else {
            writeAll(file, content);
        }
        // A leading ^ marks a pattern; other text must match literally. The expectation is set
        // before the read that triggers the warning, and QTest fails the test if the warning never
        // comes.
        if (warning.startsWith('^'))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        else
            QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
        SecureStorageDesktop store(file, key);
        QVERIFY(!store.read("installation_id"));
        // A failed load still counts as loaded.
        QVERIFY(store.isLoaded());
    }

    void anInterruptedWriteKeepsTheOldFileAndTheValueInMemory() {
        const QString file = path("keep/session.secure.json.aes");
        SecureStorageDesktop store(file, keyB64);
        store.write("installation_id", "inst-1");
        const QByteArray before = readAll(file);
        // The old file must be larger than the limit set below. Its JSON is 28 bytes, padded to
        // 32, which makes 48 with the IV.
        QVERIFY(before.size() > 20);

        // Files may grow to 20 bytes only: the new contents break off midway,
        // as in a crash or a full disk (works for root too).
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        // Only the soft limit drops, so the process may raise it again afterwards.
        tiny.rlim_cur = 20;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^\\[SecureStorageDesktop\\]\\[ERROR\\] _flush\\(\\) failed: "));
        store.write("access_token", "a-much-longer-token-value-than-twenty-bytes");
        // The limit holds for the whole process, so it is lifted before anything else writes a
        // file.
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(store.read("access_token"),
                 std::optional<QString>("a-much-longer-token-value-than-twenty-bytes"));
        QCOMPARE(readAll(file), before); // whole, never truncated
        SecureStorageDesktop reread(file, keyB64);
        QCOMPARE(reread.read("installation_id"), std::optional<QString>("inst-1"));
        // No stray temporary file is left behind.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 1);
    }
};

ORV_TEST_GUILESS_MAIN(TestSecureStorage)

} // namespace tst_secure_storage

#include "tst_secure_storage.moc"
